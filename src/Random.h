// The application's one pseudo-random generator.
#pragma once

#include <QtGlobal>

namespace ovqt {

class Random {
public:
    Random() = delete;
    static void seed(quint32 value);
    static quint32 next();
    // A number in [0, bound).
    static quint32 bounded(quint32 bound);
};

}  // namespace ovqt
