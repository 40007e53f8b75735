// Computes how an old text becomes a new text as a diff list, and cleans such lists up for reading.
#pragma once

#include "Diff.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ovqt {

// A local object of the caller; it keeps no state between calls beyond its two parameters. Every length,
// position and character is a UTF-16 code unit, so a character outside the Basic Multilingual Plane counts as
// two and may be split between records. The few internal-consistency checks throw a QString (never an
// std::exception) that their construction rules out.
class diff_match_patch {
public:
    // The code texts of two texts compared line by line, and the lines their code units stand for.
    struct LinesToChars {
        QString chars1;
        QString chars2;
        // Entry 0 is the empty text and stands for no line; real lines start at 1.
        QStringList lineArray;
    };

    // The points reached by one direction of the map search: entry d is layer d (d edits so far) and holds, for
    // each diagonal k = -d, -d + 2, ..., d in turn, the x at which that diagonal's advance ended (y = x - k),
    // or -1 where the layer stopped before reaching the diagonal.
    using PointSets = QVector<QVector<int>>;

    // Seconds that one map search may take; 0 or less (or NaN) means no limit.
    float timeout;
    // The map search runs from both ends when the two lengths together, less 1, exceed twice this.
    qint16 dualThreshold;

    diff_match_patch();

    // The diff list from text1 to text2, comparing line by line first when both are long (checklines).
    QList<Diff> diff_main(const QString& text1, const QString& text2) const;
    QList<Diff> diff_main(const QString& text1, const QString& text2, bool checklines) const;
    // The diff of two texts that differ and share no common prefix or suffix.
    QList<Diff> diff_compute(const QString& text1, const QString& text2, bool checklines) const;

    // Start and end of text1, start and end of text2 and the common middle that is at least half as long as
    // the longer text; an empty list when there is none.
    QStringList diff_halfMatch(const QString& text1, const QString& text2) const;
    // The same for the middle grown around the quarter of longText that starts at i (held within longText),
    // with the long text's parts first; an empty list when that middle is shorter than half of longText.
    QStringList diff_halfMatchAt(const QString& longText, const QString& shortText, int i) const;

    // One code unit per line of each text, a line shared by both texts getting one code.
    LinesToChars diff_linesToChars(const QString& text1, const QString& text2) const;
    // The code text of one text; lines not yet in lineArray and lineIndex are added to both. Codes are 16 bits
    // wide, so an index past 65,535 repeats an earlier code: callers check the array's size.
    QString diff_encodeLines(const QString& text, QStringList& lineArray, QHash<QString, int>& lineIndex) const;
    // Turns the code texts of the list back into their lines; a code outside lineArray stands for nothing.
    void diff_charsToLines(QList<Diff>& diffs, const QStringList& lineArray) const;

    // The Myers search over diagonals, from both ends for long texts; an empty list when it runs out of time or
    // finds no path within N + M - 1 layers.
    QList<Diff> diff_map(const QString& text1, const QString& text2) const;
    // The forward path ending at the ends of both texts, and a reverse path ending at their starts, rebuilt
    // from the layers of the search; throw "No diagonal.  Can't happen. (diff_path1)" (or "(diff_path2)") when
    // the layers do not describe a path through the two texts.
    QList<Diff> diff_path1(const PointSets& sets, const QString& text1, const QString& text2) const;
    QList<Diff> diff_path2(const PointSets& sets, const QString& text1, const QString& text2) const;

    // The number of code units that both texts share at their start, and at their end.
    int diff_commonPrefix(const QString& text1, const QString& text2) const;
    int diff_commonSuffix(const QString& text1, const QString& text2) const;

    // Normal form in place: at most one deletion followed by at most one insertion between equalities, common
    // parts of each such pair moved into the equalities, single edits slid over their neighbours where that
    // removes an equality. Leaves no empty edit; an empty record can remain only as an equality. Throws
    // "Previous diff should have been an equality." on a run of edits that follows no equality.
    void diff_cleanupMerge(QList<Diff>& diffs) const;
    // Dissolves equalities no longer than the edits on either side of them, then slides edits to boundaries.
    void diff_cleanupSemantic(QList<Diff>& diffs) const;
    // Slides each single edit between two equalities to the best-scoring boundary, without changing the two
    // texts that the list makes up.
    void diff_cleanupSemanticLossless(QList<Diff>& diffs) const;
    // How good a boundary between a text that ends (one) and a text that begins (two) is: 0 inside a word up to
    // 4 at a blank line, and 10 at an edge of the text.
    int diff_cleanupSemanticScore(const QString& one, const QString& two) const;
};

}  // namespace ovqt
