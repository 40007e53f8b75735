// The diff engine and its cleanups: affixes, the search and the shortcuts before it, line mode, the time
// limit, and the rule that every diff list rebuilds both of its texts.
#include "Diff.h"
#include "diff_match_patch.h"

#include "support/TestMain.h"

#include <QRandomGenerator>
#include <QtTest>

#include <limits>

using ovqt::Diff;
using ovqt::diff_match_patch;
using Diffs = QList<Diff>;

// Registers QList<Diff> so it can serve as a QTest data column.
Q_DECLARE_METATYPE(QList<ovqt::Diff>)

namespace {

// Short constructors for the three operations, to keep the expected lists compact.
Diff del(const QString& text) { return Diff(ovqt::DELETE, text); }
Diff ins(const QString& text) { return Diff(ovqt::INSERT, text); }
Diff eq(const QString& text) { return Diff(ovqt::EQUAL, text); }

// A text of raw code units, for line codes and split surrogate pairs.
QString units(std::initializer_list<ushort> codes) {
    QString text;
    for (ushort code : codes) text += QChar(code);
    return text;
}

QString escaped(const QString& text) {
    QString result;
    for (const QChar c : text) {
        if (c == QLatin1Char('\n')) {
            result += QStringLiteral("\\n");
        } else if (c == QLatin1Char('\r')) {
            result += QStringLiteral("\\r");
        } else if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        } else {
            result += c;
        }
    }
    return result;
}

// One line per list, readable in a failure message: -"ab" +"c" ="d".
QString render(const Diffs& diffs) {
    QStringList parts;
    for (const Diff& diff : diffs) {
        const char* sign = diff.operation == ovqt::DELETE ? "-" : diff.operation == ovqt::INSERT ? "+" : "=";
        parts << QLatin1String(sign) + QLatin1Char('"') + escaped(diff.text) + QLatin1Char('"');
    }
    return parts.join(QLatin1Char(' '));
}

// The old text is made of equalities and deletions, the new text of equalities and insertions.
QString oldText(const Diffs& diffs) {
    QString text;
    for (const Diff& diff : diffs) {
        if (diff.operation != ovqt::INSERT) text += diff.text;
    }
    return text;
}

QString newText(const Diffs& diffs) {
    QString text;
    for (const Diff& diff : diffs) {
        if (diff.operation != ovqt::DELETE) text += diff.text;
    }
    return text;
}

// Why the list does not rebuild the two texts, or "".
QString rebuildFault(const Diffs& diffs, const QString& text1, const QString& text2) {
    if (oldText(diffs) != text1) return QStringLiteral("old text not rebuilt: ") + render(diffs);
    if (newText(diffs) != text2) return QStringLiteral("new text not rebuilt: ") + render(diffs);
    return QString();
}

// Why the list is not in the merged form (no empty edit, each run at most one deletion followed by at most
// one insertion), or "".
QString mergedFault(const Diffs& diffs) {
    int deletions = 0;
    int insertions = 0;
    for (const Diff& diff : diffs) {
        if (diff.operation == ovqt::EQUAL) {
            deletions = insertions = 0;
            continue;
        }
        if (diff.text.isEmpty()) return QStringLiteral("empty edit: ") + render(diffs);
        if (diff.operation == ovqt::DELETE && (++deletions > 1 || insertions > 0)) {
            return QStringLiteral("deletion out of place: ") + render(diffs);
        }
        if (diff.operation == ovqt::INSERT && ++insertions > 1) {
            return QStringLiteral("insertion out of place: ") + render(diffs);
        }
    }
    return QString();
}

QString randomText(QRandomGenerator& random, const QStringList& pieces, int maximumLength) {
    QString text;
    // The target length is uniform from 0 to maximumLength. Whole pieces are appended until it is
    // reached, so the text can overshoot by up to a piece's length minus one.
    const int length = int(random.bounded(maximumLength + 1));
    while (text.size() < length) text += pieces.at(int(random.bounded(pieces.size())));
    return text;
}

// A few deletions and insertions of pieces at random code-unit positions (which may split a surrogate pair).
QString edited(QRandomGenerator& random, QString text, const QStringList& pieces) {
    // One to six edits. Each removes one to eight code units (QString::remove clamps at the end)
    // or inserts a random run of pieces up to about twelve units long.
    const int edits = 1 + int(random.bounded(6));
    for (int i = 0; i < edits; ++i) {
        const int position = int(random.bounded(text.size() + 1));
        if (random.bounded(2) == 0) {
            text.remove(position, 1 + int(random.bounded(8)));
        } else {
            text.insert(position, randomText(random, pieces, 12));
        }
    }
    return text;
}

