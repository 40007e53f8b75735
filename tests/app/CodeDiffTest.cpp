// The code-difference view: which text comes out plain, green or red, one paragraph per line, and a picture
// of a code window showing the change of one engine line.
#include "ImEx.h"
#include "Operation.h"

#include "support/TestMain.h"

#include <QFile>
#include <QImage>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

using ovqt::Operation;

namespace {

// These must equal what showCodeDiff paints, because runsOf compares the fill's RGB exactly.
// QColor::rgb() always reports full opacity, so alpha plays no part.
QColor insertionColor() { return QColor(0, 191, 0).lighter(150); }
QColor deletionColor() { return QColor(255, 0, 0).lighter(150); }

// The document as its runs: "[=kept]", "[+inserted]", "[-deleted]" per fragment, "|" between paragraphs.
// A fragment whose colours or title fit none of the three shows as "[?...]".
QString runsOf(const QPlainTextEdit& editor) {
    // Walks every block and every fragment in it, and classifies each fragment by its background,
    // its white foreground and its tool tip.
    QStringList blocks;
    for (QTextBlock block = editor.document()->begin(); block.isValid(); block = block.next()) {
        QString runs;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            // A fragment counts as kept only if it has no background brush, no explicit white
            // foreground and an empty tool tip. A coloured run must match all three of its
            // properties, or it shows as "?".
            const bool background = format.background().style() != Qt::NoBrush;
            const QRgb fill = format.background().color().rgb();
            const bool whiteLetters = format.hasProperty(QTextFormat::ForegroundBrush) &&
                                      format.foreground().color().rgb() == QColor(Qt::white).rgb();
            const QString title = format.toolTip();
            QChar kind = '?';
            if (!background && !whiteLetters && title.isEmpty()) {
                kind = '=';
            } else if (background && fill == insertionColor().rgb() && !whiteLetters && title == "new code") {
                kind = '+';
            } else if (background && fill == deletionColor().rgb() && whiteLetters && title == "deleted code") {
                kind = '-';
            }
            runs += QString("[%1%2]").arg(kind).arg(fragment.text());
        }
        blocks << runs;
    }
    // Example: kept lines "a" and "b" give "[=a]|[=b]". An empty block adds nothing between the
    // bars, so a text ending in a line end gives a trailing "|".
    return blocks.join('|');
}

QString readText(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty string. Text mode turns "\r\n" into "\n".
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
    return QString::fromUtf8(file.readAll());
}

// Returns at the first pixel whose QRgb equals the colour's opaque RGB, and scans the whole image
// only when there is no match.
bool hasColor(const QImage& image, const QColor& color) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == color.rgb()) return true;
        }
    }
    return false;
}

}  // namespace

class CodeDiffTest : public QObject {
    Q_OBJECT

private slots:
    void init() { ovqt::test::resetSettings(); }

