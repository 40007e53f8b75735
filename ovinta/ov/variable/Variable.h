// A linguistic variable: a named range, its current value and the terms that describe the range.
#pragma once

#include "ov/Complexity.h"
#include "ov/ov.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ov {

class Term;

class Variable {
public:
    enum Type { None = 0, Input = 1, Output = 2 };

    explicit Variable(const std::string& name = "", scalar minimum = -inf, scalar maximum = inf);
    // Copies every field and gives the copy a clone of every term.
    Variable(const Variable& other);
    // Deletes the own terms, then copies as the copy constructor; self-assignment changes nothing.
    Variable& operator=(const Variable& other);
    // Deletes the terms.
    virtual ~Variable();

    virtual void setName(const std::string& name);
    virtual std::string getName() const;
    // The name itself, without a copy: the function term binds values by name on the evaluation path.
    const std::string& name() const { return _name; }
    virtual std::string getDescription() const;
    virtual void setDescription(const std::string& description);

    // With lockValueInRange on, clamps the value into the range (NaN passes unchanged).
    virtual void setValue(scalar value);
    // Inline, like isEnabled and the kinds' type(): every proposition reads them at every inference, and
    // the compiler can then skip the call when the variable is of the library's own kinds.
    virtual scalar getValue() const { return _value; }

    // Sets the minimum, then the maximum, through the virtual setters.
    virtual void setRange(scalar minimum, scalar maximum);
    virtual scalar range() const;
    virtual void setMinimum(scalar minimum);
    virtual scalar getMinimum() const;
    virtual void setMaximum(scalar maximum);
    virtual scalar getMaximum() const;

    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return _enabled; }
    virtual void setLockValueInRange(bool lockValueInRange);
    virtual bool isLockValueInRange() const;

    // Zero when disabled, else the sum of the terms' complexities.
    virtual Complexity complexity() const;

    // Every term's membership of x as "y/name", joined by " + " or " - "; a failing term counts as NaN.
    virtual std::string fuzzify(scalar x) const;
    // The first term of the greatest membership of x above 0, or null; the degree goes to yhighest.
    virtual Term* highestMembership(scalar x, scalar* yhighest = null) const;

    virtual Type type() const;
    // The variable's OVL block.
    virtual std::string toString() const;

    // Orders the terms by their centroid (constants and linear terms by their value), ascending.
    virtual void sort();

    // Appends the term; the variable owns it.
    virtual void addTerm(Term* term);
    // Inserts before index; throws std::out_of_range when index exceeds the count.
    virtual void insertTerm(Term* term, std::size_t index);
    // The first term of that exact name; throws ov::Exception when there is none.
    virtual Term* getTerm(const std::string& name) const;
    // Throws std::out_of_range at or beyond the count.
    virtual Term* getTerm(std::size_t index) const;
    virtual bool hasTerm(const std::string& name) const;
    // Takes the term out and hands it to the caller; throws std::out_of_range at or beyond the count.
    virtual Term* removeTerm(std::size_t index);
    virtual std::size_t numberOfTerms() const;
    // Replaces the list; the terms of the old list are not deleted, the caller decides.
    virtual void setTerms(const std::vector<Term*>& terms);
    virtual std::vector<Term*>& terms();
    virtual const std::vector<Term*>& terms() const;

    virtual Variable* clone() const;

protected:
    // Appends "y/name" for the first item, later " + y/name" or " - |y|/name": the fuzzify form.
    static void appendFuzzyItem(std::string& text, bool first, scalar y, const std::string& name);
    void copyFrom(const Variable& other);
    void deleteTerms();

    std::string _name;
    std::string _description;
    std::vector<Term*> _terms;
    scalar _value;
    scalar _minimum;
    scalar _maximum;
    bool _enabled;
    bool _lockValueInRange;
};

}  // namespace ov
