// The fuzzy inference engine and document: input and output variables, rule blocks, and the inference step.
#pragma once

#include "ov/Complexity.h"
#include "ov/ov.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ov {

class Activation;
class Defuzzifier;
class InputVariable;
class OutputVariable;
class RuleBlock;
class SNorm;
class TNorm;
class Variable;

class Engine {
public:
    enum Type { Mamdani = 0, Larsen, TakagiSugeno, Tsukamoto, InverseTsukamoto, Hybrid, Unknown };

    explicit Engine(const std::string& name = "");
    // Clones every part, points the engine-bound terms at this engine and loads the copied rules
    // against it (rules that fail to load stay unloaded).
    Engine(const Engine& other);
    // Deletes the own parts, then copies as the copy constructor; self-assignment changes nothing.
    Engine& operator=(const Engine& other);
    // Deletes rule blocks, then output variables, then input variables.
    virtual ~Engine();

    // Takes ownership of the six objects (any may be null), gives every part a clone of each and
    // deletes them; no activation means General.
    virtual void configure(TNorm* conjunction, SNorm* disjunction, TNorm* implication, SNorm* aggregation,
                           Defuzzifier* defuzzifier, Activation* activation);
    // The same by factory keys ("" means none); an unknown key throws before anything changes.
    virtual void configure(const std::string& conjunction, const std::string& disjunction,
                           const std::string& implication, const std::string& aggregation,
                           const std::string& defuzzifier, const std::string& activation);

    // Whether the engine can be evaluated; the problems, one line each, go to status when given.
    virtual bool isReady(std::string* status = null) const;
    // The sum of the enabled rule blocks' complexities.
    virtual Complexity complexity() const;

    // One inference step; errors of rule blocks and output variables reach the caller.
    virtual void process();
    // The same inference step through every part's own virtual operations, without the shortcuts that
    // process takes for the library's own classes; both give the same results to the bit.
    void processGeneral();
    // Inputs get NaN, outputs are cleared.
    virtual void restart();

    virtual void setName(const std::string& name);
    virtual std::string getName() const;
    virtual void setDescription(const std::string& description);
    virtual std::string getDescription() const;

    // Throws ov::Exception when there is no input variable of that name.
    virtual void setInputValue(const std::string& name, scalar value);
    // Throws ov::Exception when there is no output variable of that name.
    virtual scalar getOutputValue(const std::string& name) const;

    // The engine in OVL.
    virtual std::string toString() const;
    // The inferred kind of controller; its display name and the reason go to the pointers given.
    virtual Type type(std::string* name = null, std::string* reason = null) const;

    // A new copy owned by the caller.
    virtual Engine* clone() const;
    // The input variables, then the output variables; the engine keeps ownership.
    virtual std::vector<Variable*> variables() const;

    // Hands this engine to every term of every variable.
    void updateReferences();

    // Input variables. get/remove by name take the first entry of that exact name and throw
    // ov::Exception when there is none; by index they throw std::out_of_range at or beyond the
    // count (insert: beyond the count). set and remove hand the entry back to the caller.
    virtual void addInputVariable(InputVariable* inputVariable);
    virtual InputVariable* setInputVariable(InputVariable* inputVariable, std::size_t index);
    virtual void insertInputVariable(InputVariable* inputVariable, std::size_t index);
    virtual InputVariable* getInputVariable(const std::string& name) const;
    virtual InputVariable* getInputVariable(std::size_t index) const;
    virtual InputVariable* removeInputVariable(const std::string& name);
    virtual InputVariable* removeInputVariable(std::size_t index);
    virtual bool hasInputVariable(const std::string& name) const;
    virtual std::size_t numberOfInputVariables() const;
    virtual std::vector<InputVariable*>& inputVariables();
    virtual const std::vector<InputVariable*>& inputVariables() const;
    // Replaces the list; nothing is deleted.
    virtual void setInputVariables(const std::vector<InputVariable*>& inputVariables);

    // Output variables, as the input variables.
    virtual void addOutputVariable(OutputVariable* outputVariable);
    virtual OutputVariable* setOutputVariable(OutputVariable* outputVariable, std::size_t index);
    virtual void insertOutputVariable(OutputVariable* outputVariable, std::size_t index);
    virtual OutputVariable* getOutputVariable(const std::string& name) const;
    virtual OutputVariable* getOutputVariable(std::size_t index) const;
    virtual bool hasOutputVariable(const std::string& name) const;
    virtual OutputVariable* removeOutputVariable(const std::string& name);
    virtual OutputVariable* removeOutputVariable(std::size_t index);
    virtual std::size_t numberOfOutputVariables() const;
    virtual std::vector<OutputVariable*>& outputVariables();
    virtual const std::vector<OutputVariable*>& outputVariables() const;
    virtual void setOutputVariables(const std::vector<OutputVariable*>& outputVariables);

    // Rule blocks, as the input variables.
    virtual void addRuleBlock(RuleBlock* ruleBlock);
    virtual RuleBlock* setRuleBlock(RuleBlock* ruleBlock, std::size_t index);
    virtual void insertRuleBlock(RuleBlock* ruleBlock, std::size_t index);
    virtual RuleBlock* getRuleBlock(const std::string& name) const;
    virtual RuleBlock* getRuleBlock(std::size_t index) const;
    virtual bool hasRuleBlock(const std::string& name) const;
    virtual RuleBlock* removeRuleBlock(const std::string& name);
    virtual RuleBlock* removeRuleBlock(std::size_t index);
    virtual std::size_t numberOfRuleBlocks() const;
    virtual std::vector<RuleBlock*>& ruleBlocks();
    virtual const std::vector<RuleBlock*>& ruleBlocks() const;
    virtual void setRuleBlocks(const std::vector<RuleBlock*>& ruleBlocks);

private:
    void copyFrom(const Engine& other);
    void processWith(bool shortcuts);
    void deleteParts();

    std::string _name;
    std::string _description;
    std::vector<InputVariable*> _inputVariables;
    std::vector<OutputVariable*> _outputVariables;
    std::vector<RuleBlock*> _ruleBlocks;
};

}  // namespace ov
