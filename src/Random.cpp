/*
 * Every static call seeds or draws from one shared generator, which generator() builds on first
 * use.
 */
#include "Random.h"

#include <QRandomGenerator>

namespace ovqt {

namespace {
QRandomGenerator& generator() {
    static QRandomGenerator instance;
    return instance;
}
}  // namespace

void Random::seed(quint32 value) { generator().seed(value); }
quint32 Random::next() { return generator().generate(); }
quint32 Random::bounded(quint32 bound) { return generator().bounded(bound); }

}  // namespace ovqt
