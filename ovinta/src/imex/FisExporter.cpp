/*
 * Writes an Engine as FIS text in four parts, in this order: a [System] header, one section per
 * input and output, and a [Rules] section. The header carries one set of methods for the whole
 * engine, each taken from the first rule block or output variable that has one. Each variable
 * section lists its range and its terms, numbered from 1. Each rule becomes a line of numeric
 * codes built by exportRule and translate: a term's 1-based index per variable, a fraction for
 * hedges, and a sign for negation. Terms are named by dynamic_cast, while norms and defuzzifiers
 * are named through the detail::fisNameOf tables.
 */
#include "ov/imex/FisExporter.h"

#include "FisNames.h"
#include "WrittenName.h"
#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/hedge/Any.h"
#include "ov/hedge/Extremely.h"
#include "ov/hedge/Hedge.h"
#include "ov/hedge/Not.h"
#include "ov/hedge/Seldom.h"
#include "ov/hedge/Somewhat.h"
#include "ov/hedge/Very.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Antecedent.h"
#include "ov/rule/Consequent.h"
#include "ov/rule/Expression.h"
#include "ov/rule/Operator.h"
#include "ov/rule/Proposition.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Bell.h"
#include "ov/term/Binary.h"
#include "ov/term/Concave.h"
#include "ov/term/Constant.h"
#include "ov/term/Cosine.h"
#include "ov/term/Discrete.h"
#include "ov/term/Function.h"
#include "ov/term/Gaussian.h"
#include "ov/term/GaussianProduct.h"
#include "ov/term/Linear.h"
#include "ov/term/PiShape.h"
#include "ov/term/Ramp.h"
#include "ov/term/Rectangle.h"
#include "ov/term/SShape.h"
#include "ov/term/Sigmoid.h"
#include "ov/term/SigmoidDifference.h"
#include "ov/term/SigmoidProduct.h"
#include "ov/term/Spike.h"
#include "ov/term/Term.h"
#include "ov/term/Trapezoid.h"
#include "ov/term/Triangle.h"
#include "ov/term/ZShape.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>
#include <sstream>

