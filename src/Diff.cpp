/*
 * Constructs and compares diff runs: the default run is EQUAL with a null text, which equals an
 * empty EQUAL run.
 */
#include "Diff.h"

namespace ovqt {

Diff::Diff() : operation(EQUAL) {}

Diff::Diff(DiffOperation operation, const QString& text) : operation(operation), text(text) {}

bool Diff::operator==(const Diff& other) const { return operation == other.operation && text == other.text; }

bool Diff::operator!=(const Diff& other) const { return !(*this == other); }

}  // namespace ovqt