    void equalTextsArePlain_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("paragraphs");
        QTest::newRow("one line") << "Engine: heater" << 1;
        // A final line end opens an empty last paragraph, so one line with its end counts as two.
        // The next row has five line ends and therefore six paragraphs.
        QTest::newRow("final line end") << "Engine: heater\n" << 2;
        QTest::newRow("indents and blank lines") << "A:\n  b: 1\n\n\tc: 2\n   \n" << 6;
        // Markup characters must appear literally and not be read as HTML.
        QTest::newRow("markup characters") << "if a < b && c > d then \"x\" is 'y' <br>&amp;" << 1;
        QTest::newRow("engine") << readText(ovqt::test::fixture("heater.ovl")) << 22;
    }
    void equalTextsArePlain() {
        QFETCH(QString, text);
        QFETCH(int, paragraphs);
        QPlainTextEdit editor;
        Operation::showCodeDiff(&editor, text, text);
        QCOMPARE(editor.toPlainText(), text);
        QCOMPARE(editor.document()->blockCount(), paragraphs);
        // Equal texts must produce no inserted, deleted or unclassified run, only kept ones.
        QVERIFY2(!runsOf(editor).contains("[+") && !runsOf(editor).contains("[-") && !runsOf(editor).contains("[?"),
                 qPrintable(runsOf(editor)));
    }

    void emptyTextsLeaveOneEmptyParagraph() {
        QPlainTextEdit editor;
        // Earlier content must be replaced: two empty texts leave a single empty paragraph and no
        // text.
        editor.setPlainText("left over\nfrom before");
        Operation::showCodeDiff(&editor, "", "");
        QCOMPARE(editor.document()->blockCount(), 1);
        QCOMPARE(editor.toPlainText(), QString());
    }

    // Each line of the shown text is one paragraph holding one fragment of the edit's colour; deleted text is
    // written in white.
    void differences_data() {
        QTest::addColumn<QString>("oldText");
        QTest::addColumn<QString>("newText");
        QTest::addColumn<QString>("runs");
        QTest::newRow("all inserted") << ""
                                      << "Engine: e\n  enabled: true\n\nend"
                                      << "[+Engine: e]|[+  enabled: true]||[+end]";
        // The trailing line end leaves an empty third paragraph with no fragment, hence the final
        // "|" with nothing after it.
        QTest::newRow("all deleted") << "a\nb\n"
                                     << ""
                                     << "[-a]|[-b]|";
        QTest::newRow("markup characters inserted") << ""
                                                    << "<b>&amp;</b> \"q\"\n<"
                                                    << "[+<b>&amp;</b> \"q\"]|[+<]";
        // Only the changed word is marked. The rest of the line stays kept in the same paragraph.
        QTest::newRow("changed in the middle") << "rule: if temperature is cold then power is high\n"
                                               << "rule: if temperature is hot then power is high\n"
                                               << "[=rule: if temperature is ][-cold][+hot][= then power is high]|";
        QTest::newRow("changed markup") << "x = a < b\n"
                                        << "x = a > b\n"
                                        << "[=x = a ][-<][+>][= b]|";
        QTest::newRow("inserted line before kept text") << "kept\n"
                                                        << "new\nkept\n"
                                                        << "[+new]|[=kept]|";
        QTest::newRow("deleted line between kept lines") << "one\ntwo\nthree\n"
                                                         << "one\nthree\n"
                                                         << "[=one]|[-two]|[=three]|";
        // The blank turns into a line end. The deleted blank is a fragment, but the inserted line
        // end only splits the paragraph and has no fragment of its own, so no "+" run appears.
        QTest::newRow("inserted line end splits a kept line") << "alpha beta"
                                                              << "alpha\nbeta"
                                                              << "[=alpha][- ]|[=beta]";
    }
    void differences() {
        QFETCH(QString, oldText);
        QFETCH(QString, newText);
        QFETCH(QString, runs);
        QPlainTextEdit editor;
        Operation::showCodeDiff(&editor, oldText, newText);
        QCOMPARE(runsOf(editor), runs);
    }

    // The document is replaced, never appended to, so the same texts always give the same document.
    void repeatedCallsGiveTheSameDocument() {
        // Only "cold" is replaced, so the line count of the fixture stays at the 22 paragraphs
        // that the last check expects.
        const QString oldText = readText(ovqt::test::fixture("heater.ovl"));
        QString newText = oldText;
        newText.replace("cold", "chilly");
        QPlainTextEdit fresh;
        Operation::showCodeDiff(&fresh, oldText, newText);
        QPlainTextEdit reused;
        // A different diff is shown first, and the target diff twice. Matching a fresh editor's
        // HTML shows that neither earlier content nor repetition leaves a trace.
        Operation::showCodeDiff(&reused, newText, "something else entirely");
        Operation::showCodeDiff(&reused, oldText, newText);
        Operation::showCodeDiff(&reused, oldText, newText);
        QCOMPARE(reused.document()->toHtml(), fresh.document()->toHtml());
        QCOMPARE(reused.document()->blockCount(), 22);
    }

    void codeWindowShowsBothColours() {
        const QString reference = readText(ovqt::test::fixture("heater.ovl"));
        QVERIFY(!reference.isEmpty());
        QString working = reference;
        // Changes two numbers on one term line. Traced: "0.000 10.000 20.000" becomes "0.000 5.000
        // 15.000", which splits into kept "0.000 ", -"10" +"5", kept ".000 ", -"20" +"15", kept
        // ".000".
        working.replace("  term: cold Triangle 0.000 10.000 20.000", "  term: cold Triangle 0.000 5.000 15.000");
        QVERIFY(working != reference);

        ovqt::ImEx window(nullptr);
        window.setExport(ovqt::ImEx::Ovl, "");
        window.resize(560, 480);
        Operation::showCodeDiff(window.editor(), reference, working);
        window.show();
        // The window must be exposed before grab() so that the picture holds painted pixels.
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QVERIFY2(
            runsOf(*window.editor()).contains("|[=  term: cold Triangle 0.000 ][-10][+5][=.000 ][-20][+15][=.000]|"),
            qPrintable(runsOf(*window.editor())));
        const QImage picture = window.grab().toImage();
        ovqt::test::saveScreenshot(&window, "CodeDiff");
        // Both edit colours must appear as exact pixels in the grabbed picture.
        QVERIFY(hasColor(picture, insertionColor()));
        QVERIFY(hasColor(picture, deletionColor()));
    }
};

OVQT_TEST_MAIN(CodeDiffTest)
#include "CodeDiffTest.moc"
