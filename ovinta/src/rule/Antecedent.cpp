/*
 * Parses the text of a rule's antecedent into a tree of propositions joined by and/or operators,
 * then evaluates, costs and prints that tree. load converts the text to postfix with Function,
 * reads its words through a small state machine and builds the tree bottom up on a stack of owned
 * nodes, refusing any tree deeper than maximumDepth. activationDegree and complexity walk the
 * loaded tree recursively, using the conjunction at "and" nodes and the disjunction at "or" nodes,
 * and the prefix, infix and postfix forms recurse in the same way. Setting, unloading or
 * destroying the tree calls noteRuleChange.
 */
#include "ov/rule/Antecedent.h"

#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/HedgeFactory.h"
#include "ov/hedge/Any.h"
#include "ov/hedge/Hedge.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Operator.h"
#include "ov/rule/Proposition.h"
#include "ov/rule/Rule.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Function.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "src/FinalCast.h"
#include "src/rule/RuleRevision.h"

#include <algorithm>
#include <locale>
#include <sstream>
#include <vector>

namespace ov {

namespace {

// Evaluation, text forms and destruction of a tree recurse once per level, so the parser refuses
// trees deeper than this instead of letting them overflow the stack later.
constexpr std::size_t maximumDepth = 1000;

// Bit flags, so that one state can allow several kinds of word at once; after a term, for example,
// both a new variable and a logical operator are legal in postfix.
enum ParserState : unsigned {
    ExpectVariable = 1,
    ExpectIs = 2,
    ExpectHedge = 4,
    ExpectTerm = 8,
    ExpectAndOr = 16,
};

// The node, which is no proposition, as an operator. A missing operand throws: it would otherwise be
// dereferenced, or, in the text forms, taken for the root and recurse without end.
const Operator* operatorOf(const Expression* node, const char* function) {
    // The unchecked cast holds only because every caller has already seen that the node's type is
    // not Proposition.
    const Operator* op = static_cast<const Operator*>(node);
    if (!op->getLeft() || !op->getRight()) {
        throw Exception("[syntax error] left and right operands must exist", OV_AT("src/rule/Antecedent", function));
    }
    return op;
}

// An Any at the back of the list stands in for the term: such a proposition needs no term, and its
// degree starts from that hedge.
bool lastHedgeIsAny(const std::vector<Hedge*>& hedges) {
    return !hedges.empty() && detail::finalCast<const Any>(hedges.back()) != nullptr;
}

// Loading builds only whole propositions; one put together by hand may lack a part, which evaluation and
// cost would otherwise dereference. `what` is what the rule lacks, `text` the antecedent's.
[[noreturn]] void throwIncomplete(const Proposition* proposition, const std::string& what, const std::string& text,
                                  const char* function) {
    throw Exception(
        "[syntax error] the following rule " + what + " in proposition <" + proposition->toString() + ">:\n" + text,
        OV_AT("src/rule/Antecedent", function));
}

// Null hedges are refused before any hedge is called, and the same check runs in evaluation and in
// cost.
void checkHedges(const Proposition* proposition, const std::string& text, const char* function) {
    for (const Hedge* hedge : proposition->hedges()) {
        if (!hedge) throwIncomplete(proposition, "has a null hedge", text, function);
    }
}

// The degree of a node of a loaded tree. It recurses on its own rather than through the public operation,
// so that the inference checks the loaded state once per rule and not once per node.
scalar degreeOf(const Expression* node, const TNorm* conjunction, const SNorm* disjunction, const std::string& text) {
    if (node->type() == Expression::Proposition) {
        const Proposition* proposition = static_cast<const Proposition*>(node);
        const Variable* variable = proposition->getVariable();
        constexpr const char* function = "ov::Antecedent::activationDegree";
        if (!variable) throwIncomplete(proposition, "requires a variable", text, function);
        // A disabled variable gives 0 before its term or hedges are checked, so an incomplete
        // proposition on a disabled variable passes.
        if (!variable->isEnabled()) return 0.0;

        const std::vector<Hedge*>& hedges = proposition->hedges();
        checkHedges(proposition, text, function);
        // Hedges apply from the back of the list to the front; with the list [very, somewhat] and
        // a membership of 0.64, somewhat gives 0.8 and then very gives 0.64.
        auto hedge = hedges.rbegin();
        scalar result;
        if (lastHedgeIsAny(hedges)) {
            // The Any at the back supplies the starting degree itself, called with nan because no
            // membership is computed; the iterator then moves past it so the loop does not apply
            // it twice.
            result = (*hedge)->hedge(nan);
            ++hedge;
        } else if (!proposition->getTerm()) {
            throwIncomplete(proposition, "requires a term", text, function);
        } else if (variable->type() == Variable::Output) {
            // For an output variable the degree comes from its aggregated fuzzy output for the
            // term, not from the membership of a crisp value.
            result =
                static_cast<const OutputVariable*>(variable)->fuzzyOutput()->activationDegree(proposition->getTerm());
        } else {
            result = proposition->getTerm()->membership(variable->getValue());
        }
        for (; hedge != hedges.rend(); ++hedge) result = (*hedge)->hedge(result);
        return result;
    }

    const Operator* op = operatorOf(node, "ov::Antecedent::activationDegree");
    // Both operands are evaluated before the norm is looked at only after the operator is known; a
    // missing norm throws before any recursion.
    if (op->isAnd()) {
        if (!conjunction) {
            throw Exception("[conjunction error] the following rule requires a conjunction operator:\n" + text,
                            OV_AT("src/rule/Antecedent", "ov::Antecedent::activationDegree"));
        }
        // Named locals fix the order: the left operand first, whatever the compiler does with arguments.
        const scalar left = degreeOf(op->getLeft(), conjunction, disjunction, text);
        const scalar right = degreeOf(op->getRight(), conjunction, disjunction, text);
        return conjunction->compute(left, right);
    }
    if (op->isOr()) {
        if (!disjunction) {
            throw Exception("[disjunction error] the following rule requires a disjunction operator:\n" + text,
                            OV_AT("src/rule/Antecedent", "ov::Antecedent::activationDegree"));
        }
        const scalar left = degreeOf(op->getLeft(), conjunction, disjunction, text);
        const scalar right = degreeOf(op->getRight(), conjunction, disjunction, text);
        return disjunction->compute(left, right);
    }
    // An operator that is neither a conjunction nor a disjunction cannot be evaluated.
    throw Exception("[syntax error] operator <" + op->getName() + "> not recognized",
                    OV_AT("src/rule/Antecedent", "ov::Antecedent::activationDegree"));
}

}  // namespace

Antecedent::Antecedent() = default;

// The destructor notes a rule change as well, since the tree it owns goes away with it.
Antecedent::~Antecedent() { detail::noteRuleChange(); }

void Antecedent::setText(const std::string& text) { _text = text; }

std::string Antecedent::getText() const { return _text; }

Expression* Antecedent::getExpression() const { return _expression.get(); }

void Antecedent::setExpression(Expression* expression) {
    detail::noteRuleChange();
    // The antecedent takes ownership of expression, and a null pointer unloads it. The check stops
    // a reset to the pointer already held, which would delete that object and keep a dangling
    // pointer.
    if (_expression.get() != expression) _expression.reset(expression);
}

void Antecedent::unload() {
    detail::noteRuleChange();
    _expression.reset();
}

void Antecedent::load(const Engine* engine) { load(_text, engine); }

void Antecedent::load(const std::string& text, const Engine* engine) {
    OV_DEBUG("src/rule/Antecedent", "ov::Antecedent::load", "Antecedent: " + text);
    // The old tree is dropped and the new text stored before any check, so a failed load leaves no
    // tree but keeps the text that failed.
    unload();
    setText(text);
    if (Operation::trim(text).empty()) {
        throw Exception("[syntax error] antecedent is empty", OV_AT("src/rule/Antecedent", "ov::Antecedent::load"));
    }

    // The formula language's conversion gives "and" and "or" their precedence and resolves parentheses.
    const std::string postfix = Function().toPostfix(text);
    OV_DEBUG("src/rule/Antecedent", "ov::Antecedent::load", "Postfix: " + postfix);

    const HedgeFactory* hedgeFactory = FactoryManager::instance()->hedge();
    // Everything built so far lives here until the whole tree is handed over, so a failure frees it all.
    std::vector<std::unique_ptr<Expression>> stack;
    // depths[i] is the height of the subtree at stack[i]: a proposition has height 1, and an
    // operator has one more than its taller operand. Both vectors are kept the same length.
    std::vector<std::size_t> depths;
    // This points at the last proposition pushed, which the stack owns; hedge and term words are
    // attached to it.
    Proposition* proposition = nullptr;
    unsigned state = ExpectVariable;

    std::istringstream words(postfix);
    // The classic locale keeps the splitting of words independent of any global locale the
    // application sets.
    words.imbue(std::locale::classic());
    std::string word;
    std::string lastWord;
    while (words >> word) {
        lastWord = word;
        // Each word is tried in turn as the kinds the state allows (variable, is, hedge, term,
        // operator); a word that fits none of them falls through to the errors at the bottom of
        // the loop.
        if (state & ExpectVariable) {
            Variable* variable = nullptr;
            // An input variable takes precedence over an output variable of the same name.
            if (engine->hasInputVariable(word)) {
                variable = engine->getInputVariable(word);
            } else if (engine->hasOutputVariable(word)) {
                variable = engine->getOutputVariable(word);
            }
            if (variable) {
                std::unique_ptr<Proposition> created(new Proposition);
                created->setVariable(variable);
                proposition = created.get();
                stack.push_back(std::move(created));
                depths.push_back(1);
                OV_DEBUG("src/rule/Antecedent", "ov::Antecedent::load", "Token <" + word + "> is variable");
                state = ExpectIs;
                continue;
            }
        }
        // The keyword counts only right after a variable; anywhere else the word is tried as the
        // other kinds.
        if ((state & ExpectIs) && word == Rule::isKeyword()) {
            OV_DEBUG("src/rule/Antecedent", "ov::Antecedent::load", "Token <" + word + "> is keyword");
            state = ExpectHedge | ExpectTerm;
            continue;
        }
        if ((state & ExpectHedge) && hedgeFactory->hasConstructor(word)) {
            std::unique_ptr<Hedge> hedge(hedgeFactory->constructObject(word));
            // A name registered without a constructor makes no hedge; the word is then tried as a term.
            if (hedge) {
                // After an Any hedge the proposition is complete, so the next word must be a
                // variable or an operator, not a term.
                const bool isAny = dynamic_cast<const Any*>(hedge.get()) != nullptr;
                // The pointer is stored before release, so if push_back throws the unique_ptr
                // still frees the hedge.
                proposition->hedges().push_back(hedge.get());
                hedge.release();
                OV_DEBUG("src/rule/Antecedent", "ov::Antecedent::load", "Token <" + word + "> is hedge");
                state = isAny ? (ExpectVariable | ExpectAndOr) : (ExpectHedge | ExpectTerm);
                continue;
            }
        }
        // Only terms of the proposition's own variable are accepted; a term of another variable
        // with the same name is not matched.
        if ((state & ExpectTerm) && proposition->getVariable()->hasTerm(word)) {
            proposition->setTerm(proposition->getVariable()->getTerm(word));
            OV_DEBUG("src/rule/Antecedent", "ov::Antecedent::load", "Token <" + word + "> is term");
            state = ExpectVariable | ExpectAndOr;
            continue;
        }
        if ((state & ExpectAndOr) && (word == Rule::andKeyword() || word == Rule::orKeyword())) {
            // In postfix an operator needs two finished subtrees on the stack; "a is x and" has
            // only one.
            if (stack.size() < 2) {
                throw Exception("[syntax error] logical operator <" + word + "> expects two operands," + "but found <" +
                                    Operation::str(stack.size()) + "> in antecedent",
                                OV_AT("src/rule/Antecedent", "ov::Antecedent::load"));
            }
            // For example, operands of heights 3 and 1 give a depth of 4. The limit is checked
            // before any node moves, so a refusal leaves the stack whole for cleanup.
            const std::size_t depth = 1 + std::max(depths[depths.size() - 1], depths[depths.size() - 2]);
            if (depth > maximumDepth) {
                throw Exception(
                    "[syntax error] antecedent is nested deeper than <" + Operation::str(maximumDepth) + "> levels",
                    OV_AT("src/rule/Antecedent", "ov::Antecedent::load"));
            }
            std::unique_ptr<Operator> op(new Operator);
            op->setName(word);
            // Postfix leaves the right operand on top of the stack, so it is popped first and the
            // left one second.
            op->setRight(stack.back().release());
            stack.pop_back();
            op->setLeft(stack.back().release());
            stack.pop_back();
            // Two heights become one to match the stack: the top entry is dropped and the new top
            // takes the combined height.
            depths.pop_back();
            depths.back() = depth;
            OV_DEBUG("src/rule/Antecedent", "ov::Antecedent::load",
                     "Subtree: " + op->getName() + "(" + op->getLeft()->toString() + ") " + "(" +
                         op->getRight()->toString() + ")");
            stack.push_back(std::move(op));
            state = ExpectVariable | ExpectAndOr;
            continue;
        }

        // The error reported depends on the state: variable-or-operator states first, then the
        // missing keyword, then hedge-or-term.
        if (state & (ExpectVariable | ExpectAndOr)) {
            throw Exception("[syntax error] antecedent expected variable or logical operator, but found <" + word + ">",
                            OV_AT("src/rule/Antecedent", "ov::Antecedent::load"));
        }
        if (state & ExpectIs) {
            throw Exception(
                "[syntax error] antecedent expected keyword <" + Rule::isKeyword() + ">, but found <" + word + ">",
                OV_AT("src/rule/Antecedent", "ov::Antecedent::load"));
        }
        throw Exception("[syntax error] antecedent expected hedge or term, but found <" + word + ">",
                        OV_AT("src/rule/Antecedent", "ov::Antecedent::load"));
    }

    // Text that stops inside a proposition, after a variable, after the keyword or after a hedge
    // other than Any, is refused here.
    if (!(state & (ExpectVariable | ExpectAndOr))) {
        if (state & ExpectIs) {
            throw Exception(
                "[syntax error] antecedent expected keyword <" + Rule::isKeyword() + "> after <" + lastWord + ">",
                OV_AT("src/rule/Antecedent", "ov::Antecedent::load"));
        }
        throw Exception("[syntax error] antecedent expected hedge or term after <" + lastWord + ">",
                        OV_AT("src/rule/Antecedent", "ov::Antecedent::load"));
    }

    // More than one subtree left means propositions without an operator between them, as in "a is
    // x b is y", which leaves two. They are listed from the top of the stack down.
    if (stack.size() != 1) {
        std::vector<std::string> unparsed;
        while (stack.size() > 1) {
            unparsed.push_back(stack.back()->toString());
            stack.pop_back();
        }
        throw Exception("[syntax error] unable to parse the following expressions in antecedent <" +
                            Operation::join(unparsed, " ") + ">",
                        OV_AT("src/rule/Antecedent", "ov::Antecedent::load"));
    }
    // The single remaining node becomes the root only here, after every check has passed, so no
    // partial tree is ever installed.
    _expression = std::move(stack.front());
}

Complexity Antecedent::complexity(const TNorm* conjunction, const SNorm* disjunction) const {
    return complexity(conjunction, disjunction, _expression.get());
}

Complexity Antecedent::complexity(const TNorm* conjunction, const SNorm* disjunction, const Expression* node) const {
    // With nothing loaded the cost is empty, whereas activationDegree throws in the same case.
    if (!isLoaded()) return Complexity();
    if (!node) node = _expression.get();

    Complexity result;
    if (node->type() == Expression::Proposition) {
        const Proposition* proposition = static_cast<const Proposition*>(node);
        const Variable* variable = proposition->getVariable();
        constexpr const char* function = "ov::Antecedent::complexity";
        if (!variable) throwIncomplete(proposition, "requires a variable", _text, function);
        // A disabled variable costs nothing, in the same way that evaluation gives it 0 without
        // looking further.
        if (!variable->isEnabled()) return result;
        checkHedges(proposition, _text, function);
        // An Any at the back stands in for the term, so only the hedges are counted.
        if (!lastHedgeIsAny(proposition->hedges())) {
            if (!proposition->getTerm()) throwIncomplete(proposition, "requires a term", _text, function);
            if (variable->type() == Variable::Output) {
                result.plus(
                    static_cast<const OutputVariable*>(variable)->fuzzyOutput()->complexityOfActivationDegree());
            } else {
                result.plus(proposition->getTerm()->complexity());
            }
        }
        // Every hedge adds its own cost, an Any hedge included.
        for (const Hedge* hedge : proposition->hedges()) result.plus(hedge->complexity());
        return result;
    }

    const Operator* op = operatorOf(node, "ov::Antecedent::complexity");
    // A missing conjunction or disjunction adds nothing to the cost, although evaluation would
    // throw for it.
    if (op->isAnd()) {
        if (conjunction) result.plus(conjunction->complexity());
    } else if (op->isOr()) {
        if (disjunction) result.plus(disjunction->complexity());
    } else {
        // An unrecognized operator returns without the cost of its operands.
        return result;
    }
    result.plus(complexity(conjunction, disjunction, op->getLeft()));
    result.plus(complexity(conjunction, disjunction, op->getRight()));
    return result;
}

scalar Antecedent::activationDegree(const TNorm* conjunction, const SNorm* disjunction) const {
    return activationDegree(conjunction, disjunction, _expression.get());
}

scalar Antecedent::activationDegree(const TNorm* conjunction, const SNorm* disjunction, const Expression* node) const {
    if (!isLoaded()) {
        throw Exception("[antecedent error] antecedent <" + _text + "> is not loaded",
                        OV_AT("src/rule/Antecedent", "ov::Antecedent::activationDegree"));
    }
    // degreeOf takes the text only for its error messages; a null node means the whole tree.
    return degreeOf(node ? node : _expression.get(), conjunction, disjunction, _text);
}

// The whole tree in infix form; like toInfix, this throws when nothing is loaded.
std::string Antecedent::toString() const { return toInfix(_expression.get()); }

std::string Antecedent::toPrefix(const Expression* node) const {
    if (!isLoaded()) {
        throw Exception("[antecedent error] antecedent <" + _text + "> is not loaded",
                        OV_AT("src/rule/Antecedent", "ov::Antecedent::toPrefix"));
    }
    if (!node) node = _expression.get();
    if (node->type() == Expression::Proposition) return node->toString();
    const Operator* op = operatorOf(node, "ov::Antecedent::toPrefix");
    // Each operator adds a trailing space, so nesting leaves extra spaces, as in "and a is x b is
    // y ".
    return op->getName() + " " + toPrefix(op->getLeft()) + " " + toPrefix(op->getRight()) + " ";
}

std::string Antecedent::toInfix(const Expression* node) const {
    if (!isLoaded()) {
        throw Exception("[antecedent error] antecedent <" + _text + "> is not loaded",
                        OV_AT("src/rule/Antecedent", "ov::Antecedent::toInfix"));
    }
    if (!node) node = _expression.get();
    if (node->type() == Expression::Proposition) return node->toString();
    const Operator* op = operatorOf(node, "ov::Antecedent::toInfix");
    // Operands are printed around the operator's name without parentheses, so grouping in the
    // source text is not shown here.
    return toInfix(op->getLeft()) + " " + op->getName() + " " + toInfix(op->getRight()) + " ";
}

std::string Antecedent::toPostfix(const Expression* node) const {
    if (!isLoaded()) {
        throw Exception("[antecedent error] antecedent <" + _text + "> is not loaded",
                        OV_AT("src/rule/Antecedent", "ov::Antecedent::toPostfix"));
    }
    if (!node) node = _expression.get();
    if (node->type() == Expression::Proposition) return node->toString();
    const Operator* op = operatorOf(node, "ov::Antecedent::toPostfix");
    // Postfix order matches the word order that load reads: left operand, then right operand, then
    // the operator.
    return toPostfix(op->getLeft()) + " " + toPostfix(op->getRight()) + " " + op->getName() + " ";
}

}  // namespace ov
