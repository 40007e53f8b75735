/*
 * Computes a piecewise-linear membership over (x, y) points, scaled by the height. Outside the
 * ends it returns the first or last y, at a point it returns that point's y, and between two
 * points it interpolates linearly. The binary searches in membership assume the points are sorted
 * by x; sort orders them, while configure and setXY keep the order given. Conversion to and from
 * text goes through toValues and toPairs, where an odd count of values carries the height as its
 * last value.
 */
#include "ov/term/Discrete.h"

#include "TermParameters.h"
#include "ov/Exception.h"
#include "ov/Operation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ov {

namespace {

// Any index at or past count throws std::out_of_range, so on an empty list every index is refused.
void checkIndex(std::size_t index, std::size_t count, const char* function) {
    if (index >= count) {
        throw std::out_of_range(std::string(function) + ": index " + std::to_string(index) + " is beyond the " +
                                std::to_string(count) + " points");
    }
}

// An odd count of values ends with the height, which leaves the list; otherwise the height is 1.
scalar takeHeight(std::vector<scalar>& values) {
    // Example: for values 1 0 2 1 0.5 the count is 5, so 0.5 becomes the height and 1 0 2 1
    // remain.
    if (values.size() % 2 == 0) return 1.0;
    const scalar height = values.back();
    values.pop_back();
    return height;
}

// Points compare by x alone, and std::sort is not stable, so points sharing an x may change order
// when sorted.
bool lessByX(const Discrete::Pair& a, const Discrete::Pair& b) { return a.first < b.first; }

}  // namespace

Discrete::Discrete(const std::string& name, const std::vector<Pair>& xy, scalar height) : Term(name, height), _xy(xy) {}

Discrete::~Discrete() = default;

std::string Discrete::className() const { return "Discrete"; }

std::string Discrete::parameters() const { return detail::parameterText(toValues(_xy), getHeight()); }

void Discrete::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    // Every value is read before anything changes, so a bad value keeps points and height.
    std::vector<scalar> values;
    for (const std::string& piece : Operation::split(parameters, " ", true)) {
        values.push_back(Operation::toScalar(piece));
    }
    // After takeHeight the count is always even, so toPairs cannot throw here and the points
    // change only once every value has been read.
    const scalar height = takeHeight(values);
    _xy = toPairs(values);
    setHeight(height);
}

Complexity Discrete::complexity() const {
    Complexity result;
    // The cost grows with the logarithm of the point count, from the two binary searches; 8 points
    // give 1 + 2 ln 8, about 5.16 function calls.
    result.comparison(5).arithmetic(3).function(1 + 2 * std::log(static_cast<scalar>(_xy.size())));
    return result;
}

scalar Discrete::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // One reading of the tolerance serves every comparison of the call.
    const scalar tolerance = macheps();
    if (_xy.empty()) {
        throw Exception("[discrete error] term is empty", OV_AT("src/term/Discrete", "ov::Discrete::membership"));
    }
    const scalar h = getHeight();
    // Testing the ends first leaves only an x strictly inside the range for the searches below.
    if (Operation::isLE(x, _xy.front().first, tolerance)) return h * _xy.front().second;
    if (Operation::isGE(x, _xy.back().first, tolerance)) return h * _xy.back().second;

    const Pair probe(x, nan);
    const auto lower = std::lower_bound(_xy.begin(), _xy.end(), probe, lessByX);
    if (Operation::isEq(x, lower->first, tolerance)) return h * lower->second;
    // On a sorted list the upper bound is the lower bound itself; searching anew keeps an unsorted
    // list inside its bounds.
    auto upper = std::upper_bound(_xy.begin(), _xy.end(), probe, lessByX);
    // A NaN x among the points defeats the end tests above; stay inside the list (the result is NaN).
    if (upper == _xy.end()) --upper;
    // On a sorted list lower is never the first point here; the test only keeps an unsorted list
    // from reading before it.
    const Pair& previous = lower == _xy.begin() ? *lower : *(lower - 1);
    // Just above a point the lower bound is the next point; that point's own y still counts exactly.
    if (Operation::isEq(x, previous.first, tolerance)) return h * previous.second;
    // Example: with points (0,0), (2,1), (4,0) and x = 1, both searches land on (2,1) and previous
    // is (0,0), so the result is 0 + (1 - 0) / (2 - 0) * (1 - 0) = 0.5 times the height.
    return h * (previous.second +
                (upper->second - previous.second) / (upper->first - previous.first) * (x - previous.first));
}

