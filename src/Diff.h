// One run of a text difference: characters deleted from the old text, inserted into the new one, or kept.
#pragma once

#include <QString>

namespace ovqt {

// Unscoped on purpose: callers write both DELETE and DiffOperation::DELETE.
enum DiffOperation { DELETE = 0, INSERT = 1, EQUAL = 2 };

// A diff list is a QList<Diff> in text order: the EQUAL and DELETE texts make up the old text, the EQUAL and
// INSERT texts the new one. Lengths count UTF-16 code units.
struct Diff {
    DiffOperation operation;
    QString text;

    // An EQUAL run of no characters.
    Diff();
    Diff(DiffOperation operation, const QString& text);

    // Same operation and same characters (a null text equals an empty one).
    bool operator==(const Diff& other) const;
    bool operator!=(const Diff& other) const;
};

}  // namespace ovqt
