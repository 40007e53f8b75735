// The translation of text received by the simulation's sockets into rows of input values.
#include "SocketTranslator.h"

#include "support/TestMain.h"

// Each row gives the text a socket received and the rows PlainTextTranslator must make of it, with
// rows separated by a newline and values by one blank.
class SocketTranslatorTest : public QObject {
    Q_OBJECT
private slots:
    void translate_data() {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("rows");
        QTest::newRow("labelled input values") << "InputValues: 0.5, 1; 0.7 2"
                                               << "0.5 1\n0.7 2";
        QTest::newRow("output values dropped") << "OutputValues: 3\nRuleBlocks: x"
                                               << "";
        QTest::newRow("commas") << "1,2,3"
                                << "1 2 3";
        QTest::newRow("blanks around commas") << "1 , 2 ,3"
                                              << "1 2 3";
        QTest::newRow("CR LF and blank lines") << "1 2\r\n3 4\r\n\n"
                                               << "1 2\n3 4";
        QTest::newRow("empty parts between semicolons") << "1 2;;3 4"
                                                        << "1 2\n3 4";
        // Empty parts between semicolons vanish, as the row above shows, but blank parts stay: " ;
        // " gives two empty rows, so the result is one newline.
        QTest::newRow("blank parts are empty rows") << " ; "
                                                    << "\n";
        QTest::newRow("label alone") << "InputValues:"
                                     << "";
        // The label is taken off only at the very start of the text and only in this spelling; a
        // leading blank or lower case keeps it as text.
        QTest::newRow("label after a blank") << " InputValues: 1"
                                             << "InputValues: 1";
        QTest::newRow("label in other case") << "inputvalues: 1"
                                             << "inputvalues: 1";
        // A comment line is not dropped, and its comma still becomes a blank.
        QTest::newRow("comment") << "# note, 1"
                                 << "# note 1";
        // Only ASCII white space separates, as in the protocol's regular expression; tabs and CR-only ends do.
        QTest::newRow("tabs, CR-only line ends, keep marks") << "1\t.\r2,\u00a03"
                                                             << "1 .\n2 \u00a03";
    }
    void translate() {
        QFETCH(QString, received);
        QFETCH(QString, rows);
        // translate and defaultText are called on a const translator, and every row also expects
        // an empty default text.
        const ovqt::PlainTextTranslator translator;
        QCOMPARE(translator.translate(received), rows);
        QCOMPARE(translator.defaultText(), QString());
    }
};

OVQT_TEST_MAIN(SocketTranslatorTest)
#include "SocketTranslatorTest.moc"
