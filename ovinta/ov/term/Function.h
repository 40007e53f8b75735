// A term whose membership is an arithmetic formula over the engine's variables and the input x.
#pragma once

#include "ov/term/Term.h"

#include <cstddef>
#include <map>
#include <memory>
#include <string>

namespace ov {

class Engine;

class Function final : public Term {
public:
    using Unary = scalar (*)(scalar);
    using Binary = scalar (*)(scalar, scalar);

    // An operator or a function of the formula language. The factory owns its prototypes; every tree
    // node owns a copy of its own.
    class Element {
    public:
        // A fixed underlying type, so that a value of neither kind is still a valid (if foreign) type.
        enum Type : int { Operator, Function };

        // Arity 1.
        Element(const std::string& name, const std::string& description, Type type, Unary unary, int precedence = 0,
                int associativity = -1);
        // Arity 2.
        Element(const std::string& name, const std::string& description, Type type, Binary binary, int precedence = 0,
                int associativity = -1);
        Element(const Element&) = default;
        Element& operator=(const Element&) = default;
        Element(Element&&) = default;
        Element& operator=(Element&&) = default;
        virtual ~Element();

        virtual bool isOperator() const;
        virtual bool isFunction() const;
        // A new copy owned by the caller; the callables are shared.
        virtual Element* clone() const;
        // "Operator (name=..., ...)" or "Function (name=..., ...)"; empty for any other type.
        virtual std::string toString() const;

        std::string name;
        std::string description;
        Type type;
        Unary unary;
        Binary binary;
        int arity;
        // Higher binds tighter; functions have 0.
        int precedence;
        // Below 0 groups from the left, 0 or more from the right.
        int associativity;
    };

    // One node of a parsed formula: an element with its operands, a variable, or a constant.
    // A binary element holds its first operand in right and its second in left, so a - b is the node
    // of - with the right child a and the left child b; a unary element holds its operand in left.
    class Node {
    public:
        // Takes ownership of the element and both children.
        explicit Node(Element* element, Node* left = null, Node* right = null);
        explicit Node(const std::string& variable);
        explicit Node(scalar value);
        // Deep copies; throw ov::Exception for a tree nested deeper than maximumDepth().
        Node(const Node& other);
        Node& operator=(const Node& other);
        Node(Node&&) = default;
        Node& operator=(Node&&) = default;
        // Takes the subtrees apart without recursion, so that no tree is too deep to destroy.
        virtual ~Node();

        // The value of the subtree, the variables taken from the map. Throws ov::Exception for a missing
        // map, an unknown variable, an element without callable, or a tree deeper than maximumDepth().
        virtual scalar evaluate(const std::map<std::string, scalar>* variables = null) const;
        // The number of nodes below the given node (this one when null), itself included, whose
        // element has the given type.
        virtual std::size_t count(Element::Type type, const Node* node = null) const;
        // The number of nodes below the given node (this one when null), itself included, that hold an
        // element.
        virtual std::size_t countElements(const Node* node = null) const;
        // A deep copy owned by the caller.
        virtual Node* clone() const;
        // The element's name, else the variable, else the value as number text.
        virtual std::string toString() const;
        // The subtree of the given node (this one when null) written without parentheses, the pieces
        // separated by single blanks.
        virtual std::string toPrefix(const Node* node = null) const;
        virtual std::string toInfix(const Node* node = null) const;
        virtual std::string toPostfix(const Node* node = null) const;

        std::unique_ptr<Element> element;
        std::unique_ptr<Node> left;
        std::unique_ptr<Node> right;
        // Not empty for a variable node only.
        std::string variable;
        // Not NaN for a constant node only.
        scalar value;
    };

    explicit Function(const std::string& name = "", const std::string& formula = "", const Engine* engine = null);
    // Copies the formula, the engine reference and the variables, and deep-copies the tree.
    Function(const Function& other);
    Function& operator=(const Function& other);
    Function(Function&&) noexcept;
    Function& operator=(Function&&) noexcept;
    ~Function() override;

    std::string className() const override;
    // The formula as stored.
    std::string parameters() const override;
    // Loads the formula against the current engine; its errors reach the caller.
    void configure(const std::string& formula) override;
    Complexity complexity() const override;
    // Binds the engine's input, then output variable values and x into the variables, then evaluates
    // the tree; throws ov::Exception when the term is not loaded or the evaluation fails.
    scalar membership(scalar x) const override;
    Function* clone() const override;
    // Sets the engine and loads the stored formula against it, dropping any failure.
    void updateReference(const Engine* engine) override;

    // The tree evaluated with the given variables, or with the term's own when null; throws
    // ov::Exception when the term is not loaded.
    virtual scalar evaluate(const std::map<std::string, scalar>* variables = null) const;
    // Setting the formula or the engine does not reparse.
    virtual void setFormula(const std::string& formula);
    virtual std::string getFormula() const;
    virtual void setEngine(const Engine* engine);
    virtual const Engine* getEngine() const;
    // The tree of the last successful parse, owned by the term; null when not loaded.
    virtual Node* root() const;
    virtual bool isLoaded() const;
    // Deletes the tree and forgets the variables.
    virtual void unload();
    // Stores formula and engine, parses, and evaluates once at 0 so that an unknown variable shows.
    // A failed parse keeps the previous tree; a failed trial evaluation keeps the new one. Both throw.
    virtual void load(const std::string& formula, const Engine* engine);
    virtual void load(const std::string& formula);
    virtual void load();
    // The tree of the formula, owned by the caller. Throws ov::Exception for an empty or ill-formed
    // formula, or one nested deeper than maximumDepth().
    virtual Node* parse(const std::string& formula) const;
    // The postfix text of an infix text, after the current function factory of the factory manager;
    // the term's own formula and engine play no part. Throws ov::Exception for mismatched parentheses.
    virtual std::string toPostfix(const std::string& formula) const;
    // The formula with blanks around every parenthesis, comma and operator symbol.
    virtual std::string space(const std::string& formula) const;

    // The values the formula's variable names evaluate with: filled by membership, emptied by unload.
    std::map<std::string, scalar>& variables();
    const std::map<std::string, scalar>& variables() const;

    // The deepest tree a formula may make; deeper formulas are a syntax error of parse.
    static constexpr std::size_t maximumDepth() { return 1000; }

    // A new term, owned by the caller, loaded against the engine as updateReference does (a formula
    // that does not load leaves the term unloaded or untried, and the failure is dropped), so that
    // code rebuilding an engine part by part never stops at a formula naming a variable not yet added.
    static Function* create(const std::string& name, const std::string& formula, const Engine* engine);

    // A new default term (empty name, empty formula, no engine), owned by the caller.
    static Term* constructor();

private:
    std::unique_ptr<Node> _root;
    std::string _formula;
    const Engine* _engine;
    // Filled on the evaluation path: its nodes are kept, so rebinding allocates nothing.
    mutable std::map<std::string, scalar> _variables;
};

}  // namespace ov
