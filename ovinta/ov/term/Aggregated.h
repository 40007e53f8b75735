// The fuzzy output of an output variable: its activated terms combined by an aggregation S-norm.
#pragma once

#include "ov/norm/SNorm.h"
#include "ov/term/Activated.h"
#include "ov/term/Term.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ov {

class TNorm;

namespace detail {
struct FastInference;
}  // namespace detail

class Aggregated final : public Term {
public:
    // Takes ownership of the aggregation (null allowed).
    explicit Aggregated(const std::string& name = "", scalar minimum = nan, scalar maximum = nan,
                        SNorm* aggregation = nullptr);
    // Copies the activated terms and clones the aggregation.
    Aggregated(const Aggregated& other);
    Aggregated& operator=(const Aggregated& other);
    Aggregated(Aggregated&& other) = default;
    Aggregated& operator=(Aggregated&& other) = default;
    ~Aggregated() override;

    // "power: Aggregated Maximum[Minimum(0.500,low),...]", or "power: Aggregated [(0.500*low)+...]".
    std::string toString() const override;
    std::string className() const override;
    // The aggregation's OVL text, the range and the OVL line of every activated term.
    std::string parameters() const override;
    // Does nothing: a fuzzy output is filled by the rules, not from text.
    void configure(const std::string& parameters) override;
    // The same as complexityOfMembership.
    Complexity complexity() const override;
    // The aggregation folded over the activated terms' memberships of x; 0 when empty.
    // Throws ov::Exception when there are activated terms but no aggregation (x not NaN).
    scalar membership(scalar x) const override;
    Aggregated* clone() const override;

    virtual Complexity complexityOfMembership() const;
    virtual Complexity complexityOfActivationDegree() const;
    // The combined degree of the activated terms whose term is this very object (by address).
    virtual scalar activationDegree(const Term* forTerm) const;
    // The first activated term of the greatest degree; null when empty or every degree is NaN.
    // Points into the list: invalidated by addTerm, removeTerm, setTerms and clear.
    virtual const Activated* highestActivatedTerm() const;

    virtual void setMinimum(scalar minimum);
    // Inline, like terms() and isEmpty(): the defuzzifiers read them at every inference.
    virtual scalar getMinimum() const { return _minimum; }
    virtual void setMaximum(scalar maximum);
    virtual scalar getMaximum() const { return _maximum; }
    virtual void setRange(scalar minimum, scalar maximum);
    virtual scalar range() const;

    // Takes ownership and deletes the previous aggregation (unless it is the same object).
    virtual void setAggregation(SNorm* aggregation);
    // Keeps ownership; null when there is none.
    virtual SNorm* getAggregation() const;

    // Appends a copy of the activated term.
    virtual void addTerm(const Activated& term);
    // Appends a new activated term made from the three.
    virtual void addTerm(const Term* term, scalar degree, const TNorm* implication);
    // Throws std::out_of_range for an index at or beyond the count.
    virtual Activated& getTerm(std::size_t index);
    virtual const Activated& getTerm(std::size_t index) const;
    // Erases the activated term at the index; throws std::out_of_range beyond the count.
    virtual void removeTerm(std::size_t index);
    virtual std::size_t numberOfTerms() const;
    virtual void setTerms(const std::vector<Activated>& terms);
    virtual std::vector<Activated>& terms();
    virtual const std::vector<Activated>& terms() const { return _terms; }
    virtual bool isEmpty() const { return _terms.empty(); }
    // Removes every activated term but keeps the list's storage, the range and the aggregation.
    virtual void clear();

private:
    // Appends without the debugging trace, which is off whenever the evaluation path takes it.
    friend struct detail::FastInference;
    std::vector<Activated> _terms;
    scalar _minimum;
    scalar _maximum;
    std::unique_ptr<SNorm> _aggregation;
};

}  // namespace ov