// Two random texts over four letters, the first starting and ending with "x", the second with "y".
QPair<QString, QString> randomPair(quint32 seed, int length) {
    QRandomGenerator random(seed);
    const QString letters = QStringLiteral("acgt");
    QString text1 = QStringLiteral("x");
    QString text2 = QStringLiteral("y");
    while (text1.size() < length) text1 += letters.at(int(random.bounded(4)));
    while (text2.size() < length) text2 += letters.at(int(random.bounded(4)));
    return {text1 + QLatin1Char('x'), text2 + QLatin1Char('y')};
}

// The total length of the equalities, used as a measure of how much the diff kept.
int equalLength(const Diffs& diffs) {
    int length = 0;
    for (const Diff& diff : diffs) {
        if (diff.operation == ovqt::EQUAL) length += diff.text.size();
    }
    return length;
}

}  // namespace

class DiffTest : public QObject {
    Q_OBJECT
private slots:
    void commonAffixes_data();
    void commonAffixes();
    void mainDiff_data();
    void mainDiff();
    void halfMatch_data();
    void halfMatch();
    void linesToChars_data();
    void linesToChars();
    void charsToLines();
    void lineCodesRunningOutFallBackToCharacters();
    void mapKeepsSharedEnds_data();
    void mapKeepsSharedEnds();
    void pathWalksRejectBrokenLayers_data();
    void pathWalksRejectBrokenLayers();
    void timeLimit_data();
    void timeLimit();
    void cleanupMerge_data();
    void cleanupMerge();
    void cleanupSemantic_data();
    void cleanupSemantic();
    void cleanupSemanticLossless_data();
    void cleanupSemanticLossless();
    void semanticScore_data();
    void semanticScore();
    void randomPairsRebuildBothTexts_data();
    void randomPairsRebuildBothTexts();
    void cleanupsKeepAnyListValid_data();
    void cleanupsKeepAnyListValid();
};

