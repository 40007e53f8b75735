// A dynamic_cast to a final class that compares the exact type instead, for casts on the evaluation path.
#pragma once

#include <type_traits>
#include <typeinfo>

namespace ov {
namespace detail {

// The object as a T when it is exactly a T, else null. A final class has no subclasses, so this is the
// answer of a dynamic_cast, without the walk through the class hierarchy that the cast makes on every call.
template <typename T, typename Base>
T* finalCast(Base* object) {
    static_assert(std::is_final<std::remove_cv_t<T>>::value, "only a final class has no subclass to miss");
    return object != nullptr && typeid(*object) == typeid(T) ? static_cast<T*>(object) : nullptr;
}

}  // namespace detail
}  // namespace ov
