// One term of a fuzzy output, activated to a degree through an implication T-norm.
#pragma once

#include "ov/norm/TNorm.h"
#include "ov/term/Term.h"

#include <cmath>

namespace ov {

class Activated final : public Term {
public:
    // Borrows the term and the implication (either may be null); takes the term's name, by its text, which
    // lives as long as the term does.
    explicit Activated(const Term* term = nullptr, scalar degree = 1.0, const TNorm* implication = nullptr)
        : Term(Unnamed{}), _nameText(nameTextOf(term)), _term(term), _degree(degree), _implication(implication) {}
    Activated(const Activated& other) = default;
    Activated& operator=(const Activated& other) = default;
    Activated(Activated&& other) = default;
    Activated& operator=(Activated&& other) = default;
    ~Activated() override = default;

    // The term's name when the activated term was made, or the one set since.
    void setName(const std::string& name) override;
    std::string getName() const override;
    // "Minimum(0.500,low)" with an implication, "(0.500*low)" without one.
    std::string toString() const override;
    std::string className() const override;
    // The degree, the implication's OVL text and the term's OVL line.
    std::string parameters() const override;
    // Does nothing: an activated term has no parameter text to read.
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    // The implication of the term's membership of x and the degree.
    // Throws ov::Exception when the term or the implication is missing (x not NaN).
    // Inline, since a fuzzy output calls it for every activated term at every sample of a defuzzification.
    scalar membership(scalar x) const override {
        if (std::isnan(x)) return nan;
        if (_term == nullptr || _implication == nullptr) throwMissingOperand();
        return _implication->compute(_term->membership(x), _degree);
    }
    Activated* clone() const override;

    virtual void setTerm(const Term* term);
    // The getters are inline: the weighted defuzzifiers read them for every activated term.
    virtual const Term* getTerm() const { return _term; }
    virtual void setDegree(scalar degree);
    virtual scalar getDegree() const { return _degree; }
    virtual void setImplication(const TNorm* implication);
    virtual const TNorm* getImplication() const { return _implication; }

private:
    [[noreturn]] void throwMissingOperand() const;

    const std::string* _nameText;  // null once a name of its own is set, or without a named term
    const Term* _term;
    scalar _degree;
    const TNorm* _implication;
};

}  // namespace ov
