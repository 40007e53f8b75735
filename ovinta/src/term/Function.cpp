/*
 * Turns a formula text into a term. toPostfix reorders the infix tokens by the shunting-yard
 * method, using the operators and functions of the factory manager's function factory. parse
 * builds a tree of Nodes from the postfix text, and membership binds the engine's variables and x
 * in a name-to-value map before evaluating the tree. Each Node owns its element copy and its
 * children, every recursive walk checks its depth against maximumDepth, and node destruction
 * unwinds children in a loop. A successful load must come before membership or evaluate, which
 * throw while there is no tree.
 */
#include "ov/term/Function.h"

#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/FunctionFactory.h"
#include "ov/rule/Rule.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

namespace ov {

namespace {

using Element = Function::Element;
using Node = Function::Node;
using VariableMap = std::map<std::string, scalar>;

const char* kindOf(const Element& element) { return element.isOperator() ? "operator" : "function"; }

// Every operation that walks a tree recurses once per level, so each refuses a tree deeper than the
// parser makes instead of running out of stack on one built by hand.
void checkDepth(std::size_t depth, const char* function) {
    if (depth > Function::maximumDepth()) {
        throw Exception(
            "[syntax error] formula is nested deeper than <" + Operation::str(Function::maximumDepth()) + "> levels",
            OV_AT("src/term/Function", function));
    }
}

// The current language: the factory manager's function factory, or none at all when it was removed.
const FunctionFactory* language() { return FactoryManager::instance()->function(); }

// With no factory every token is unknown, so names of operators and functions then pass through as
// operands and parse as variables.
const Element* lookUp(const FunctionFactory* factory, const std::string& token) {
    return factory == null ? null : factory->getObject(token);
}

// Covers exactly the six standard blank characters, whatever the current locale.
bool isWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Splits on runs of blanks and yields no empty tokens, so "  a  b " gives "a" and "b".
std::vector<std::string> tokensOf(const std::string& text) {
    std::vector<std::string> result;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isWhitespace(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !isWhitespace(text[i])) ++i;
        if (i > start) result.push_back(text.substr(start, i - start));
    }
    return result;
}

// An element is tested first, then a variable name, then the number. A node holding both an
// element and a name therefore evaluates as its element.
scalar evaluateNode(const Node& node, const VariableMap* variables, std::size_t depth) {
    checkDepth(depth, "ov::Function::Node::evaluate");
    if (node.element) {
        const Element& element = *node.element;
        if (element.unary != null || element.binary != null) {
            // Only trees made by hand can lack an operand; the parser always gives each one.
            if (!node.left || (element.unary == null && !node.right)) {
                throw Exception("[function error] " + std::string(kindOf(element)) + " <" + element.name +
                                    "> is missing an operand",
                                OV_AT("src/term/Function", "ov::Function::Node::evaluate"));
            }
        }
        if (element.unary != null) return element.unary(evaluateNode(*node.left, variables, depth + 1));
        if (element.binary != null) {
            // The second operand first, so of two failing operands the second one reports.
            const scalar second = evaluateNode(*node.left, variables, depth + 1);
            const scalar first = evaluateNode(*node.right, variables, depth + 1);
            // The left child holds the later postfix operand. For a - b the postfix is a b -, so
            // left is b and right is a, and the call is binary(a, b).
            return element.binary(first, second);
        }
        // Reached only for an element with neither a unary nor a binary pointer.
        throw Exception("[function error] arity <" + Operation::str(element.arity) + "> of " + kindOf(element) + " <" +
                            element.name + "> is ov::null",
                        OV_AT("src/term/Function", "ov::Function::Node::evaluate"));
    }
    // Variables, x among them, are looked up only by name in the map; a missing map and a missing
    // name each throw.
    if (!node.variable.empty()) {
        if (variables == null) {
            throw Exception("[function error] expected a map of variables, but none was provided",
                            OV_AT("src/term/Function", "ov::Function::Node::evaluate"));
        }
        const auto it = variables->find(node.variable);
        if (it == variables->end()) {
            throw Exception("[function error] unknown variable <" + node.variable + ">",
                            OV_AT("src/term/Function", "ov::Function::Node::evaluate"));
        }
        return it->second;
    }
    return node.value;
}

// Counts only nodes that hold an element, either of the given type or of any type; numbers and
// variables never count. For sin(x) + 1 there are 2 elements, + and sin.
std::size_t countNodes(const Node* node, bool anyElement, Element::Type type, std::size_t depth, const char* function) {
    if (node == null) return 0;
    checkDepth(depth, function);
    const bool counts = node->element && (anyElement || node->element->type == type);
    return (counts ? 1 : 0) + countNodes(node->left.get(), anyElement, type, depth + 1, function) +
           countNodes(node->right.get(), anyElement, type, depth + 1, function);
}

// Elements are copied through clone, so the copy owns its own tree and shares no nodes with the
// original.
std::unique_ptr<Node> cloneNode(const Node& node, std::size_t depth) {
    checkDepth(depth, "ov::Function::Node::clone");
    auto result = std::make_unique<Node>(node.value);
    result->variable = node.variable;
    if (node.element) result->element.reset(node.element->clone());
    if (node.left) result->left = cloneNode(*node.left, depth + 1);
    if (node.right) result->right = cloneNode(*node.right, depth + 1);
    return result;
}

enum class Notation { Prefix, Infix, Postfix };

// A number leaf is a node whose value is not NaN, since element and variable nodes keep NaN. No
// parentheses are written, so in infix the tree of (a + b) * c reads as a + b * c. For a - b,
// prefix gives "- a b" and postfix gives "a b -".
std::string textOf(const Node& node, Notation notation, std::size_t depth, const char* function) {
    checkDepth(depth, function);
    if (!std::isnan(node.value)) return Operation::str(node.value);
    if (!node.variable.empty()) return node.variable;

    // Operand order: the one child of a unary element, else the first operand (right) then the second (left).
    const bool unary = node.element && node.element->arity == 1;
    const Node* first = unary ? node.left.get() : node.right.get();
    const Node* second = unary ? null : node.left.get();

    std::vector<std::string> pieces;
    const auto add = [&](const Node* operand) {
        if (operand != null) pieces.push_back(textOf(*operand, notation, depth + 1, function));
    };
    switch (notation) {
        case Notation::Prefix:
            pieces.push_back(node.toString());
            add(first);
            add(second);
            break;
        case Notation::Infix:
            add(first);
            pieces.push_back(node.toString());
            add(second);
            break;
        case Notation::Postfix:
            add(first);
            add(second);
            pieces.push_back(node.toString());
            break;
    }
    return Operation::join(pieces, " ");
}

// Takes a subtree apart by rotating left children up, so destruction needs neither recursion nor memory.
void dismantle(std::unique_ptr<Node> current) {
    // Each rotation lifts one node off the left spine. A node that has no left child is freed as
    // its right subtree moves on, and its destructor then meets two empty children, so even a deep
    // tree unwinds without recursion.
    while (current) {
        if (current->left) {
            std::unique_ptr<Node> up = std::move(current->left);
            current->left = std::move(up->right);
            up->right = std::move(current);
            current = std::move(up);
        } else {
            current = std::move(current->right);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------
// Element

Function::Element::Element(const std::string& name, const std::string& description, Type type, Unary unary,
                           int precedence, int associativity)
    : name(name),
      description(description),
      type(type),
      unary(unary),
      binary(null),
      arity(1),
      precedence(precedence),
      associativity(associativity) {}

// Arity comes from the kind of pointer given: 2 here and 1 for the unary form.
Function::Element::Element(const std::string& name, const std::string& description, Type type, Binary binary,
                           int precedence, int associativity)
    : name(name),
      description(description),
      type(type),
      unary(null),
      binary(binary),
      arity(2),
      precedence(precedence),
      associativity(associativity) {}

Function::Element::~Element() = default;

bool Function::Element::isOperator() const { return type == Operator; }

bool Function::Element::isFunction() const { return type == Function; }

Function::Element* Function::Element::clone() const { return new Element(*this); }

// The classic locale keeps the numbers free of local grouping. A type that is neither an operator
// nor a function gives an empty string, and the pointer is printed as an address.
std::string Function::Element::toString() const {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    if (type == Operator) {
        out << "Operator (name=" << name << ", description=" << description << ", precedence=" << precedence << ", ";
    } else if (type == Function) {
        out << "Function (name=" << name << ", description=" << description << ", ";
    } else {
        return "";
    }
    out << "arity=" << arity << ", associativity=" << associativity << ", ";
    if (arity == 1) {
        out << "pointer=" << reinterpret_cast<const void*>(unary);
    } else if (arity == 2) {
        out << "pointer=" << reinterpret_cast<const void*>(binary);
    } else {
        out << "pointer=error";
    }
    out << ")";
    return out.str();
}

// ---------------------------------------------------------------------------------------------------------
// Node

Function::Node::Node(Element* element, Node* left, Node* right)
    : element(element), left(left), right(right), variable(), value(nan) {}

// A NaN value marks this node as not being a number for textOf.
Function::Node::Node(const std::string& variable) : element(), left(), right(), variable(variable), value(nan) {}

Function::Node::Node(scalar value) : element(), left(), right(), variable(), value(value) {}

// The children are cloned starting at depth 2, because this node is level 1 of the depth checks.
Function::Node::Node(const Node& other) : element(), left(), right(), variable(other.variable), value(other.value) {
    if (other.element) element.reset(other.element->clone());
    if (other.left) left = cloneNode(*other.left, 2);
    if (other.right) right = cloneNode(*other.right, 2);
}

// The whole copy is made before this node changes.
Function::Node& Function::Node::operator=(const Node& other) {
    if (this != &other) {
        Node copy(other);
        *this = std::move(copy);
    }
    return *this;
}

// Handing the children to dismantle keeps the destruction of a deep tree from recursing once per
// level.
Function::Node::~Node() {
    dismantle(std::move(left));
    dismantle(std::move(right));
}

// Evaluation starts at depth 1, the same counting that parse uses.
scalar Function::Node::evaluate(const std::map<std::string, scalar>* variables) const {
    return evaluateNode(*this, variables, 1);
}

// A null node means this node, and the same holds for countElements and the text methods.
std::size_t Function::Node::count(Element::Type type, const Node* node) const {
    return countNodes(node == null ? this : node, false, type, 1, "ov::Function::Node::count");
}

std::size_t Function::Node::countElements(const Node* node) const {
    return countNodes(node == null ? this : node, true, Element::Operator, 1, "ov::Function::Node::countElements");
}

Function::Node* Function::Node::clone() const { return new Node(*this); }

// Gives the element name, else the variable name, else the number as text.
std::string Function::Node::toString() const {
    if (element) return element->name;
    if (!variable.empty()) return variable;
    return Operation::str(value);
}

std::string Function::Node::toPrefix(const Node* node) const {
    return textOf(node == null ? *this : *node, Notation::Prefix, 1, "ov::Function::Node::toPrefix");
}

std::string Function::Node::toInfix(const Node* node) const {
    return textOf(node == null ? *this : *node, Notation::Infix, 1, "ov::Function::Node::toInfix");
}

std::string Function::Node::toPostfix(const Node* node) const {
    return textOf(node == null ? *this : *node, Notation::Postfix, 1, "ov::Function::Node::toPostfix");
}

// ---------------------------------------------------------------------------------------------------------
// Function

Function::Function(const std::string& name, const std::string& formula, const Engine* engine)
    : Term(name, 1.0), _root(), _formula(formula), _engine(engine), _variables() {}

// The tree is deep-copied, while the engine pointer and the bound values are shared as they stand.
Function::Function(const Function& other)
    : Term(other),
      _root(other._root ? other._root->clone() : null),
      _formula(other._formula),
      _engine(other._engine),
      _variables(other._variables) {}

// The copy is made in full before anything here changes.
Function& Function::operator=(const Function& other) {
    if (this != &other) {
        Function copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Function::Function(Function&&) noexcept = default;

Function& Function::operator=(Function&&) noexcept = default;

Function::~Function() = default;

std::string Function::className() const { return "Function"; }

std::string Function::parameters() const { return _formula; }

// Loads at once, so an invalid formula throws here.
void Function::configure(const std::string& formula) { load(formula); }

// Example: with 2 engine variables and 3 bound names, binding costs 2 ln 5 + ln 5 function calls.
// A tree of k elements adds 3k comparisons and k ln k calls.
Complexity Function::complexity() const {
    Complexity result;
    result.comparison(4);
    if (_engine != null) {
        const scalar n = static_cast<scalar>(_engine->numberOfInputVariables() + _engine->numberOfOutputVariables());
        const scalar m = static_cast<scalar>(_variables.size());
        // With nothing to bind there is no binding cost, where the logarithms would give NaN.
        if (n + m > 0) {
            result.function(n * std::log(n + m));
            result.function(std::log(n + m));
        }
    }
    if (_root) {
        const scalar k = static_cast<scalar>(_root->countElements());
        result.comparison(3 * k);
        if (k > 0) result.function(k * std::log(k));
    }
    return result;
}

// Example: for the formula 2*x, membership(3) binds x to 3 and returns 6. Entries stay in the map
// between calls until unload, so a name bound earlier keeps its last value even when the engine no
// longer has that variable.
scalar Function::membership(scalar x) const {
    if (!_root) {
        throw Exception("[function error] function <" + _formula + "> not loaded.",
                        OV_AT("src/term/Function", "ov::Function::membership"));
    }
    if (_engine != null) {
        // Outputs after inputs, so an output overwrites an input of the same name; null entries name nothing.
        for (const InputVariable* variable : _engine->inputVariables()) {
            if (variable != null) _variables[variable->name()] = variable->getValue();
        }
        for (const OutputVariable* variable : _engine->outputVariables()) {
            if (variable != null) _variables[variable->name()] = variable->getValue();
        }
    }
    // Last, so that x always means the argument.
    _variables["x"] = x;
    return _root->evaluate(&_variables);
}

Function* Function::clone() const { return new Function(*this); }

// create depends on this to attempt the load without throwing, so the function it returns may
// still be unloaded.
void Function::updateReference(const Engine* engine) {
    setEngine(engine);
    try {
        load();
    } catch (const std::exception&) {
        // A formula that does not load against this engine stays as the failed load left it.
    }
}

// A null map means the member map, which holds the values bound by the last membership call; x is
// not rebound here.
scalar Function::evaluate(const std::map<std::string, scalar>* variables) const {
    if (!_root) {
        throw Exception("[function error] evaluation failed because the function is not loaded",
                        OV_AT("src/term/Function", "ov::Function::evaluate"));
    }
    return _root->evaluate(variables == null ? &_variables : variables);
}

void Function::setFormula(const std::string& formula) { _formula = formula; }

std::string Function::getFormula() const { return _formula; }

void Function::setEngine(const Engine* engine) { _engine = engine; }

const Engine* Function::getEngine() const { return _engine; }

// The tree stays owned by the function, so the pointer is valid only until the next load, unload
// or assignment.
Function::Node* Function::root() const { return _root.get(); }

bool Function::isLoaded() const { return _root != null; }

// Clears the bound values too, so later evaluation starts from an empty map.
void Function::unload() {
    _root.reset();
    _variables.clear();
}

// Formula and engine are set before parsing, so a parse failure leaves the new formula with the
// previous tree. A failing trial run leaves the new tree installed but throws.
void Function::load(const std::string& formula, const Engine* engine) {
    setFormula(formula);
    setEngine(engine);
    // The previous tree goes only once the new one exists.
    std::unique_ptr<Node> tree(parse(formula));
    _root = std::move(tree);
    // A trial run, so that a name that is neither a variable of the engine nor x shows at once.
    membership(0.0);
}

void Function::load(const std::string& formula) { load(formula, _engine); }

void Function::load() { load(_formula, _engine); }

// Example: 2 * x gives the postfix 2 x *. The number 2 and the variable x each go on the stack at
// depth 1, then * takes x as left and 2 as right at depth 2, leaving one root.
Function::Node* Function::parse(const std::string& formula) const {
    if (formula.empty()) {
        throw Exception("[function error] formula is empty", OV_AT("src/term/Function", "ov::Function::parse"));
    }
    const std::string postfix = toPostfix(formula);
    const FunctionFactory* factory = language();

    // The depth of each subtree on the stack, to refuse a formula before its tree gets too deep.
    std::vector<std::unique_ptr<Node>> stack;
    std::vector<std::size_t> depths;
    for (const std::string& token : tokensOf(postfix)) {
        const Element* prototype = lookUp(factory, token);
        if (prototype != null) {
            // A negative arity counts as 0.
            const std::size_t arity = static_cast<std::size_t>(std::max(prototype->arity, 0));
            // An element of arity 0 still takes the top node as its operand, so it needs one too.
            if (stack.size() < arity || stack.empty()) {
                const std::size_t found = stack.size();
                throw Exception("[function error] " + std::string(kindOf(*prototype)) + " <" + prototype->name +
                                    "> has arity <" + Operation::str(prototype->arity) + ">, but found <" +
                                    Operation::str(found) + "> element" + (found == 1 ? "" : "s"),
                                OV_AT("src/term/Function", "ov::Function::parse"));
            }
            // Any arity other than 2, including 0, takes exactly one operand, from the top of the
            // stack.
            const bool binary = prototype->arity == 2;
            std::size_t depth = depths.back();
            if (binary) depth = std::max(depth, depths[depths.size() - 2]);
            ++depth;
            checkDepth(depth, "ov::Function::parse");
            auto node = std::make_unique<Node>(static_cast<Element*>(null));
            node->element.reset(prototype->clone());
            node->left = std::move(stack.back());
            stack.pop_back();
            depths.pop_back();
            if (binary) {
                node->right = std::move(stack.back());
                stack.pop_back();
                depths.pop_back();
            }
            stack.push_back(std::move(node));
            depths.push_back(depth);
        } else if (token == "(" || token == ")" || token == ",") {
            continue;
        } else {
            bool isNumber = false;
            // A token that reads as a number becomes a value leaf; any other unknown token becomes
            // a variable name, resolved only at evaluation.
            const scalar value = Operation::toScalar(token, nan, &isNumber);
            stack.push_back(isNumber ? std::make_unique<Node>(value) : std::make_unique<Node>(token));
            depths.push_back(1);
        }
    }
    // Anything other than one remaining tree is refused; for example, 1 2 leaves two.
    if (stack.size() != 1) {
        throw Exception("[function error] ill-formed formula <" + formula + ">",
                        OV_AT("src/term/Function", "ov::Function::parse"));
    }
    // Ownership passes to the caller.
    return stack.front().release();
}

// Converts infix text to postfix with the shunting-yard method. Functions wait on the stack until
// their closing parenthesis, operators pop stack entries of higher precedence, or of equal
// precedence when they group to the left, and operands go straight to the output. For example, max
// ( a , b ) becomes a b max.
std::string Function::toPostfix(const std::string& formula) const {
    const FunctionFactory* factory = language();
    const auto mismatch = [&formula]() {
        return Exception("[parsing error] mismatching parentheses in: " + formula,
                         OV_AT("src/term/Function", "ov::Function::toPostfix"));
    };

    std::vector<std::string> queue;
    std::vector<std::string> stack;
    const auto moveTop = [&]() {
        queue.push_back(std::move(stack.back()));
        stack.pop_back();
    };
    const auto moveUntilOpening = [&]() {
        while (!stack.empty() && stack.back() != "(") moveTop();
        if (stack.empty()) throw mismatch();
    };

    for (std::string& token : tokensOf(space(formula))) {
        const Element* element = lookUp(factory, token);
        if (element != null && element->isFunction()) {
            stack.push_back(std::move(token));
        } else if (element != null && element->isOperator()) {
            // Popping stops at the first stack entry that the factory does not resolve. A
            // precedence number that is higher binds tighter: an incoming element pops a top with
            // a greater precedence number.
            while (!stack.empty()) {
                const Element* top = lookUp(factory, stack.back());
                if (top == null) break;
                const bool leftGroupsFirst = element->associativity < 0 && element->precedence == top->precedence;
                if (!leftGroupsFirst && !(element->precedence < top->precedence)) break;
                moveTop();
            }
            stack.push_back(std::move(token));
        } else if (token == "(") {
            stack.push_back(std::move(token));
        } else if (token == ")") {
            // Drops the matching opening parenthesis, then moves a function waiting before it to
            // the output.
            moveUntilOpening();
            stack.pop_back();
            if (!stack.empty()) {
                const Element* top = lookUp(factory, stack.back());
                if (top != null && top->isFunction()) moveTop();
            }
        } else if (token == ",") {
            // A comma flushes the operators of the argument just ended and keeps the opening
            // parenthesis for the next argument.
            moveUntilOpening();
        } else if (element != null) {
            throw Exception("[parsing error] unexpected error with token <" + token + ">",
                            OV_AT("src/term/Function", "ov::Function::toPostfix"));
        } else {
            queue.push_back(std::move(token));
        }
    }
    // An opening parenthesis still left on the stack has no match.
    while (!stack.empty()) {
        if (stack.back() == "(") throw mismatch();
        moveTop();
    }
    return Operation::join(queue, " ");
}

// Pads parentheses, commas and symbolic operators with blanks, so that 2*x splits into the tokens
// 2, * and x. Operators with an empty name are left out.
std::string Function::space(const std::string& formula) const {
    std::vector<std::string> symbols = {"(", ")", ","};
    if (const FunctionFactory* factory = language()) {
        // The logical operators are words, which blanks around them would cut out of longer names.
        for (const std::string& name : factory->availableOperators()) {
            if (!name.empty() && name != Rule::andKeyword() && name != Rule::orKeyword()) symbols.push_back(name);
        }
    }
    std::string result = formula;
    for (const std::string& symbol : symbols) result = Operation::findReplace(result, symbol, " " + symbol + " ", true);
    return result;
}

// The map is writable, but membership overwrites the entries named by engine variables and x on
// each call.
std::map<std::string, scalar>& Function::variables() { return _variables; }

const std::map<std::string, scalar>& Function::variables() const { return _variables; }

// The unique_ptr frees the function if updateReference throws something it does not catch; a
// failed load itself does not stop the function from being returned.
Function* Function::create(const std::string& name, const std::string& formula, const Engine* engine) {
    std::unique_ptr<Function> result(new Function(name, formula, engine));
    result->updateReference(engine);
    return result.release();
}

// The default function has no formula loaded, so it needs a load before membership.
Term* Function::constructor() { return new Function; }

}  // namespace ov
