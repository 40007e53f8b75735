/*
 * Computes the difference between two texts as a list of EQUAL, INSERT and DELETE records.
 * diff_main trims the shared start and end, and diff_compute tries cheap cases first: an empty
 * side, one text inside the other, a half match. Only then does it run the layered search in
 * diff_map, when asked and both texts are long enough on lines encoded as single code units.
 * diff_map records, layer by layer, where each search direction went, and diff_path1 and
 * diff_path2 walk those footsteps back into records. diff_cleanupMerge tidies every result,
 * diff_cleanupSemantic dissolves short equalities, and diff_cleanupSemanticLossless slides edits
 * to better boundaries; the members timeout and dualThreshold bound the search time and decide
 * whether both directions run.
 */
#include "diff_match_patch.h"

#include <QElapsedTimer>

#include <algorithm>
#include <limits>
#include <vector>

namespace ovqt {

namespace {

// Lengths of the shared start and end of two runs of code units.
int prefixLength(const QChar* a, int lengthA, const QChar* b, int lengthB) {
    // Returns the index of the first differing unit, or the shorter length when one run starts the
    // other; "abc" and "abd" give 2.
    const int length = qMin(lengthA, lengthB);
    for (int i = 0; i < length; ++i) {
        if (a[i] != b[i]) return i;
    }
    return length;
}

// Takes pointers one past the ends and compares backwards, aEnd[-i] being the i-th unit from the
// end; "xbc" and "abc" give 2. diff_halfMatchAt passes seed positions as ends, so it counts back
// from there.
int suffixLength(const QChar* aEnd, int lengthA, const QChar* bEnd, int lengthB) {
    const int length = qMin(lengthA, lengthB);
    for (int i = 1; i <= length; ++i) {
        if (aEnd[-i] != bEnd[-i]) return i - 1;
    }
    return length;
}

// Null and empty texts are alike here, unlike QString::startsWith and endsWith on a null text.
bool startsWith(const diff_match_patch& dmp, const QString& text, const QString& start) {
    return start.size() <= text.size() && dmp.diff_commonPrefix(text, start) == start.size();
}

bool endsWith(const diff_match_patch& dmp, const QString& text, const QString& end) {
    return end.size() <= text.size() && dmp.diff_commonSuffix(text, end) == end.size();
}

// The milliseconds of a time limit in seconds, truncated, saturating instead of overflowing.
qint64 limitInMilliseconds(float seconds) {
    // For example 1.5 seconds gives 1500 and 0.0019 seconds gives 1.
    const double milliseconds = double(seconds) * 1000.0;
    if (milliseconds >= double(std::numeric_limits<qint64>::max())) return std::numeric_limits<qint64>::max();
    return qint64(milliseconds);
}

// The layer of a search direction whose advance along diagonal k passed through x, or -1. Each direction's
// advances along one diagonal are disjoint and move on to larger x from layer to layer (its furthest points
// never fall back), so the first advance that ends at x or beyond is the only candidate.
int layerThrough(const diff_match_patch::PointSets& starts, const diff_match_patch::PointSets& ends, int k, int x) {
    // Diagonal k is first reached at layer |k|, and only layers of the same parity touch it, so
    // the candidates are first, first + 2, first + 4 and so on.
    const int first = qAbs(k);
    const int layers = ends.size();
    if (first >= layers) return -1;
    int low = 0;
    // The number of candidate layers below layers; with 5 layers and k = 1 that is (5 - 1 - 1) / 2
    // + 1 = 2, the layers 1 and 3.
    int high = (layers - 1 - first) / 2 + 1;
    while (low < high) {
        const int middle = (low + high) / 2;
        const int d = first + 2 * middle;
        // Binary search for the first candidate whose advance ended at x or beyond; (k + d) / 2
        // maps diagonals -d, -d + 2 ... d to indexes 0 ... d.
        if (ends.at(d).at((k + d) / 2) < x) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    const int d = first + 2 * low;
    // That advance passed through x only if it also started at x or before.
    if (d >= layers || starts.at(d).at((k + d) / 2) > x) return -1;
    return d;
}

// Whether layer d of the point sets holds (x, y): the point its advance along diagonal x - y ended at.
bool holds(const diff_match_patch::PointSets& sets, int d, int x, int y) {
    // Off-grid points, and diagonals outside layer d's range or of the wrong parity, are never
    // stored in layer d.
    if (x < 0 || y < 0) return false;
    const int k = x - y;
    if (k < -d || k > d || (k + d) % 2 != 0) return false;
    const QVector<int>& layer = sets.at(d);
    const int index = (k + d) / 2;
    return index < layer.size() && layer.at(index) == x;
}

// A blank line is two line feeds, possibly with a carriage return between them.
bool endsWithBlankLine(const QString& text) {
    return text.endsWith(QLatin1String("\n\n")) || text.endsWith(QLatin1String("\n\r\n"));
}

bool startsWithBlankLine(const QString& text) {
    return text.startsWith(QLatin1String("\n\n")) || text.startsWith(QLatin1String("\n\r\n")) ||
           text.startsWith(QLatin1String("\r\n\n")) || text.startsWith(QLatin1String("\r\n\r\n"));
}

// Codes are single UTF-16 code units, and 0 stands for no line.
constexpr int maximumLineArraySize = 65536;

}  // namespace

// The time limit is one second; with a threshold of 32 both directions search only once n + m - 1
// exceeds 64.
diff_match_patch::diff_match_patch() : timeout(1.0f), dualThreshold(32) {}

QList<Diff> diff_match_patch::diff_main(const QString& text1, const QString& text2) const {
    // Line mode is on by default and is still skipped in diff_compute for short texts.
    return diff_main(text1, text2, true);
}

QList<Diff> diff_match_patch::diff_main(const QString& text1, const QString& text2, bool checklines) const {
    // Equal texts, both empty included, give a single EQUAL record.
    if (text1 == text2) return {Diff(EQUAL, text1)};

    // For "abcxyz" and "abdxyz" the prefix is "ab", the suffix "xyz", and only "c" and "d" go to
    // diff_compute.
    const int commonStart = diff_commonPrefix(text1, text2);
    const QString prefix = text1.left(commonStart);
    QString rest1 = text1.mid(commonStart);
    QString rest2 = text2.mid(commonStart);

    const int commonEnd = diff_commonSuffix(rest1, rest2);
    // The suffix is sought after the prefix is removed, so the two never overlap: "aa" and "aaa"
    // give prefix "aa" and no suffix.
    const QString suffix = rest1.right(commonEnd);
    rest1.chop(commonEnd);
    rest2.chop(commonEnd);

    QList<Diff> diffs = diff_compute(rest1, rest2, checklines);
    if (!prefix.isEmpty()) diffs.prepend(Diff(EQUAL, prefix));
    if (!suffix.isEmpty()) diffs.append(Diff(EQUAL, suffix));
    // The pieces can leave neighbouring records of one kind, or edits that share text with the
    // prefix or suffix, which the merge folds together.
    diff_cleanupMerge(diffs);
    return diffs;
}

QList<Diff> diff_match_patch::diff_compute(const QString& text1, const QString& text2, bool checklines) const {
    // Against an empty text, the whole other text is one insertion or deletion.
    if (text1.isEmpty()) return {Diff(INSERT, text2)};
    if (text2.isEmpty()) return {Diff(DELETE, text1)};

    {
        const bool firstIsLong = text1.size() > text2.size();
        const QString& longText = firstIsLong ? text1 : text2;
        const QString& shortText = firstIsLong ? text2 : text1;
        // For "abcdef" and "cd" this gives DELETE "ab", EQUAL "cd", DELETE "ef"; the text
        // operation belongs to the longer side.
        const int i = longText.indexOf(shortText, 0, Qt::CaseSensitive);
        if (i != -1) {
            const DiffOperation operation = firstIsLong ? DELETE : INSERT;
            return {Diff(operation, longText.left(i)), Diff(EQUAL, shortText),
                    Diff(operation, longText.mid(i + shortText.size()))};
        }
    }

    // The result lists text1's start and end, text2's start and end, then the shared middle; the
    // two sides are diffed separately around it.
    const QStringList halfMatch = diff_halfMatch(text1, text2);
    if (!halfMatch.isEmpty()) {
        QList<Diff> diffs = diff_main(halfMatch.at(0), halfMatch.at(2), checklines);
        diffs.append(Diff(EQUAL, halfMatch.at(4)));
        diffs.append(diff_main(halfMatch.at(1), halfMatch.at(3), checklines));
        return diffs;
    }

    // Line mode needs both texts to be at least 100 code units long.
    if (checklines && (text1.size() < 100 || text2.size() < 100)) checklines = false;

    QString searched1 = text1;
    QString searched2 = text2;
    QStringList lineArray;
    if (checklines) {
        // Each distinct line becomes one code unit indexing lineArray, so diff_map compares whole
        // lines as single characters.
        LinesToChars codes = diff_linesToChars(text1, text2);
        // Past 65,535 distinct lines codes would repeat and stand for the wrong lines: compare characters.
        if (codes.lineArray.size() > maximumLineArraySize) {
            checklines = false;
        } else {
            searched1 = codes.chars1;
            searched2 = codes.chars2;
            lineArray = codes.lineArray;
        }
    }

    QList<Diff> diffs = diff_map(searched1, searched2);
    // An empty result from diff_map, on timeout or when the search finds no path, becomes a plain
    // deletion of all of one text and insertion of all of the other.
    if (diffs.isEmpty()) diffs = {Diff(DELETE, searched1), Diff(INSERT, searched2)};

    if (checklines) {
        // The codes are turned back into lines before the semantic cleanup looks at the text.
        diff_charsToLines(diffs, lineArray);
        diff_cleanupSemantic(diffs);

        // Compare each replaced block of lines again character by character.
        diffs.append(Diff(EQUAL, QString()));
        int countDelete = 0;
        int countInsert = 0;
        QString textDelete;
        QString textInsert;
        for (int pointer = 0; pointer < diffs.size(); ++pointer) {
            switch (diffs.at(pointer).operation) {
                case INSERT:
                    ++countInsert;
                    textInsert += diffs.at(pointer).text;
                    break;
                case DELETE:
                    ++countDelete;
                    textDelete += diffs.at(pointer).text;
                    break;
                case EQUAL:
                    // Only runs holding both a deletion and an insertion are compared again; pure
                    // insertions or deletions keep their whole lines.
                    if (countDelete >= 1 && countInsert >= 1) {
                        const int start = pointer - countDelete - countInsert;
                        diffs.erase(diffs.begin() + start, diffs.begin() + pointer);
                        pointer = start;
                        const QList<Diff> block = diff_main(textDelete, textInsert, false);
                        // After the insertions pointer indexes the EQUAL that ended the run, and
                        // the loop then steps past it.
                        for (const Diff& diff : block) diffs.insert(pointer++, diff);
                    }
                    countDelete = 0;
                    countInsert = 0;
                    textDelete.clear();
                    textInsert.clear();
                    break;
            }
        }
        diffs.removeLast();
    }
    return diffs;
}

QStringList diff_match_patch::diff_halfMatch(const QString& text1, const QString& text2) const {
    const bool firstIsLong = text1.size() > text2.size();
    const QString& longText = firstIsLong ? text1 : text2;
    const QString& shortText = firstIsLong ? text2 : text1;
    // No half match is an empty list; texts shorter than 10 units are not worth the seeds.
    if (longText.size() < 10 || shortText.isEmpty()) return {};

    // Seeds start at the second and third quarters of the long text; for length 10 that is
    // positions 3 and 5, each seed 2 units long.
    const QStringList second = diff_halfMatchAt(longText, shortText, (longText.size() + 3) / 4);
    const QStringList third = diff_halfMatchAt(longText, shortText, (longText.size() + 1) / 2);
    QStringList match;
    if (second.isEmpty() && third.isEmpty()) return {};
    if (third.isEmpty()) {
        match = second;
    } else if (second.isEmpty()) {
        match = third;
    } else {
        // The longer shared middle wins; on a tie the third-quarter seed is taken.
        match = second.at(4).size() > third.at(4).size() ? second : third;
    }

    if (firstIsLong) return match;
    // The pairs are swapped so that the first two entries always come from text1.
    return {match.at(2), match.at(3), match.at(0), match.at(1), match.at(4)};
}

// Every occurrence of the seed in the short text is grown in both directions, and the longest
// grown match is kept if it covers at least half the long text.
QStringList diff_match_patch::diff_halfMatchAt(const QString& longText, const QString& shortText, int i) const {
    i = qBound(0, i, longText.size());
    const QString seed = longText.mid(i, longText.size() / 4);
    QString bestCommon;
    QString bestLongStart;
    QString bestLongEnd;
    QString bestShortStart;
    QString bestShortEnd;
    int j = -1;
    // Searching again from j + 1 also finds overlapping occurrences.
    while ((j = shortText.indexOf(seed, j + 1, Qt::CaseSensitive)) != -1) {
        // Compared in place: a repetitive text has many occurrences, and copies would cost a whole text each.
        const int prefix = prefixLength(longText.constData() + i, longText.size() - i, shortText.constData() + j,
                                        shortText.size() - j);
        // The backward growth is limited to the i and j units before the two seed positions.
        const int suffix = suffixLength(longText.constData() + i, i, shortText.constData() + j, j);
        if (bestCommon.size() < suffix + prefix) {
            bestCommon = shortText.mid(j - suffix, suffix + prefix);
            bestLongStart = longText.left(i - suffix);
            bestLongEnd = longText.mid(i + prefix);
            bestShortStart = shortText.left(j - suffix);
            bestShortEnd = shortText.mid(j + prefix);
        }
    }
    // For a long text of 20 units the shared middle must have at least 10.
    if (bestCommon.size() >= longText.size() / 2) {
        return {bestLongStart, bestLongEnd, bestShortStart, bestShortEnd, bestCommon};
    }
    return {};
}

diff_match_patch::LinesToChars diff_match_patch::diff_linesToChars(const QString& text1, const QString& text2) const {
    LinesToChars result;
    // The empty entry takes code 0, so real lines get codes from 1; one lineIndex for both texts
    // gives a line the same code in each.
    result.lineArray.append(QString());
    QHash<QString, int> lineIndex;
    result.chars1 = diff_encodeLines(text1, result.lineArray, lineIndex);
    result.chars2 = diff_encodeLines(text2, result.lineArray, lineIndex);
    return result;
}

QString diff_match_patch::diff_encodeLines(const QString& text, QStringList& lineArray,
                                           QHash<QString, int>& lineIndex) const {
    QString chars;
    int lineStart = 0;
    int lineEnd = -1;
    // Each line keeps its line feed and the last line runs to the end: "a\nb" becomes lines "a\n"
    // and "b", codes 1 and 2, while an empty text gives no codes.
    while (lineEnd < text.size() - 1) {
        lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
        if (lineEnd == -1) lineEnd = text.size() - 1;
        const QString line = text.mid(lineStart, lineEnd + 1 - lineStart);
        lineStart = lineEnd + 1;

        auto found = lineIndex.constFind(line);
        int code;
        if (found != lineIndex.constEnd()) {
            code = found.value();
        } else {
            lineArray.append(line);
            code = lineArray.size() - 1;
            lineIndex.insert(line, code);
        }
        // Codes past 65535 wrap around in the cast; diff_compute drops the encoding when lineArray
        // is that large.
        chars += QChar(ushort(code));
    }
    return chars;
}

void diff_match_patch::diff_charsToLines(QList<Diff>& diffs, const QStringList& lineArray) const {
    for (Diff& diff : diffs) {
        QString text;
        for (const QChar code : qAsConst(diff.text)) {
            const int index = code.unicode();
            // A code with no entry in lineArray adds nothing to the text.
            if (index < lineArray.size()) text += lineArray.at(index);
        }
        diff.text = text;
    }
}

// Layer d holds the points reachable with d edits, the forward search starting at the beginnings
// and, when double-ended, a reverse one at the ends. It returns records when one direction reaches
// the end or the two meet, and an empty list on timeout or when no layer does.
QList<Diff> diff_match_patch::diff_map(const QString& text1, const QString& text2) const {
    QElapsedTimer clock;
    clock.start();
    // A time limit of zero or less means no limit.
    const bool limited = timeout > 0;
    const qint64 limit = limited ? limitInMilliseconds(timeout) : 0;

    const int n = text1.size();
    const int m = text2.size();
    // Texts of one unit in total, or none, give maxD 0 and no search.
    const int maxD = n + m - 1;
    if (maxD <= 0) return {};
    const bool doubleEnded = 2 * int(dualThreshold) < maxD;
    // Which direction looks for the other's footsteps; the other one leaves them.
    const bool front = (n + m) % 2 == 1;

    // The furthest x on each diagonal k, at offset + k; diagonals not yet reached read 0, as diagonal 1 must.
    const int offset = maxD + 1;
    // offset + k - 1 and offset + k + 1 stay inside the vectors for every k of every layer below
    // maxD.
    std::vector<int> v1(std::size_t(2 * offset + 1), 0);
    std::vector<int> v2(std::size_t(2 * offset + 1), 0);
    // Where each layer's advance along each diagonal ended (the point sets) and where it started: together
    // the footsteps of a direction, every point it passed and the layer that passed it.
    PointSets sets1;
    PointSets sets2;
    PointSets starts1;
    PointSets starts2;

    for (int d = 0; d < maxD; ++d) {
        if (limited && clock.elapsed() > limit) return {};

        // Entries of -1 mark diagonals the layer does not reach.
        sets1.append(QVector<int>(d + 1, -1));
        starts1.append(QVector<int>(d + 1, -1));
        for (int k = -d; k <= d; k += 2) {
            int x;
            // The advance starts either below diagonal k + 1 (an insertion, same x) or right of
            // diagonal k - 1 (a deletion, x + 1), whichever lies further; the edge diagonals have
            // only one choice.
            if (k == -d || (k != d && v1[offset + k - 1] < v1[offset + k + 1])) {
                x = v1[offset + k + 1];
            } else {
                x = v1[offset + k - 1] + 1;
            }
            int y = x - k;
            starts1[d][(k + d) / 2] = x;
            // The reverse direction counts from the ends: its diagonal for this one is (n - m) - k.
            const bool looks = doubleEnded && front;
            // Forward x matches reverse x n - x, checked at the start of the advance and after
            // each shared character.
            int met = looks ? layerThrough(starts2, sets2, (n - m) - k, n - x) : -1;
            while (met < 0 && x < n && y < m && text1.at(x) == text2.at(y)) {
                ++x;
                ++y;
                if (looks) met = layerThrough(starts2, sets2, (n - m) - k, n - x);
            }
            v1[offset + k] = x;
            sets1[d][(k + d) / 2] = x;
            // The forward search alone reached the end, so its footsteps alone make the whole
            // path.
            if (x == n && y == m) return diff_path1(sets1, text1, text2);
            if (met >= 0) {
                // The reverse footsteps are cut at the layer that met, so diff_path2 walks back
                // from the meeting point; the texts split there into forward and reverse halves.
                sets2.resize(met + 1);
                return diff_path1(sets1, text1.left(x), text2.left(y)) + diff_path2(sets2, text1.mid(x), text2.mid(y));
            }
        }

        // Without the reverse search, the forward search alone must reach the end.
        if (!doubleEnded) continue;
        sets2.append(QVector<int>(d + 1, -1));
        starts2.append(QVector<int>(d + 1, -1));
        for (int k = -d; k <= d; k += 2) {
            int x;
            if (k == -d || (k != d && v2[offset + k - 1] < v2[offset + k + 1])) {
                x = v2[offset + k + 1];
            } else {
                x = v2[offset + k - 1] + 1;
            }
            int y = x - k;
            starts2[d][(k + d) / 2] = x;
            const bool looks = !front;
            int met = looks ? layerThrough(starts1, sets1, (n - m) - k, n - x) : -1;
            // The reverse search compares characters counted from the ends of both texts.
            while (met < 0 && x < n && y < m && text1.at(n - x - 1) == text2.at(m - y - 1)) {
                ++x;
                ++y;
                if (looks) met = layerThrough(starts1, sets1, (n - m) - k, n - x);
            }
            v2[offset + k] = x;
            sets2[d][(k + d) / 2] = x;
            if (met >= 0) {
                sets1.resize(met + 1);
                // Reverse coordinates count from the ends, so the meeting point splits the texts
                // at n - x and m - y.
                return diff_path1(sets1, text1.left(n - x), text2.left(m - y)) +
                       diff_path2(sets2, text1.mid(n - x), text2.mid(m - y));
            }
        }
    }
    return {};
}

// Starting at the end point, each layer below the last takes back the one edit that led out of it,
// with shared characters stepped over in between. Inconsistent footsteps throw a QString.
QList<Diff> diff_match_patch::diff_path1(const PointSets& sets, const QString& text1, const QString& text2) const {
    // The walk goes from the end to the start: collect the runs back to front, then turn them round, so that
    // a long run costs no repeated shifting of its text.
    QList<Diff> path;
    auto yield = [&](DiffOperation operation, QChar character) {
        if (!path.isEmpty() && path.last().operation == operation) {
            path.last().text.append(character);
        } else {
            path.append(Diff(operation, QString(character)));
        }
    };
    auto kept = [&](int& x, int& y) {
        --x;
        --y;
        if (text1.at(x) != text2.at(y)) throw QString("No diagonal.  Can't happen. (diff_path1)");
        yield(EQUAL, text1.at(x));
    };

    int x = text1.size();
    int y = text2.size();
    // The last layer holds the end point itself, so the walk starts one layer below it.
    for (int d = sets.size() - 2; d >= 0; --d) {
        while (true) {
            // A point of layer d one to the left means the edit out of layer d deleted text1[x -
            // 1]; one above means it inserted text2[y - 1].
            if (holds(sets, d, x - 1, y)) {
                --x;
                yield(DELETE, text1.at(x));
                break;
            }
            if (holds(sets, d, x, y - 1)) {
                --y;
                yield(INSERT, text2.at(y));
                break;
            }
            if (x <= 0 || y <= 0) throw QString("No diagonal.  Can't happen. (diff_path1)");
            kept(x, y);
        }
    }
    // Texts that share their first characters leave that run below the first layer.
    while (x > 0 && y > 0) kept(x, y);

    QList<Diff> result;
    result.reserve(path.size());
    // Runs were gathered last character first, so both their order and each run's text are turned
    // round; a gathered "cb" becomes "bc".
    for (auto diff = path.crbegin(); diff != path.crend(); ++diff) {
        QString text = diff->text;
        std::reverse(text.begin(), text.end());
        result.append(Diff(diff->operation, text));
    }
    return result;
}

// Walks the reverse footsteps from the meeting point back to the reverse start. Since reverse
// coordinates count from the ends, n - x moves forward through the texts and the records come out
// in text order.
QList<Diff> diff_match_patch::diff_path2(const PointSets& sets, const QString& text1, const QString& text2) const {
    QList<Diff> path;
    const int n = text1.size();
    const int m = text2.size();
    auto yield = [&](DiffOperation operation, QChar character) {
        if (!path.isEmpty() && path.last().operation == operation) {
            path.last().text.append(character);
        } else {
            path.append(Diff(operation, QString(character)));
        }
    };
    auto kept = [&](int& x, int& y) {
        if (text1.at(n - x) != text2.at(m - y)) throw QString("No diagonal.  Can't happen. (diff_path2)");
        yield(EQUAL, text1.at(n - x));
        --x;
        --y;
    };

    int x = n;
    int y = m;
    for (int d = sets.size() - 2; d >= 0; --d) {
        while (true) {
            if (holds(sets, d, x - 1, y)) {
                yield(DELETE, text1.at(n - x));
                --x;
                break;
            }
            if (holds(sets, d, x, y - 1)) {
                yield(INSERT, text2.at(m - y));
                --y;
                break;
            }
            if (x <= 0 || y <= 0) throw QString("No diagonal.  Can't happen. (diff_path2)");
            kept(x, y);
        }
    }
    // Texts that share their last characters leave that run below the first layer.
    while (x > 0 && y > 0) kept(x, y);
    return path;
}

int diff_match_patch::diff_commonPrefix(const QString& text1, const QString& text2) const {
    return prefixLength(text1.constData(), text1.size(), text2.constData(), text2.size());
}

int diff_match_patch::diff_commonSuffix(const QString& text1, const QString& text2) const {
    // Pointers one past the ends, as suffixLength expects.
    return suffixLength(text1.constData() + text1.size(), text1.size(), text2.constData() + text2.size(), text2.size());
}

// Each run of edits becomes at most one DELETE and then one INSERT. Their shared start joins the
// equality before them and their shared end the equality after; neighbouring equalities merge. The
// pass repeats while sliding single edits changes anything.
void diff_match_patch::diff_cleanupMerge(QList<Diff>& diffs) const {
    bool changes;
    do {
        // An empty EQUAL at the end flushes the last run of edits.
        diffs.append(Diff(EQUAL, QString()));
        int countDelete = 0;
        int countInsert = 0;
        QString textDelete;
        QString textInsert;
        int previousEqual = -1;
        int pointer = 0;
        while (pointer < diffs.size()) {
            switch (diffs.at(pointer).operation) {
                case INSERT:
                    ++countInsert;
                    textInsert += diffs.at(pointer).text;
                    previousEqual = -1;
                    ++pointer;
                    continue;
                case DELETE:
                    ++countDelete;
                    textDelete += diffs.at(pointer).text;
                    previousEqual = -1;
                    ++pointer;
                    continue;
                case EQUAL:
                    break;
            }

            if (countDelete + countInsert > 0) {
                const int start = pointer - countDelete - countInsert;
                diffs.erase(diffs.begin() + start, diffs.begin() + pointer);
                pointer = start;

                // For EQUAL "x", DELETE "abc", INSERT "abd" the shared "ab" moves into the
                // equality: EQUAL "xab", DELETE "c", INSERT "d".
                const int commonStart = diff_commonPrefix(textInsert, textDelete);
                if (commonStart > 0) {
                    if (start > 0) {
                        if (diffs.at(start - 1).operation != EQUAL) {
                            // A run of edits must follow an equality, since every earlier run
                            // ended at one; anything else throws a QString.
                            throw QString("Previous diff should have been an equality.");
                        }
                        diffs[start - 1].text += textInsert.left(commonStart);
                    } else {
                        // At the very start a new equality is made, and pointer moves one on with
                        // it.
                        diffs.insert(0, Diff(EQUAL, textInsert.left(commonStart)));
                        ++pointer;
                    }
                    textInsert.remove(0, commonStart);
                    textDelete.remove(0, commonStart);
                }

                const int commonEnd = diff_commonSuffix(textInsert, textDelete);
                if (commonEnd > 0) {
                    // diffs[pointer] is the equality that ended the run, or the sentinel, and the
                    // shared end goes in front of it.
                    diffs[pointer].text.prepend(textInsert.right(commonEnd));
                    textInsert.chop(commonEnd);
                    textDelete.chop(commonEnd);
                }

                // A deletion always comes before the insertion of the same run.
                if (!textDelete.isEmpty()) diffs.insert(pointer++, Diff(DELETE, textDelete));
                if (!textInsert.isEmpty()) diffs.insert(pointer++, Diff(INSERT, textInsert));
                previousEqual = pointer;
                ++pointer;
            } else if (previousEqual != -1) {
                // Two equalities in a row become one; pointer stays, as the next record has moved
                // into its place.
                diffs[previousEqual].text += diffs.at(pointer).text;
                diffs.removeAt(pointer);
            } else {
                previousEqual = pointer;
                ++pointer;
            }
            countDelete = 0;
            countInsert = 0;
            textDelete.clear();
            textInsert.clear();
        }
        // The sentinel is still there, empty, unless it took on a shared end.
        if (diffs.last().text.isEmpty()) diffs.removeLast();

        // Single edits between two equalities slide over a neighbour that they end or start with.
        changes = false;
        int current = 1;
        while (current + 1 < diffs.size()) {
            Diff& previous = diffs[current - 1];
            Diff& edit = diffs[current];
            Diff& next = diffs[current + 1];
            if (previous.operation == EQUAL && next.operation == EQUAL) {
                // EQUAL "a", INSERT "ba", EQUAL "c" becomes INSERT "ab", EQUAL "ac": the edit
                // moves left over the equality it ends with.
                if (endsWith(*this, edit.text, previous.text)) {
                    edit.text = previous.text + edit.text.left(edit.text.size() - previous.text.size());
                    next.text = previous.text + next.text;
                    diffs.removeAt(current - 1);
                    // After the removal the record at current is the grown equality, and the next
                    // window has it as its previous record.
                    ++current;
                    changes = true;
                    continue;
                }
                // EQUAL "a", DELETE "bc", EQUAL "b" becomes EQUAL "ab", DELETE "cb": the edit
                // moves right over the equality it starts with.
                if (startsWith(*this, edit.text, next.text)) {
                    previous.text += next.text;
                    edit.text = edit.text.mid(next.text.size()) + next.text;
                    diffs.removeAt(current + 1);
                    ++current;
                    changes = true;
                    continue;
                }
            }
            ++current;
        }
    } while (changes);
}

// An equality whose length is at most that of the edits on each side is split into a deletion and
// an insertion, then the scan backs up. DELETE "abc", EQUAL "x", INSERT "def" becomes, after the
// merge, DELETE "abcx", INSERT "xdef".
void diff_match_patch::diff_cleanupSemantic(QList<Diff>& diffs) const {
    if (diffs.isEmpty()) return;
    bool changes = false;
    QList<Diff> equalities;
    bool hasLastEquality = false;
    QString lastEquality;
    int changesBefore = 0;
    int changesAfter = 0;
    int pointer = 0;
    while (pointer < diffs.size()) {
        const Diff& diff = diffs.at(pointer);
        if (diff.operation == EQUAL) {
            equalities.append(diff);
            changesBefore = changesAfter;
            changesAfter = 0;
            lastEquality = diff.text;
            hasLastEquality = true;
            ++pointer;
            continue;
        }

        changesAfter += diff.text.size();
        // An equality longer than the edits before or after it stays.
        if (!hasLastEquality || lastEquality.size() > changesBefore || lastEquality.size() > changesAfter) {
            ++pointer;
            continue;
        }

        // The last equality is no longer than the edits around it: it becomes a deletion and an insertion.
        int dissolved = pointer - 1;
        while (diffs.at(dissolved) != equalities.last()) --dissolved;
        diffs[dissolved] = Diff(DELETE, lastEquality);
        diffs.insert(dissolved + 1, Diff(INSERT, lastEquality));
        equalities.removeLast();
        // The equality before it has to be judged again, against the edits now around it.
        if (!equalities.isEmpty()) equalities.removeLast();
        // With no earlier equality left, the scan starts again from the first record.
        if (equalities.isEmpty()) {
            pointer = 0;
        } else {
            pointer = dissolved - 1;
            while (diffs.at(pointer) != equalities.last()) --pointer;
        }
        changesBefore = 0;
        changesAfter = 0;
        hasLastEquality = false;
        lastEquality.clear();
        changes = true;
    }

    // The merge runs only when something was dissolved; the boundary sliding always runs.
    if (changes) diff_cleanupMerge(diffs);
    diff_cleanupSemanticLossless(diffs);
}

// Each single edit between two equalities can shift along while the character it drops equals the
// one it takes on. Every such position is scored by diff_cleanupSemanticScore on both boundaries,
// and the best one is kept.
void diff_match_patch::diff_cleanupSemanticLossless(QList<Diff>& diffs) const {
    int pointer = 1;
    while (pointer + 1 < diffs.size()) {
        if (diffs.at(pointer - 1).operation != EQUAL || diffs.at(pointer + 1).operation != EQUAL) {
            ++pointer;
            continue;
        }

        QString equality1 = diffs.at(pointer - 1).text;
        QString edit = diffs.at(pointer).text;
        QString equality2 = diffs.at(pointer + 1).text;

        // Shift the edit as far left as it goes, then walk it right one character at a time.
        const int common = diff_commonSuffix(equality1, edit);
        if (common > 0) {
            const QString commonText = edit.right(common);
            equality1.chop(common);
            edit = commonText + edit.left(edit.size() - common);
            equality2 = commonText + equality2;
        }

        // Each position is an offset into the three texts joined, so that walking a long run of one repeated
        // character copies nothing. A boundary's score looks at no more than four characters on either side.
        const QString joined = equality1 + edit + equality2;
        const int editLength = edit.size();
        auto scoreAt = [&](int position) {
            const int side = qMin(4, editLength);
            return diff_cleanupSemanticScore(joined.mid(qMax(0, position - 4), qMin(4, position)),
                                             joined.mid(position, side)) +
                   diff_cleanupSemanticScore(joined.mid(position + editLength - side, side),
                                             joined.mid(position + editLength, 4));
        };
        int position = equality1.size();
        int bestPosition = position;
        int bestScore = scoreAt(position);
        // In that example positions 3 and 4 both score 2 + 2 and position 5 scores 0, so the tie
        // goes right: "The ", "cat ", "came.".
        while (editLength > 0 && position + editLength < joined.size() &&
               joined.at(position) == joined.at(position + editLength)) {
            ++position;
            const int score = scoreAt(position);
            // Equal scores favour the rightmost position.
            if (score >= bestScore) {
                bestScore = score;
                bestPosition = position;
            }
        }
        const QString bestEquality1 = joined.left(bestPosition);
        const QString bestEdit = joined.mid(bestPosition, editLength);
        const QString bestEquality2 = joined.mid(bestPosition + editLength);

        // Records change only when the best position differs; an emptied first equality is removed
        // and pointer steps back to keep indexing the edit.
        if (diffs.at(pointer - 1).text != bestEquality1) {
            if (!bestEquality1.isEmpty()) {
                diffs[pointer - 1].text = bestEquality1;
            } else {
                diffs.removeAt(pointer - 1);
                --pointer;
            }
            diffs[pointer].text = bestEdit;
            if (!bestEquality2.isEmpty()) {
                diffs[pointer + 1].text = bestEquality2;
            } else {
                // The window keeps its two records and takes the one after the removed record as its next.
                diffs.removeAt(pointer + 1);
                if (pointer < 1) pointer = 1;
                continue;
            }
        }
        ++pointer;
    }
}

int diff_match_patch::diff_cleanupSemanticScore(const QString& one, const QString& two) const {
    // The edge of a text is the best boundary of all.
    if (one.isEmpty() || two.isEmpty()) return 10;

    const QChar last = one.at(one.size() - 1);
    const QChar first = two.at(0);
    // Lower scores are worse: 0 splits a word, 1 falls between other visible characters, 2 touches
    // whitespace, 3 a control character such as a line feed, 4 a blank line.
    if (last.isLetterOrNumber() && first.isLetterOrNumber()) return 0;
    if (!last.isSpace() && !first.isSpace()) return 1;
    if (last.category() != QChar::Other_Control && first.category() != QChar::Other_Control) return 2;
    if (endsWithBlankLine(one) || startsWithBlankLine(two)) return 4;
    return 3;
}

}  // namespace ovqt