void DiffTest::commonAffixes_data() {
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<int>("prefix");
    QTest::addColumn<int>("suffix");
    auto row = [](const char* name, const QString& text1, const QString& text2, int prefix, int suffix) {
        QTest::newRow(name) << text1 << text2 << prefix << suffix;
    };

    row("both empty", QString(), QString(), 0, 0);
    row("one empty", QString(), "abc", 0, 0);
    row("nothing shared", "abc", "xyz", 0, 0);
    row("shared start", "1234abcdef", "1234xyz", 4, 0);
    row("shared end", "abcdef1234", "xyz1234", 0, 4);
    row("one inside the other", "1234", "1234xyz", 4, 0);
    row("equal texts", "abc", "abc", 3, 3);
    // U+1F600 and U+1F601 share their high surrogate, U+1F600 and U+10600 their low one.
    row("half a surrogate pair", QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x81"), 1, 0);
    row("low surrogate at the end", QString::fromUtf8("a\xF0\x9F\x98\x80"), QString::fromUtf8("b\xF0\x90\x98\x80"), 0,
        1);
}

void DiffTest::commonAffixes() {
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(int, prefix);
    QFETCH(int, suffix);
    const diff_match_patch dmp;
    // Each affix length is checked in both argument orders, so the functions must be symmetric.
    QCOMPARE(dmp.diff_commonPrefix(text1, text2), prefix);
    QCOMPARE(dmp.diff_commonPrefix(text2, text1), prefix);
    QCOMPARE(dmp.diff_commonSuffix(text1, text2), suffix);
    QCOMPARE(dmp.diff_commonSuffix(text2, text1), suffix);
}

void DiffTest::mainDiff_data() {
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<bool>("checklines");
    QTest::addColumn<int>("dualThreshold");
    QTest::addColumn<Diffs>("expected");
    auto row = [](const char* name, const QString& text1, const QString& text2, const Diffs& expected,
                  bool checklines = true, int dualThreshold = 32) {
        QTest::newRow(name) << text1 << text2 << checklines << dualThreshold << expected;
    };

    row("equal", "abc", "abc", {eq("abc")});
    // Two empty texts give one empty equality, not an empty list.
    row("both empty", "", "", {eq("")});
    row("all inserted", "", "abc", {ins("abc")});
    row("all deleted", "abc", "", {del("abc")});
    row("old inside new", "bc", "abcd", {ins("a"), eq("bc"), ins("d")});
    row("new inside old", "abcd", "bc", {del("a"), eq("bc"), del("d")});
    row("nothing shared", "abc", "xyz", {del("abc"), ins("xyz")});
    // The expected list keeps "a" and moves "b" around it, not replacing both letters.
    row("swapped letters", "ab", "ba", {ins("b"), eq("a"), del("b")});
    row("insertion", "abc", "ab123c", {eq("ab"), ins("123"), eq("c")});
    row("deletion", "a123bc", "abc", {eq("a"), del("123"), eq("bc")});
    row("two insertions", "abc", "a123b456c", {eq("a"), ins("123"), eq("b"), ins("456"), eq("c")});
    row("search", "a1b2c3", "axbycz",
        {eq("a"), del("1"), ins("x"), eq("b"), del("2"), ins("y"), eq("c"), del("3"), ins("z")});
    row("half match", "XX0123456789abcdefYY", "ZZ0123456789abcdefWW",
        {del("XX"), ins("ZZ"), eq("0123456789abcdef"), del("YY"), ins("WW")});
    // The shared high surrogate stays equal on its own. Only the low surrogates differ.
    row("split surrogate pair", QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x81"),
        {eq(units({0xD83D})), del(units({0xDE00})), ins(units({0xDE01}))});

    // Letters that only the search can pair up: from both ends, with an even and an odd total length, and
    // from one end.
    const QString letters = QStringLiteral("abcdefghijklmnopqrst");
    QString digitsAndLetters;
    QString hashesAndLetters;
    Diffs lettersKept;
    // Twenty rounds build "0a1b...9t" and "#a#b...#t". Each digit pairs with a "#" around a kept
    // letter, 40 units per text before the tails.
    for (int i = 0; i < letters.size(); ++i) {
        digitsAndLetters += QString::number(i % 10) + letters.at(i);
        hashesAndLetters += QStringLiteral("#") + letters.at(i);
        lettersKept << del(QString::number(i % 10)) << ins("#") << eq(letters.at(i));
    }
    // With the tail "9" against "#", both texts have 41 units, 82 in all. The next row has a
    // two-"#" tail, which makes 83.
    row("search from both ends, even", digitsAndLetters + "9", hashesAndLetters + "#",
        lettersKept + Diffs{del("9"), ins("#")}, false);
    row("search from both ends, odd", digitsAndLetters + "9", hashesAndLetters + "##",
        lettersKept + Diffs{del("9"), ins("##")}, false);
    // The same texts as the even row, with the threshold at 1000 instead of 32, must give the same
    // list.
    row("search from one end", digitsAndLetters + "9", hashesAndLetters + "#", lettersKept + Diffs{del("9"), ins("#")},
        false, 1000);

    // Over 100 characters left after the shared ends, no shared part half as long: compared line by line,
    // then the replaced lines character by character, so the unchanged parts of changed lines stay equal.
    const QStringList kept = {"The first line stays and holds the value ",
                              " today,\nthe second line is kept as well\n",
                              "and the third has a name that is ",
                              " here,\nwhile the fourth line has its ",
                              " colour and the last one a ",
                              ".\n"};
    const QStringList before = {"10", "old", "red", "cat"};
    const QStringList after = {"25", "new", "ivy", "dog"};
    QString lines1 = kept.at(0);
    QString lines2 = kept.at(0);
    Diffs byLines = {eq(kept.at(0))};
    for (int i = 0; i < before.size(); ++i) {
        lines1 += before.at(i) + kept.at(i + 1);
        lines2 += after.at(i) + kept.at(i + 1);
        byLines << del(before.at(i)) << ins(after.at(i)) << eq(kept.at(i + 1));
    }
    // The kept pieces hold line ends, so each changed word lies inside a changed line. The
    // expected list still keeps the unchanged parts of those lines.
    row("line mode", lines1, lines2, byLines);
}

void DiffTest::mainDiff() {
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(bool, checklines);
    QFETCH(int, dualThreshold);
    QFETCH(Diffs, expected);
    diff_match_patch dmp;
    // dualThreshold is a qint16, so the int from the row is narrowed.
    dmp.dualThreshold = qint16(dualThreshold);
    const Diffs diffs = dmp.diff_main(text1, text2, checklines);
    QCOMPARE(render(diffs), render(expected));
    // When line checking is on, the two-argument call must give the same list as the explicit one.
    if (checklines) QCOMPARE(render(dmp.diff_main(text1, text2)), render(expected));
}

void DiffTest::halfMatch_data() {
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QStringList>("expected");
    auto row = [](const char* name, const QString& text1, const QString& text2, const QStringList& expected) {
        QTest::newRow(name) << text1 << text2 << expected;
    };

    row("long text too short", "123456789", "a345678z", {});
    row("nothing shared", "1234567890", "abcdef", {});
    row("middle shorter than half", "1234567890", "a3456z", {});
    // The list holds the old text's prefix and suffix, the new text's prefix and suffix, then the
    // shared middle. Here "1234567890" splits into "12" + "345678" + "90" and "a345678z" into "a"
    // + "345678" + "z".
    row("old text longer", "1234567890", "a345678z", {"12", "90", "a", "z", "345678"});
    // The order always follows the arguments, so swapping the texts swaps the first two pairs.
    row("new text longer", "a345678z", "1234567890", {"a", "z", "12", "90", "345678"});
    // Both seeds find a middle, at different places: the second quarter's only wins when strictly longer.
    row("second-quarter middle longer", "baabbaabbab", "aabbaac", {"b", "bbab", "", "c", "aabbaa"});
    // "babaaaaaaaa" splits into "babaaa" + "aaaaa" + "", and "bbcaaaaa" into "bbc" + "aaaaa" + "".
    row("equal middles take the third quarter", "babaaaaaaaa", "bbcaaaaa", {"babaaa", "", "bbc", "", "aaaaa"});
}

void DiffTest::halfMatch() {
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(QStringList, expected);
    QCOMPARE(diff_match_patch().diff_halfMatch(text1, text2), expected);
}

void DiffTest::linesToChars_data() {
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QString>("chars1");
    QTest::addColumn<QString>("chars2");
    QTest::addColumn<QStringList>("lineArray");
    auto row = [](const char* name, const QString& text1, const QString& text2, const QString& chars1,
                  const QString& chars2, const QStringList& lineArray) {
        QTest::newRow(name) << text1 << text2 << chars1 << chars2 << lineArray;
    };

    // Each distinct line gets the next code, its index in lineArray, where entry 0 is the empty
    // string. "alpha\n" becomes 1 and "beta\n" becomes 2, in both texts.
    row("shared lines", "alpha\nbeta\nalpha\n", "beta\nalpha\nbeta\n", units({1, 2, 1}), units({2, 1, 2}),
        {"", "alpha\n", "beta\n"});
    row("empty old text", "", "alpha\r\nbeta\r\n\r\n\r\n", "", units({1, 2, 3, 3}),
        {"", "alpha\r\n", "beta\r\n", "\r\n"});
    row("no line ends", "a", "b", units({1}), units({2}), {"", "a", "b"});
    // A last line without its end differs from the same line with one. "y" gets code 2 while "y\n"
    // gets code 3.
    row("last line without its end", "x\ny", "y\nx", units({1, 2}), units({3, 4}), {"", "x\n", "y", "y\n", "x"});
    row("both empty", "", "", "", "", {""});

    QString many;
    QString manyCodes;
    QStringList manyLines = {""};
    // 300 lines need codes past 255, so each code must stay a full 16-bit unit.
    for (int i = 1; i <= 300; ++i) {
        manyLines << QString::number(i) + "\n";
        many += manyLines.last();
        manyCodes += QChar(ushort(i));
    }
    row("codes past one byte", many, "", manyCodes, "", manyLines);
}

void DiffTest::linesToChars() {
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(QString, chars1);
    QFETCH(QString, chars2);
    QFETCH(QStringList, lineArray);
    const diff_match_patch::LinesToChars codes = diff_match_patch().diff_linesToChars(text1, text2);
    QCOMPARE(escaped(codes.chars1), escaped(chars1));
    QCOMPARE(escaped(codes.chars2), escaped(chars2));
    QCOMPARE(codes.lineArray, lineArray);
}

void DiffTest::charsToLines() {
    const QStringList lineArray = {"", "alpha\n", "beta\n"};
    // Code 7 lies past the three-entry array, so the deletion is rebuilt from code 2 alone.
    Diffs diffs = {eq(units({1, 2, 1})), ins(units({2, 1, 2})), del(units({7, 2}))};
    diff_match_patch().diff_charsToLines(diffs, lineArray);
    // A code past the array stands for nothing.
    QCOMPARE(render(diffs), render({eq("alpha\nbeta\nalpha\n"), ins("beta\nalpha\nbeta\n"), del("beta\n")}));
}

void DiffTest::lineCodesRunningOutFallBackToCharacters() {
    // 80,000 distinct lines: 16-bit codes would repeat and stand for the wrong lines.
    QString text1;
    QString text2;
    // Each text holds 40,000 lines that occur nowhere else, 80,000 in all, more than 16-bit codes
    // can number.
    for (int i = 0; i < 40000; ++i) {
        text1 += QStringLiteral("a%1\n").arg(i);
        text2 += QStringLiteral("b%1\n").arg(i);
    }
    // Different last characters keep the two texts from sharing an end.
    text1 += QLatin1Char('1');
    text2 += QLatin1Char('2');
    diff_match_patch dmp;
    // A one-millisecond limit keeps the huge diff short. Only the rebuild of both texts is
    // checked.
    dmp.timeout = 0.001f;
    const QString fault = rebuildFault(dmp.diff_main(text1, text2), text1, text2);
    QVERIFY2(fault.isEmpty(), qPrintable(fault.left(300)));
}

void DiffTest::mapKeepsSharedEnds_data() {
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<int>("kept");
    auto row = [](const char* name, const QString& text1, const QString& text2, int kept) {
        QTest::newRow(name) << text1 << text2 << kept;
    };

    row("equal", "ab", "ab", 2);
    row("shared start", "abc", "abd", 2);
    row("shared end", "xbc", "ybc", 2);
    // "abXcd" against "abYcd" keeps "ab" and "cd", four characters in all.
    row("shared start and end", "abXcd", "abYcd", 4);
    const QString start(40, QLatin1Char('s'));
    const QString end(40, QLatin1Char('e'));
    // 40 shared units at each end keep 80. The odd row makes the total length odd.
    row("from both ends, even", start + "X" + end, start + "Y" + end, 80);
    row("from both ends, odd", start + "X" + end, start + "YZ" + end, 80);
}

void DiffTest::mapKeepsSharedEnds() {
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(int, kept);
    // The search is meant for texts whose ends differ, but called on its own it must lose nothing either.
    const Diffs diffs = diff_match_patch().diff_map(text1, text2);
    const QString fault = rebuildFault(diffs, text1, text2);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
    QCOMPARE(equalLength(diffs), kept);
}

void DiffTest::pathWalksRejectBrokenLayers_data() {
    QTest::addColumn<bool>("forward");
    QTest::addColumn<diff_match_patch::PointSets>("sets");
    QTest::addColumn<QString>("text1");
    QTest::addColumn<QString>("text2");
    QTest::addColumn<QString>("message");

    // The exact QString that each path walk throws.
    const QString path1 = "No diagonal.  Can't happen. (diff_path1)";
    const QString path2 = "No diagonal.  Can't happen. (diff_path2)";
    auto row = [](const char* name, bool forward, const diff_match_patch::PointSets& sets, const QString& text1,
                  const QString& text2,
                  const QString& message) { QTest::newRow(name) << forward << sets << text1 << text2 << message; };
    // Layers that lead nowhere near the end point of the texts.
    const diff_match_patch::PointSets astray = {{5}, {-1, -1}};
    row("forward, astray", true, astray, "a", "b", path1);
    row("reverse, astray", false, astray, "a", "b", path2);
    // Layers that a search left unfinished must not be read as points before the texts' start.
    const diff_match_patch::PointSets unfinished = {{-1}, {-1, -1}, {-1, -1, -1}};
    row("forward, unfinished", true, unfinished, "", "", path1);
    row("reverse, unfinished", false, unfinished, "", "", path2);
}

void DiffTest::pathWalksRejectBrokenLayers() {
    QFETCH(bool, forward);
    QFETCH(diff_match_patch::PointSets, sets);
    QFETCH(QString, text1);
    QFETCH(QString, text2);
    QFETCH(QString, message);
    const diff_match_patch dmp;
    QString thrown;
    // If nothing is thrown, thrown stays empty and the comparison with the message fails.
    try {
        if (forward) {
            dmp.diff_path1(sets, text1, text2);
        } else {
            dmp.diff_path2(sets, text1, text2);
        }
    } catch (const QString& text) {
        thrown = text;
    }
    QCOMPARE(thrown, message);
}

void DiffTest::timeLimit_data() {
    QTest::addColumn<float>("timeout");
    QTest::addColumn<bool>("givesUp");

    // One millisecond must make the search give up. Zero, negative, NaN and the largest float must
    // let it run to the end.
    QTest::newRow("one millisecond") << 0.001f << true;
    QTest::newRow("zero is no limit") << 0.0f << false;
    QTest::newRow("negative is no limit") << -1.0f << false;
    QTest::newRow("NaN is no limit") << std::numeric_limits<float>::quiet_NaN() << false;
    QTest::newRow("beyond the clock's range") << std::numeric_limits<float>::max() << false;
}

void DiffTest::timeLimit() {
    QFETCH(float, timeout);
    QFETCH(bool, givesUp);
    // Random texts whose search runs far longer than a millisecond.
    const QPair<QString, QString> texts = randomPair(7, 2000);
    diff_match_patch dmp;
    dmp.timeout = timeout;
    const Diffs diffs = dmp.diff_main(texts.first, texts.second, false);
    const QString fault = rebuildFault(diffs, texts.first, texts.second);
    QVERIFY2(fault.isEmpty(), qPrintable(fault.left(300)));
    if (givesUp) {
        // A search that gives up leaves the block as one deletion and one insertion: coarse, still right.
        QCOMPARE(diffs.size(), 2);
        QCOMPARE(diffs.at(0), del(texts.first));
        QCOMPARE(diffs.at(1), ins(texts.second));
    } else {
        // Random texts over four letters share well over a third of their characters.
        QVERIFY2(equalLength(diffs) > 2000 / 3, qPrintable(QString::number(equalLength(diffs))));
    }
}

void DiffTest::cleanupMerge_data() {
    QTest::addColumn<Diffs>("diffs");
    QTest::addColumn<Diffs>("expected");

    QTest::newRow("empty") << Diffs{} << Diffs{};
    QTest::newRow("already merged") << Diffs{eq("a"), del("b"), ins("c")} << Diffs{eq("a"), del("b"), ins("c")};
    QTest::newRow("equalities joined") << Diffs{eq("a"), eq("b"), eq("c")} << Diffs{eq("abc")};
    QTest::newRow("deletions joined") << Diffs{del("a"), del("b"), del("c")} << Diffs{del("abc")};
    QTest::newRow("insertions joined") << Diffs{ins("a"), ins("b"), ins("c")} << Diffs{ins("abc")};
    QTest::newRow("deletion before insertion")
        << Diffs{del("a"), ins("b"), del("c"), ins("d"), eq("e"), eq("f")} << Diffs{del("ac"), ins("bd"), eq("ef")};
    // The edits merge into deletion "adc" and insertion "abc". Their shared "a" and "c" leave as
    // equalities, which leaves -"d" +"b".
    QTest::newRow("shared ends of a run at the start")
        << Diffs{del("a"), ins("abc"), del("dc")} << Diffs{eq("a"), del("d"), ins("b"), eq("c")};
    // Here the shared "a" and "c" join the equalities on either side, giving "xa" and "cy".
    QTest::newRow("shared ends into the equalities")
        << Diffs{eq("x"), del("a"), ins("abc"), del("dc"), eq("y")} << Diffs{eq("xa"), del("d"), ins("b"), eq("cy")};
    QTest::newRow("shared start of a run at the start")
        << Diffs{del("ab"), ins("ac")} << Diffs{eq("a"), del("b"), ins("c")};
    // The insertion "ba" ends in "a", the text of the equality before it, so it slides left: +"ab"
    // followed by ="ac".
    QTest::newRow("slid left") << Diffs{eq("a"), ins("ba"), eq("c")} << Diffs{ins("ab"), eq("ac")};
    QTest::newRow("slid right") << Diffs{eq("c"), ins("ab"), eq("a")} << Diffs{eq("ca"), ins("ba")};
    QTest::newRow("slid left twice") << Diffs{eq("a"), del("b"), eq("c"), del("ac"), eq("x")}
                                     << Diffs{del("abc"), eq("acx")};
    QTest::newRow("slid right twice") << Diffs{eq("x"), del("ca"), eq("c"), del("b"), eq("a")}
                                      << Diffs{eq("xca"), del("cba")};
    // Edits with empty text are dropped entirely, leaving an empty list.
    QTest::newRow("empty edits leave nothing") << Diffs{del(""), ins("")} << Diffs{};
    QTest::newRow("empty last record removed") << Diffs{eq("a"), ins("")} << Diffs{eq("a")};
    // The shared high surrogate is split off as an equality, as diff_main does for the same pair.
    QTest::newRow("shared half of a surrogate pair")
        << Diffs{del(QString::fromUtf8("\xF0\x9F\x98\x80")), ins(QString::fromUtf8("\xF0\x9F\x98\x81"))}
        << Diffs{eq(units({0xD83D})), del(units({0xDE00})), ins(units({0xDE01}))};
}

void DiffTest::cleanupMerge() {
    QFETCH(Diffs, diffs);
    QFETCH(Diffs, expected);
    diff_match_patch().diff_cleanupMerge(diffs);
    QCOMPARE(render(diffs), render(expected));
}

void DiffTest::cleanupSemantic_data() {
    QTest::addColumn<Diffs>("diffs");
    QTest::addColumn<Diffs>("expected");

    QTest::newRow("empty") << Diffs{} << Diffs{};
    QTest::newRow("equality longer than the edits after it")
        << Diffs{del("ab"), ins("cd"), eq("12"), del("e")} << Diffs{del("ab"), ins("cd"), eq("12"), del("e")};
    QTest::newRow("no edits, no merge") << Diffs{eq("a"), eq("b")} << Diffs{eq("a"), eq("b")};
    // As the rows show, an equality is dissolved when it is no longer than the edits on either
    // side. Here "b" becomes part of the deletion and is inserted again.
    QTest::newRow("one character between deletions")
        << Diffs{del("a"), eq("b"), del("c")} << Diffs{del("abc"), ins("b")};
    QTest::newRow("one character between three-character edits")
        << Diffs{del("abc"), eq("1"), ins("xyz")} << Diffs{del("abc1"), ins("1xyz")};
    QTest::newRow("equal lengths dissolve") << Diffs{del("ab"), eq("cd"), ins("ef")} << Diffs{del("abcd"), ins("cdef")};
    // Dissolving "f" lengthens the edits around "cd", so "cd" is judged again and dissolved too.
    QTest::newRow("earlier equality judged again")
        << Diffs{del("ab"), eq("cd"), del("e"), eq("f"), ins("g")} << Diffs{del("abcdef"), ins("cdfg")};
    QTest::newRow("then slid to a word boundary")
        << Diffs{eq("The ca"), ins("t ca"), eq("me.")} << Diffs{eq("The "), ins("cat "), eq("came.")};
}

void DiffTest::cleanupSemantic() {
    QFETCH(Diffs, diffs);
    QFETCH(Diffs, expected);
    diff_match_patch().diff_cleanupSemantic(diffs);
    QCOMPARE(render(diffs), render(expected));
}

void DiffTest::cleanupSemanticLossless_data() {
    QTest::addColumn<Diffs>("diffs");
    QTest::addColumn<Diffs>("expected");

    QTest::newRow("empty") << Diffs{} << Diffs{};
    // The insertion slides to the position with the best boundary score. Just after the blank line
    // scores higher than the positions nearby.
    QTest::newRow("after a blank line") << Diffs{eq("AAA\n\nBBB"), ins("\nDDD\n\nBBB"), eq("\nEEE")}
                                        << Diffs{eq("AAA\n\n"), ins("BBB\nDDD\n\n"), eq("BBB\nEEE")};
    QTest::newRow("blank line opening the edit")
        << Diffs{eq("A"), ins("\n\nB"), eq("\nC")} << Diffs{eq("A"), ins("\n\nB"), eq("\nC")};
    QTest::newRow("after a line end") << Diffs{eq("AAA\nBBB"), ins(" DDD\nBBB"), eq(" EEE")}
                                      << Diffs{eq("AAA\n"), ins("BBB DDD\n"), eq("BBB EEE")};
    QTest::newRow("word with its blank") << Diffs{eq("The c"), ins("ow and the c"), eq("at.")}
                                         << Diffs{eq("The "), ins("cow and the "), eq("cat.")};
    QTest::newRow("inserted word") << Diffs{eq("The ca"), ins("t ca"), eq("me.")}
                                   << Diffs{eq("The "), ins("cat "), eq("came.")};
    QTest::newRow("equal scores keep the rightmost") << Diffs{eq("The xxx. The "), ins("zzz. The "), eq("yyy.")}
                                                     << Diffs{eq("The xxx. The "), ins("zzz. The "), eq("yyy.")};
    // The start of the text scores highest, so the insertion slides all the way to it.
    QTest::newRow("to the start of the text") << Diffs{eq("a"), ins("ba"), eq("c")} << Diffs{ins("ab"), eq("ac")};
    QTest::newRow("to the end of the text") << Diffs{eq("c"), ins("ab"), eq("a")} << Diffs{eq("ca"), ins("ba")};
    // The insertion slides right along the run of "a" until it reaches the end of the text.
    QTest::newRow("along a run to the end") << Diffs{eq("x"), ins("a"), eq(QString(50, QLatin1Char('a')))}
                                            << Diffs{eq("x" + QString(50, QLatin1Char('a'))), ins("a")};
}

void DiffTest::cleanupSemanticLossless() {
    QFETCH(Diffs, diffs);
    QFETCH(Diffs, expected);
    diff_match_patch().diff_cleanupSemanticLossless(diffs);
    QCOMPARE(render(diffs), render(expected));
}

void DiffTest::semanticScore_data() {
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("two");
    QTest::addColumn<int>("score");
    auto row = [](const char* name, const QString& one, const QString& two, int score) {
        QTest::newRow(name) << one << two << score;
    };

    // The scores the rows expect, from lowest to highest: 0 between letters or digits, 1 for
    // punctuation, 2 for a blank, 3 for a line end or tab, 4 for a blank line, 10 at either edge
    // of the text.
    row("two letters", "a", "b", 0);
    row("digit and letter", "1", "a", 0);
    row("letter and punctuation", "a", ".", 1);
    row("letter and blank", "a", " ", 2);
    row("line end before", "a\n", "b", 3);
    row("line end after", "a", "\nb", 3);
    row("tab", "a\t", "b", 3);
    row("blank line before", "a\n\n", "b", 4);
    row("blank line with return before", "a\n\r\n", "b", 4);
    row("blank line after", "a", "\n\nb", 4);
    row("blank lines with returns after", "a", "\r\n\r\nb", 4);
    // Only the characters at the boundary count. The blank line at the start of "\n\na\n" does not
    // raise the score above the 3 of its final line end.
    row("blank line only in the middle", "\n\na\n", "b", 3);
    row("start of the text", "", "a", 10);
    row("end of the text", "a", "", 10);
}

void DiffTest::semanticScore() {
    QFETCH(QString, one);
    QFETCH(QString, two);
    QFETCH(int, score);
    QCOMPARE(diff_match_patch().diff_cleanupSemanticScore(one, two), score);
}

void DiffTest::randomPairsRebuildBothTexts_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<int>("maximumLength");
    QTest::addColumn<bool>("related");

    QTest::newRow("two letters") << 1u << QStringList{"a", "b"} << 40 << true;
    QTest::newRow("words and blanks") << 2u << QStringList{"a", "b", "c", " ", "\n", "."} << 200 << true;
    // Rows marked unrelated draw the second text on its own instead of editing the first.
    QTest::newRow("unrelated texts") << 3u << QStringList{"a", "b", "c", "d", " ", "\n"} << 150 << false;
    QTest::newRow("surrogate pairs") << 4u
                                     << QStringList{"a", QString::fromUtf8("\xF0\x9F\x98\x80"),
                                                    QString::fromUtf8("\xF0\x9F\x98\x81"),
                                                    QString::fromUtf8("\xC3\xA9"), "\n"}
                                     << 120 << true;
    QTest::newRow("lines") << 5u
                           << QStringList{"input: speed\n",
                                          "term: low Ramp 1 0\n",
                                          "term: high Ramp 0 1\n",
                                          "\n",
                                          "rule: if speed is low then power is high\n",
                                          "x",
                                          " "}
                           << 1500 << true;
    QTest::newRow("unrelated lines") << 6u
                                     << QStringList{"alpha\n", "beta\n", "gamma delta\n", "\n", "\r\n", "epsilon\n"}
                                     << 500 << false;
}

