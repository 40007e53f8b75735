// The FIS names of the norms and defuzzifiers, which the FIS reader and writer translate both ways.
#pragma once

#include <cstddef>
#include <string>

namespace ov {
namespace detail {

struct FisName {
    const char* className;
    const char* fis;
};

inline constexpr FisName kFisTNorms[] = {
    {"Minimum", "min"},
    {"AlgebraicProduct", "prod"},
    {"BoundedDifference", "bounded_difference"},
    {"DrasticProduct", "drastic_product"},
    {"EinsteinProduct", "einstein_product"},
    {"HamacherProduct", "hamacher_product"},
    {"NilpotentMinimum", "nilpotent_minimum"},
};

inline constexpr FisName kFisSNorms[] = {
    {"Maximum", "max"},
    {"AlgebraicSum", "probor"},
    {"BoundedSum", "bounded_sum"},
    {"NormalizedSum", "normalized_sum"},
    {"DrasticSum", "drastic_sum"},
    {"EinsteinSum", "einstein_sum"},
    {"HamacherSum", "hamacher_sum"},
    {"NilpotentMaximum", "nilpotent_maximum"},
    {"UnboundedSum", "sum"},
};

inline constexpr FisName kFisDefuzzifiers[] = {
    {"Centroid", "centroid"},     {"Bisector", "bisector"},      {"LargestOfMaximum", "lom"}, {"MeanOfMaximum", "mom"},
    {"SmallestOfMaximum", "som"}, {"WeightedAverage", "wtaver"}, {"WeightedSum", "wtsum"},
};

// The FIS name of the class; a class the table does not hold keeps its own name.
template <std::size_t N>
std::string fisNameOf(const FisName (&table)[N], const std::string& className) {
    for (const FisName& name : table) {
        if (className == name.className) return name.fis;
    }
    return className;
}

// The class of the FIS name; a name the table does not hold is kept as it is.
template <std::size_t N>
std::string classNameOf(const FisName (&table)[N], const std::string& fis) {
    for (const FisName& name : table) {
        if (fis == name.fis) return name.className;
    }
    return fis;
}

}  // namespace detail
}  // namespace ov
