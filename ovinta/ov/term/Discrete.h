// A term given point by point: straight lines between the points, flat beyond the first and the last.
#pragma once

#include "ov/term/Term.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace ov {

class Discrete final : public Term {
public:
    // An x and its membership degree y.
    typedef std::pair<scalar, scalar> Pair;

    // Stores a copy of the points as given: nothing is sorted or validated.
    explicit Discrete(const std::string& name = "", const std::vector<Pair>& xy = std::vector<Pair>(),
                      scalar height = 1.0);
    ~Discrete() override;

    std::string className() const override;
    // x1 y1 x2 y2 ..., then the height when it is not 1.
    std::string parameters() const override;
    // Reads the points, and the height from an odd last value; an empty text changes nothing.
    // Throws the conversion error, keeping points and height, for a value that is not a number.
    void configure(const std::string& parameters) override;
    Complexity complexity() const override;
    // Interpolates between the points enclosing x (which must be sorted by x), times the height.
    // Throws ov::Exception when there are no points (x not NaN).
    scalar membership(scalar x) const override;
    Discrete* clone() const override;

    // Sorts the points by x, ascending; points of equal x may end in any order.
    virtual void sort();
    virtual void setXY(const std::vector<Pair>& pairs);
    // Indexed accessors throw std::out_of_range for an index at or beyond the number of points.
    virtual Pair& xy(std::size_t index);
    virtual const Pair& xy(std::size_t index) const;
    virtual std::vector<Pair>& xy();
    virtual const std::vector<Pair>& xy() const;
    virtual scalar& x(std::size_t index);
    virtual scalar x(std::size_t index) const;
    // A new list of every x, in point order.
    virtual std::vector<scalar> x() const;
    virtual scalar& y(std::size_t index);
    virtual scalar y(std::size_t index) const;
    // A new list of every y, in point order.
    virtual std::vector<scalar> y() const;

    // One point from each two consecutive values; throws ov::Exception for an odd count.
    static std::vector<Pair> toPairs(const std::vector<scalar>& values);
    // The same; with an odd count the last value is the x of a last point whose y is missingValue.
    static std::vector<Pair> toPairs(const std::vector<scalar>& values, scalar missingValue);
    // The flat list x1, y1, x2, y2, ...
    static std::vector<scalar> toValues(const std::vector<Pair>& pairs);
    // prefix x inner y suffix for every point, with outer between two points; "" without points.
    static std::string formatXY(const std::vector<Pair>& pairs, const std::string& prefix = "(",
                                const std::string& inner = ",", const std::string& suffix = ")",
                                const std::string& outer = " ");

    // A new term from x1, y1, x2, y2, ... (count values in all, as generated code writes them);
    // an odd count makes the last value the height, as in configure. The caller owns the term.
    template <typename... Values>
    static Discrete* create(const std::string& name, int count, Values... values) {
        const std::vector<scalar> all = {static_cast<scalar>(values)...};
        (void)count;
        return createFromValues(name, all);
    }

    // A new default term (empty name, no points, height 1), owned by the caller.
    static Term* constructor();

private:
    static Discrete* createFromValues(const std::string& name, std::vector<scalar> values);

    std::vector<Pair> _xy;
};

}  // namespace ov
