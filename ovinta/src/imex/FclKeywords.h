// The FCL keywords of norms and defuzzifiers and the library classes they stand for, shared by reader and writer.
#pragma once

#include "ov/defuzzifier/Bisector.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/LargestOfMaximum.h"
#include "ov/defuzzifier/MeanOfMaximum.h"
#include "ov/defuzzifier/SmallestOfMaximum.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/defuzzifier/WeightedSum.h"
#include "ov/norm/s/AlgebraicSum.h"
#include "ov/norm/s/BoundedSum.h"
#include "ov/norm/s/DrasticSum.h"
#include "ov/norm/s/EinsteinSum.h"
#include "ov/norm/s/HamacherSum.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/s/NilpotentMaximum.h"
#include "ov/norm/s/NormalizedSum.h"
#include "ov/norm/t/AlgebraicProduct.h"
#include "ov/norm/t/BoundedDifference.h"
#include "ov/norm/t/DrasticProduct.h"
#include "ov/norm/t/EinsteinProduct.h"
#include "ov/norm/t/HamacherProduct.h"
#include "ov/norm/t/Minimum.h"
#include "ov/norm/t/NilpotentMinimum.h"

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>

namespace ov {
namespace detail {

// A keyword and the constructor of its class. The class word is asked of a temporary object, so the
// tables follow the classes' own names.
template <typename T>
struct FclKeyword {
    const char* keyword;
    T (*constructor)();

    std::string className() const { return std::unique_ptr<std::remove_pointer_t<T>>(constructor())->className(); }
};

// Stands for no object: the factories' empty key.
constexpr const char* kFclNone = "NONE";

constexpr FclKeyword<TNorm*> kFclTNorms[] = {
    {"MIN", &Minimum::constructor},
    {"PROD", &AlgebraicProduct::constructor},
    {"BDIF", &BoundedDifference::constructor},
    {"DPROD", &DrasticProduct::constructor},
    {"EPROD", &EinsteinProduct::constructor},
    {"HPROD", &HamacherProduct::constructor},
    {"NMIN", &NilpotentMinimum::constructor},
};

// UnboundedSum has no keyword: it is written and read by its class name.
constexpr FclKeyword<SNorm*> kFclSNorms[] = {
    {"MAX", &Maximum::constructor},      {"ASUM", &AlgebraicSum::constructor},
    {"BSUM", &BoundedSum::constructor},  {"NSUM", &NormalizedSum::constructor},
    {"DSUM", &DrasticSum::constructor},  {"ESUM", &EinsteinSum::constructor},
    {"HSUM", &HamacherSum::constructor}, {"NMAX", &NilpotentMaximum::constructor},
};

constexpr FclKeyword<Defuzzifier*> kFclDefuzzifiers[] = {
    {"COG", &Centroid::constructor},         {"COA", &Bisector::constructor},
    {"LM", &SmallestOfMaximum::constructor}, {"RM", &LargestOfMaximum::constructor},
    {"MM", &MeanOfMaximum::constructor},     {"COGS", &WeightedAverage::constructor},
    {"COGSS", &WeightedSum::constructor},
};

// The factory key of a keyword: "" for NONE, the class of a listed keyword, any other word unchanged.
template <typename T, std::size_t N>
std::string fclClassOf(const FclKeyword<T> (&table)[N], const std::string& word) {
    if (word == kFclNone) return "";
    for (const FclKeyword<T>& entry : table) {
        if (word == entry.keyword) return entry.className();
    }
    return word;
}

// The keyword of a class name, or null when the table does not list it.
template <typename T, std::size_t N>
const char* fclKeywordOf(const FclKeyword<T> (&table)[N], const std::string& className) {
    for (const FclKeyword<T>& entry : table) {
        if (className == entry.className()) return entry.keyword;
    }
    return nullptr;
}

}  // namespace detail
}  // namespace ov