void DiffTest::randomPairsRebuildBothTexts() {
    QFETCH(quint32, seed);
    QFETCH(QStringList, pieces);
    QFETCH(int, maximumLength);
    QFETCH(bool, related);
    QRandomGenerator random(seed);
    const diff_match_patch dmp;
    // 150 pairs per row, each diffed both by lines and by characters.
    for (int pair = 0; pair < 150; ++pair) {
        const QString text1 = randomText(random, pieces, maximumLength);
        const QString text2 = related ? edited(random, text1, pieces) : randomText(random, pieces, maximumLength);
        for (const bool checklines : {true, false}) {
            const QString where = QStringLiteral("pair %1 (%2): \"%3\" -> \"%4\": ")
                                      .arg(pair)
                                      .arg(checklines ? "lines" : "characters", escaped(text1), escaped(text2));
            Diffs diffs = dmp.diff_main(text1, text2, checklines);
            QString fault = rebuildFault(diffs, text1, text2);
            // The merged form is checked only once both texts rebuild, so a failure reports the
            // more basic fault.
            if (fault.isEmpty() && !(diffs.size() == 1 && diffs.first() == eq(QString()))) fault = mergedFault(diffs);
            QVERIFY2(fault.isEmpty(), qPrintable(where + fault));

            // After the semantic cleanup only the rebuild of both texts is checked.
            dmp.diff_cleanupSemantic(diffs);
            fault = rebuildFault(diffs, text1, text2);
            QVERIFY2(fault.isEmpty(), qPrintable(where + QStringLiteral("after the semantic cleanup: ") + fault));
        }
    }
}