namespace ov {

namespace {

// Location tag passed to the exceptions and debug messages of this file.
constexpr const char* kFile = "src/imex/FisExporter";

// Parameters are separated by single blanks, which is also how the importer splits them again.
std::string values(const std::vector<scalar>& parameters) { return Operation::join(parameters, " "); }

// Joins a FIS type and its parameter text, so ("trimf", "0 1 2") gives 'trimf',[0 1 2].
std::string membershipFunction(const std::string& fisType, const std::string& parameters) {
    return "'" + fisType + "',[" + parameters + "]";
}

}  // namespace

FisExporter::~FisExporter() = default;

std::string FisExporter::name() const { return "FisExporter"; }

FisExporter* FisExporter::clone() const { return new FisExporter(*this); }

// The blank line separates the system header from the first input; each variable section ends with
// its own blank line.
std::string FisExporter::toString(const Engine* engine) const {
    return exportSystem(engine) + "\n" + exportInputs(engine) + exportOutputs(engine) + exportRules(engine);
}

// Mamdani and Larsen engines are both written as mamdani, and any type not listed is written as
// unknown.
std::string FisExporter::exportSystem(const Engine* engine) const {
    std::string type;
    switch (engine->type()) {
        case Engine::Mamdani:
        case Engine::Larsen:
            type = "mamdani";
            break;
        case Engine::TakagiSugeno:
            type = "sugeno";
            break;
        case Engine::Tsukamoto:
            type = "tsukamoto";
            break;
        case Engine::InverseTsukamoto:
            type = "inverse tsukamoto";
            break;
        case Engine::Hybrid:
            type = "hybrid";
            break;
        default:
            type = "unknown";
            break;
    }

    // FIS has one set of methods for the whole engine: each is the first one found.
    const TNorm* conjunction = nullptr;
    const SNorm* disjunction = nullptr;
    const TNorm* implication = nullptr;
    // NumRules sums numberOfRules() over every block, because FIS has a single rules section.
    std::size_t numberOfRules = 0;
    for (const RuleBlock* ruleBlock : engine->ruleBlocks()) {
        if (!conjunction) conjunction = ruleBlock->getConjunction();
        if (!disjunction) disjunction = ruleBlock->getDisjunction();
        if (!implication) implication = ruleBlock->getImplication();
        numberOfRules += ruleBlock->numberOfRules();
    }
    // Aggregation and defuzzifier come from the first output variable that has one, in engine
    // order.
    const SNorm* aggregation = nullptr;
    const Defuzzifier* defuzzifier = nullptr;
    for (const OutputVariable* output : engine->outputVariables()) {
        if (!aggregation) aggregation = output->fuzzyOutput()->getAggregation();
        if (!defuzzifier) defuzzifier = output->getDefuzzifier();
    }

    std::ostringstream fis;
    fis << "#Code automatically generated with " << libraryNameAndVersion << ".\n";
    fis << "\n";
    fis << "[System]\n";
    fis << "Name='" << engine->getName() << "'\n";
    fis << "Type='" << type << "'\n";
    fis << "Version=" << libraryVersion << "\n";
    fis << "NumInputs=" << Operation::str(engine->numberOfInputVariables()) << "\n";
    fis << "NumOutputs=" << Operation::str(engine->numberOfOutputVariables()) << "\n";
    fis << "NumRules=" << Operation::str(numberOfRules) << "\n";
    // A missing norm falls back to min or max, so an engine without rule blocks still writes
    // AndMethod='min'. A missing defuzzifier has no default and is written as the empty string
    // that toString(nullptr) returns.
    fis << "AndMethod='" << (conjunction ? toString(conjunction) : "min") << "'\n";
    fis << "OrMethod='" << (disjunction ? toString(disjunction) : "max") << "'\n";
    fis << "ImpMethod='" << (implication ? toString(implication) : "min") << "'\n";
    fis << "AggMethod='" << (aggregation ? toString(aggregation) : "max") << "'\n";
    fis << "DefuzzMethod='" << toString(defuzzifier) << "'\n";
    return fis.str();
}

namespace {

// Shared by inputs and outputs. MF lines are numbered from 1 in term order, and these are the same
// indexes that translate writes into rule codes. An unsupported term throws out of the whole
// export.
void exportVariable(const FisExporter& exporter, const std::string& header, const Variable* variable,
                    std::ostringstream& fis) {
    fis << header << "\n";
    fis << "Name='" << detail::writtenName(variable->getName()) << "'\n";
    fis << "Range=[" << Operation::str(variable->getMinimum()) << " " << Operation::str(variable->getMaximum())
        << "]\n";
    fis << "NumMFs=" << Operation::str(variable->numberOfTerms()) << "\n";
    for (std::size_t j = 0; j < variable->numberOfTerms(); ++j) {
        const Term* term = variable->getTerm(j);
        fis << "MF" << Operation::str(j + 1) << "='" << detail::writtenName(term->getName())
            << "':" << exporter.toString(term) << "\n";
    }
    fis << "\n";
}

}  // namespace

// Sections are numbered from 1 in engine order, so the first input is [Input1].
std::string FisExporter::exportInputs(const Engine* engine) const {
    std::ostringstream fis;
    for (std::size_t i = 0; i < engine->numberOfInputVariables(); ++i) {
        exportVariable(*this, "[Input" + Operation::str(i + 1) + "]", engine->getInputVariable(i), fis);
    }
    return fis.str();
}

// Output sections are numbered from 1 like the inputs, as [Output1], [Output2] and so on.
std::string FisExporter::exportOutputs(const Engine* engine) const {
    std::ostringstream fis;
    for (std::size_t i = 0; i < engine->numberOfOutputVariables(); ++i) {
        exportVariable(*this, "[Output" + Operation::str(i + 1) + "]", engine->getOutputVariable(i), fis);
    }
    return fis.str();
}

// Only non-null rules that are loaded are written, one per line, block after block.
std::string FisExporter::exportRules(const Engine* engine) const {
    std::ostringstream fis;
    fis << "[Rules]\n";
    for (const RuleBlock* ruleBlock : engine->ruleBlocks()) {
        // FIS has one rules section; block names survive only as comments.
        if (engine->numberOfRuleBlocks() > 1) fis << "# RuleBlock " << ruleBlock->getName() << "\n";
        for (const Rule* rule : ruleBlock->rules()) {
            if (rule && rule->isLoaded()) fis << exportRule(rule, engine) << "\n";
        }
    }
    return fis.str();
}

// Gives "<input codes>, <output codes>(<weight>) : <connector>". The connector is 1 for and, 2 for
// or, or else the operator's own name. A rule that is null writes nothing.
std::string FisExporter::exportRule(const Rule* rule, const Engine* engine) const {
    if (!rule) return "";

    std::vector<Proposition*> propositions;
    std::vector<const Operator*> operators;
    // Breadth-first walk of the antecedent tree: operators are queued for their children and
    // propositions are collected. The order does not matter, because translate looks each variable
    // up by identity.
    std::deque<Expression*> pending;
    // Parts set to null write as the empty parts of an unloaded rule.
    const Antecedent* antecedent = rule->getAntecedent();
    if (Expression* root = antecedent ? antecedent->getExpression() : nullptr) pending.push_back(root);
    while (!pending.empty()) {
        Expression* expression = pending.front();
        pending.pop_front();
        if (expression->type() == Expression::Proposition) {
            propositions.push_back(static_cast<Proposition*>(expression));
        } else {
            const Operator* op = static_cast<const Operator*>(expression);
            operators.push_back(op);
            if (op->getLeft()) pending.push_back(op->getLeft());
            if (op->getRight()) pending.push_back(op->getRight());
        }
    }
    // A FIS line carries a single connector, so every operator must share the first one's name; "a
    // and b or c" throws here.
    for (const Operator* op : operators) {
        if (op->getName() != operators.front()->getName()) {
            throw Exception(
                "[exporter error] fis files do not support rules with different connectors "
                "(i.e. ['and', 'or']). All connectors within a rule must be the same",
                OV_AT(kFile, "ov::FisExporter::exportRule"));
        }
    }

    const std::vector<InputVariable*>& inputs = engine->inputVariables();
    const std::vector<OutputVariable*>& outputs = engine->outputVariables();
    // The engine's typed vectors are copied into vectors of Variable* to fit translate's
    // parameter.
    std::string fis = translate(propositions, std::vector<Variable*>(inputs.begin(), inputs.end())) + ", ";
    const Consequent* consequent = rule->getConsequent();
    // A missing consequent writes a zero code for every output.
    fis += translate(consequent ? consequent->conclusions() : std::vector<Proposition*>(),
                     std::vector<Variable*>(outputs.begin(), outputs.end()));
    fis += "(" + Operation::str(rule->getWeight()) + ") : ";
    // With no operator (one proposition or none) the rule is written as an and rule.
    if (operators.empty() || operators.front()->getName() == Rule::andKeyword()) {
        fis += "1";
    } else if (operators.front()->getName() == Rule::orKeyword()) {
        fis += "2";
    } else {
        fis += operators.front()->getName();
    }
    return fis;
}

// Writes one code per variable, in the order given. The code is 0 when no proposition names the
// variable. Otherwise it is the term's 1-based index plus a hedge fraction, with a leading minus
// for negation. Only the first proposition naming a variable counts. A term that is not among the
// variable's terms gets index 0.
std::string FisExporter::translate(const std::vector<Proposition*>& propositions,
                                   const std::vector<Variable*>& variables) const {
    std::ostringstream codes;
    for (const Variable* variable : variables) {
        auto found = std::find_if(propositions.begin(), propositions.end(),
                                  [variable](const Proposition* p) { return p && p->getVariable() == variable; });
        if (found == propositions.end()) {
            codes << Operation::str(0.0) << " ";
            continue;
        }
        const Proposition* proposition = *found;

        std::size_t index = 0;
        if (proposition->getTerm()) {
            const std::vector<Term*>& terms = variable->terms();
            auto term = std::find(terms.begin(), terms.end(), proposition->getTerm());
            if (term != terms.end()) index = static_cast<std::size_t>(term - terms.begin()) + 1;
        }

        if (proposition->hedges().size() > 1) {
            OV_DEBUG(kFile, "ov::FisExporter::translate",
                     "[exporter warning] only a few combinations of multiple hedges are supported in fis files");
        }
        // Not toggles the sign, so two Nots cancel out. The other hedge fractions add up: very
        // very gives 0.4, which the importer reads back as two verys.
        bool negated = false;
        scalar fraction = 0.0;
        for (const Hedge* hedge : proposition->hedges()) {
            // A null hedge is no hedge that FIS knows.
            const std::string word = hedge ? hedge->name() : std::string();
            if (word == Not().name()) {
                negated = !negated;
            } else if (word == Extremely().name()) {
                fraction += 0.3;
            } else if (word == Very().name()) {
                fraction += 0.2;
            } else if (word == Somewhat().name()) {
                fraction += 0.05;
            } else if (word == Seldom().name()) {
                fraction += 0.01;
            } else if (word == Any().name()) {
                fraction += 0.99;
            } else {
                // NaN survives any later addition, so one unknown hedge turns the whole code into
                // the index followed by ".?".
                fraction = nan;
            }
        }

        if (negated) codes << "-";
        if (std::isnan(fraction)) {
            codes << Operation::str(index) << ".?";
        } else {
            // Example: not very on the second term gives index 2 plus 0.2, written with a leading
            // minus as -2.2.
            codes << Operation::str(static_cast<scalar>(index) + fraction);
        }
        codes << " ";
    }
    return codes.str();
}

// The first dynamic_cast that matches decides the FIS type, so a class derived from a listed one
// is written under the name of the first match. Some types list their values in another order than
// the library's getters: gbellmf is width, slope, center. The importer's table undoes these
// orders. A null term or an unlisted class throws, naming the class or null.
std::string FisExporter::toString(const Term* term) const {
    if (const Bell* x = dynamic_cast<const Bell*>(term)) {
        return membershipFunction("gbellmf", values({x->getWidth(), x->getSlope(), x->getCenter()}));
    }
    if (const Binary* x = dynamic_cast<const Binary*>(term)) {
        return membershipFunction("binarymf", values({x->getStart(), x->getDirection()}));
    }
    if (const Concave* x = dynamic_cast<const Concave*>(term)) {
        return membershipFunction("concavemf", values({x->getInflection(), x->getEnd()}));
    }
    if (const Constant* x = dynamic_cast<const Constant*>(term)) {
        return membershipFunction("constant", values({x->getValue()}));
    }
    if (const Cosine* x = dynamic_cast<const Cosine*>(term)) {
        return membershipFunction("cosinemf", values({x->getCenter(), x->getWidth()}));
    }
    if (const Discrete* x = dynamic_cast<const Discrete*>(term)) {
        // The x and y pairs are flattened into a single list of values.
        return membershipFunction("discretemf", values(Discrete::toValues(x->xy())));
    }
    if (const Function* x = dynamic_cast<const Function*>(term)) {
        // The formula is written as it stands inside the brackets, not as a list of numbers.
        return membershipFunction("function", x->getFormula());
    }
    if (const Gaussian* x = dynamic_cast<const Gaussian*>(term)) {
        return membershipFunction("gaussmf", values({x->getStandardDeviation(), x->getMean()}));
    }
    if (const GaussianProduct* x = dynamic_cast<const GaussianProduct*>(term)) {
        return membershipFunction(
            "gauss2mf", values({x->getStandardDeviationA(), x->getMeanA(), x->getStandardDeviationB(), x->getMeanB()}));
    }
    if (const Linear* x = dynamic_cast<const Linear*>(term)) {
        return membershipFunction("linear", values(x->coefficients()));
    }
    if (const PiShape* x = dynamic_cast<const PiShape*>(term)) {
        return membershipFunction("pimf",
                                  values({x->getBottomLeft(), x->getTopLeft(), x->getTopRight(), x->getBottomRight()}));
    }
    if (const Ramp* x = dynamic_cast<const Ramp*>(term)) {
        return membershipFunction("rampmf", values({x->getStart(), x->getEnd()}));
    }
    if (const Rectangle* x = dynamic_cast<const Rectangle*>(term)) {
        return membershipFunction("rectmf", values({x->getStart(), x->getEnd()}));
    }
    if (const SigmoidDifference* x = dynamic_cast<const SigmoidDifference*>(term)) {
        return membershipFunction("dsigmf", values({x->getRising(), x->getLeft(), x->getFalling(), x->getRight()}));
    }
    if (const Sigmoid* x = dynamic_cast<const Sigmoid*>(term)) {
        return membershipFunction("sigmf", values({x->getSlope(), x->getInflection()}));
    }
    if (const SigmoidProduct* x = dynamic_cast<const SigmoidProduct*>(term)) {
        return membershipFunction("psigmf", values({x->getRising(), x->getLeft(), x->getFalling(), x->getRight()}));
    }
    if (const SShape* x = dynamic_cast<const SShape*>(term)) {
        return membershipFunction("smf", values({x->getStart(), x->getEnd()}));
    }
    if (const Spike* x = dynamic_cast<const Spike*>(term)) {
        return membershipFunction("spikemf", values({x->getCenter(), x->getWidth()}));
    }
    if (const Trapezoid* x = dynamic_cast<const Trapezoid*>(term)) {
        return membershipFunction("trapmf",
                                  values({x->getVertexA(), x->getVertexB(), x->getVertexC(), x->getVertexD()}));
    }
    if (const Triangle* x = dynamic_cast<const Triangle*>(term)) {
        return membershipFunction("trimf", values({x->getVertexA(), x->getVertexB(), x->getVertexC()}));
    }
    if (const ZShape* x = dynamic_cast<const ZShape*>(term)) {
        return membershipFunction("zmf", values({x->getStart(), x->getEnd()}));
    }
    throw Exception(
        "[exporter error] term of class <" + (term ? term->className() : std::string("null")) + "> not supported",
        OV_AT(kFile, "ov::FisExporter::toString"));
}

// A null defuzzifier gives an empty string, and so does a null norm in the two overloads below.
std::string FisExporter::toString(const Defuzzifier* defuzzifier) const {
    return defuzzifier ? detail::fisNameOf(detail::kFisDefuzzifiers, defuzzifier->className()) : "";
}

std::string FisExporter::toString(const SNorm* norm) const {
    return norm ? detail::fisNameOf(detail::kFisSNorms, norm->className()) : "";
}

std::string FisExporter::toString(const TNorm* norm) const {
    return norm ? detail::fisNameOf(detail::kFisTNorms, norm->className()) : "";
}

}  // namespace ov
