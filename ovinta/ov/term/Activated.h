// One term of a fuzzy output, activated to a degree through an implication T-norm.
#pragma once

#include "ov/term/Term.h"

namespace ov {

class TNorm;

class Activated final : public Term {
public:
    // Borrows the term and the implication (either may be null); takes the term's name.
    explicit Activated(const Term* term = nullptr, scalar degree = 1.0, const TNorm* implication = nullptr);
    Activated(const Activated& other) = default;
    Activated& operator=(const Activated& other) = default;
    Activated(Activated&& other) = default;
    Activated& operator=(Activated&& other) = default;
    ~Activated() override;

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
    scalar membership(scalar x) const override;
    Activated* clone() const override;

    virtual void setTerm(const Term* term);
    virtual const Term* getTerm() const;
    virtual void setDegree(scalar degree);
    virtual scalar getDegree() const;
    virtual void setImplication(const TNorm* implication);
    virtual const TNorm* getImplication() const;

private:
    const Term* _term;
    scalar _degree;
    const TNorm* _implication;
};

}  // namespace ov