void DiffTest::cleanupsKeepAnyListValid_data() {
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("cleanup");
    // The int picks the cleanup in the switch below: 0 merge, 1 semantic, 2 lossless.
    QTest::newRow("merge") << 11u << 0;
    QTest::newRow("semantic") << 12u << 1;
    QTest::newRow("lossless") << 13u << 2;
}

void DiffTest::cleanupsKeepAnyListValid() {
    QFETCH(quint32, seed);
    QFETCH(int, cleanup);
    // The empty piece creates empty edits, and the emoji piece adds a surrogate pair that can be
    // split.
    const QStringList pieces = {"", "a", "b", "ab", "ba", "aa", " ", "\n", QString::fromUtf8("\xF0\x9F\x98\x80")};
    QRandomGenerator random(seed);
    const diff_match_patch dmp;
    for (int round = 0; round < 2000; ++round) {
        Diffs diffs;
        // Up to eleven records, each with one of the enum's first three operation values and a
        // random piece.
        const int size = int(random.bounded(12));
        for (int i = 0; i < size; ++i) {
            diffs << Diff(ovqt::DiffOperation(random.bounded(3)), pieces.at(int(random.bounded(pieces.size()))));
        }
        // The texts are taken before the cleanup changes the list in place. The cleaned list must
        // rebuild these same texts.
        const QString text1 = oldText(diffs);
        const QString text2 = newText(diffs);
        const QString where = render(diffs) + QStringLiteral(" became ");
        switch (cleanup) {
            case 0:
                dmp.diff_cleanupMerge(diffs);
                break;
            case 1:
                dmp.diff_cleanupSemantic(diffs);
                break;
            default:
                dmp.diff_cleanupSemanticLossless(diffs);
                break;
        }
        QString fault = rebuildFault(diffs, text1, text2);
        // Only the merge cleanup must also leave the list in merged form.
        if (fault.isEmpty() && cleanup == 0) fault = mergedFault(diffs);
        QVERIFY2(fault.isEmpty(), qPrintable(where + fault));
    }
}

OVQT_TEST_MAIN(DiffTest)

#include "DiffTest.moc"
