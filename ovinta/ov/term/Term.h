// Base of every linguistic term: a named fuzzy set whose membership is scaled by a height.
#pragma once

#include "ov/Complexity.h"
#include "ov/ov.h"

#include <memory>
#include <string>
#include <utility>

namespace ov {

class Engine;

class Term {
public:
    explicit Term(const std::string& name = "", scalar height = 1.0);
    Term(const Term& other) = default;
    // Both assignments keep the replaced name's text alive (see nameTextOf).
    Term& operator=(const Term& other);
    Term(Term&& other) = default;
    Term& operator=(Term&& other);
    // Inline, as the fuzzy output destroys its activated terms at every inference.
    virtual ~Term() = default;

    virtual void setName(const std::string& name);
    // A copy of the name.
    virtual std::string getName() const;
    virtual void setHeight(scalar height);
    // Inline: every membership reads it, mostly from final kinds where the call is resolved statically.
    virtual scalar getHeight() const { return _height; }

    // The term's OVL line: "term: " name class parameters.
    virtual std::string toString() const;

    // The class name, which is also the factory key and the word in OVL.
    virtual std::string className() const = 0;
    // The parameter values (and the height when it is not 1) joined by blanks.
    virtual std::string parameters() const = 0;
    // Sets the parameters from a parameter text; an empty text changes nothing.
    // Throws ov::Exception for too few values or a value that is not a number.
    virtual void configure(const std::string& parameters) = 0;
    // The cost of one membership call.
    virtual Complexity complexity() const = 0;
    virtual scalar membership(scalar x) const = 0;
    // A new deep copy, owned by the caller.
    virtual Term* clone() const = 0;

    // Hands the term the engine that holds it; only terms that read the engine care.
    virtual void updateReference(const Engine* engine);
    // The value Tsukamoto defuzzification uses for this term activated to the given degree;
    // here the membership of the degree, the monotonic kinds invert their shape.
    virtual scalar tsukamoto(scalar activationDegree, scalar minimum, scalar maximum) const;
    virtual bool isMonotonic() const;

protected:
    // A term of height 1 without a name, made without building a text.
    struct Unnamed {};
    explicit Term(Unnamed) : _name(), _height(1.0) {}
    // The text of the term's current name (null without one). It stays valid, unchanged, as long as the
    // term or a copy of it lives, renames included: activated terms keep it instead of sharing it, so
    // that activating a term on the evaluation path neither allocates nor counts references.
    static const std::string* nameTextOf(const Term* term) {
        return term != nullptr && term->_name ? &term->_name->text : nullptr;
    }

private:
    // Takes the other's name; a text of its own that it replaces lives on in the new one.
    void takeNameOf(const Term& other);

    // Immutable and shared: copies point to the same text. A rename makes a new one that holds on to the
    // one before, so that earlier copies and activated terms keep the name they were given.
    struct Name {
        Name(std::string text, std::shared_ptr<const Name> before) : text(std::move(text)), before(std::move(before)) {}
        std::string text;
        mutable std::shared_ptr<const Name> before;
        // Unlinks the older texts one by one: a term renamed very many times must not recurse as deep.
        ~Name() {
            std::shared_ptr<const Name> next = std::move(before);
            while (next && next.use_count() == 1) next = std::move(next->before);
        }
    };
    std::shared_ptr<const Name> _name;
    scalar _height;
};

}  // namespace ov