Discrete* Discrete::clone() const { return new Discrete(*this); }

// Sorts the points by x in place.
void Discrete::sort() { std::sort(_xy.begin(), _xy.end(), lessByX); }

void Discrete::setXY(const std::vector<Pair>& pairs) { _xy = pairs; }

Discrete::Pair& Discrete::xy(std::size_t index) {
    checkIndex(index, _xy.size(), "ov::Discrete::xy");
    return _xy[index];
}

const Discrete::Pair& Discrete::xy(std::size_t index) const {
    checkIndex(index, _xy.size(), "ov::Discrete::xy");
    return _xy[index];
}

std::vector<Discrete::Pair>& Discrete::xy() { return _xy; }

const std::vector<Discrete::Pair>& Discrete::xy() const { return _xy; }

// Returns a reference into the point list, usable only while the list keeps its size.
scalar& Discrete::x(std::size_t index) { return xy(index).first; }

scalar Discrete::x(std::size_t index) const { return xy(index).first; }

std::vector<scalar> Discrete::x() const {
    std::vector<scalar> result;
    result.reserve(_xy.size());
    for (const Pair& pair : _xy) result.push_back(pair.first);
    return result;
}

scalar& Discrete::y(std::size_t index) { return xy(index).second; }

scalar Discrete::y(std::size_t index) const { return xy(index).second; }

std::vector<scalar> Discrete::y() const {
    std::vector<scalar> result;
    result.reserve(_xy.size());
    for (const Pair& pair : _xy) result.push_back(pair.second);
    return result;
}

// The strict form: an odd count such as 3 values throws, as it leaves one x without a y.
std::vector<Discrete::Pair> Discrete::toPairs(const std::vector<scalar>& values) {
    if (values.size() % 2 != 0) {
        throw Exception("[discrete error] missing value in set of pairs (|xy|=" + std::to_string(values.size()) + ")",
                        OV_AT("src/term/Discrete", "ov::Discrete::toPairs"));
    }
    std::vector<Pair> result;
    result.reserve(values.size() / 2);
    for (std::size_t i = 0; i + 1 < values.size(); i += 2) result.emplace_back(values[i], values[i + 1]);
    return result;
}

// The lenient form: a trailing x takes missingValue as its y, so 1 2 3 gives (1,2) and (3,
// missingValue).
std::vector<Discrete::Pair> Discrete::toPairs(const std::vector<scalar>& values, scalar missingValue) {
    std::vector<Pair> result;
    result.reserve((values.size() + 1) / 2);
    for (std::size_t i = 0; i < values.size(); i += 2) {
        result.emplace_back(values[i], i + 1 < values.size() ? values[i + 1] : missingValue);
    }
    return result;
}

std::vector<scalar> Discrete::toValues(const std::vector<Pair>& pairs) {
    std::vector<scalar> result;
    result.reserve(2 * pairs.size());
    for (const Pair& pair : pairs) {
        result.push_back(pair.first);
        result.push_back(pair.second);
    }
    return result;
}

// Each pair is written as prefix x inner y suffix, with outer between pairs; an empty list gives
// an empty string.
std::string Discrete::formatXY(const std::vector<Pair>& pairs, const std::string& prefix, const std::string& inner,
                               const std::string& suffix, const std::string& outer) {
    std::string result;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) result += outer;
        result += prefix + Operation::str(pairs[i].first) + inner + Operation::str(pairs[i].second) + suffix;
    }
    return result;
}

// The values are taken by copy, so takeHeight can remove the height without changing the caller's
// vector. The count left is even, so toPairs does not throw.
Discrete* Discrete::createFromValues(const std::string& name, std::vector<scalar> values) {
    const scalar height = takeHeight(values);
    return new Discrete(name, toPairs(values), height);
}

Term* Discrete::constructor() { return new Discrete; }

}  // namespace ov
