// The application's shared operations: files, engine refresh, colours and the small text and number helpers.
#include "Operation.h"
#include "Settings.h"

#include "support/LongWork.h"
#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/imex/OvlImporter.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/variable/OutputVariable.h"

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QTemporaryDir>

#include <cmath>
#include <csignal>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

// LineEnds must be registered before it can be a data column in readFile_data and
// readFailingPartwayEnds_data.
Q_DECLARE_METATYPE(ovqt::Operation::LineEnds)

using ovqt::test::bytesOf;
using ovqt::test::writeBytes;

namespace {

// Gives the text of an ov::Exception, or an empty string when none is thrown. Exceptions of other
// types pass through to the caller.
QString messageOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ov::Exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Runs the write in a child process whose files may not grow past 1 KiB, the signal of an excess ignored so
// that the write sees a plain failure; the write returns whether it reported that failure as it should.
void failsUnderFileSizeLimit(const std::function<bool()>& write) {
    // Forking keeps the lowered limit and the ignored signal in the child, so the test process can
    // still write files of any size.
    const pid_t child = fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Without ignoring SIGXFSZ, the child would be killed by the signal at the first write
        // past the limit, and WIFEXITED below would fail rather than the write reporting an error.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered. The hard limit read by getrlimit is kept, so setrlimit
        // needs no privilege.
        limit.rlim_cur = 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        // _exit skips the atexit handlers and static destructors that the child shares with the
        // parent. Exit status 0 means the write reported its failure.
        _exit(write() ? 0 : 1);
    }
    int status = 0;
    // QVERIFY and QCOMPARE inside this helper only return from it, so callers check
    // currentTestFailed afterwards.
    QCOMPARE(waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
}

}  // namespace

// Covers Operation's file reading and writing, engine refresh, colour settings and the small
// helpers. The file tests use temporary folders and, where a failure must be forced, child
// processes.
class OperationTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function, so opacity and colour values stored by one
    // test do not carry into the next.
    void init() { ovqt::test::resetSettings(); }

    void readFile_data() {
        using LineEnds = ovqt::Operation::LineEnds;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("codec");
        QTest::addColumn<LineEnds>("lineEnds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("marked");
        const QByteArray utf8 = "UTF-8";
        const QByteArray latin1 = "ISO-8859-1";
        const QByteArray mark = "\xEF\xBB\xBF";
        // In text mode CR LF becomes LF and the final line end is dropped, so "one\r\ntwo\r\n"
        // reads as "one\ntwo".
        QTest::newRow("CR LF lines") << QByteArray("one\r\ntwo\r\n") << utf8 << LineEnds::Text << "one\ntwo" << false;
        QTest::newRow("inner empty line") << QByteArray("a\n\nb") << utf8 << LineEnds::Text << "a\n\nb" << false;
        QTest::newRow("empty file") << QByteArray() << utf8 << LineEnds::Text << "" << false;
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x80\x94\n") << utf8 << LineEnds::Text
                               << QString::fromUtf8("café —") << false;
        // A CR that is not followed by LF is removed, including the last one, so "a\rb\r\n\r"
        // becomes "ab".
        QTest::newRow("lone CR dropped") << QByteArray("a\rb\r\n\r") << utf8 << LineEnds::Text << "ab" << false;
        QTest::newRow("UTF-8 mark") << mark + "caf\xc3\xa9\n"
                                    << utf8 << LineEnds::Text << QString::fromUtf8("café") << true;
        // With the UTF-16 mark the bytes are still decoded to "ok", yet the mark flag stays false,
        // since it reports only a UTF-8 mark.
        QTest::newRow("UTF-16 mark") << QByteArray("\xFF\xFEo\0k\0\n\0", 8) << utf8 << LineEnds::Text << "ok" << false;
        QTest::newRow("Latin-1") << QByteArray("caf\xe9\n") << latin1 << LineEnds::Text << QString::fromUtf8("café")
                                 << false;
        // A UTF-8 mark overrides the Latin-1 codec asked for; the reverse row shows a UTF-16 mark
        // is not honoured under Latin-1.
        QTest::newRow("Latin-1 but for a UTF-8 mark")
            << mark + "caf\xc3\xa9" << latin1 << LineEnds::Text << QString::fromUtf8("café") << true;
        QTest::newRow("Latin-1 takes no UTF-16 mark")
            << QByteArray("\xFF\xFEok") << latin1 << LineEnds::Text << QString::fromUtf8("ÿþok") << false;
        // As Qt's INI reader ends lines; the last line end alone is dropped.
        QTest::newRow("CR lines kept") << QByteArray("a\rb\r") << latin1 << LineEnds::Kept << "a\rb" << false;
        QTest::newRow("mixed line ends kept")
            << QByteArray("a\r\nb\nc\rd\r\n") << utf8 << LineEnds::Kept << "a\r\nb\nc\rd" << false;
        // In kept mode only the very last line end goes: "a\n\r" ends in CR, so that is dropped
        // and the LF before it stays.
        QTest::newRow("LF then CR kept") << QByteArray("a\n\r") << utf8 << LineEnds::Kept << "a\n" << false;
        QTest::newRow("blank last line kept") << QByteArray("a\r\n\r\n") << utf8 << LineEnds::Kept << "a\r\n" << false;
        QTest::newRow("marked, CR lines kept")
            << mark + "\xc3\xa9\r\xc2\xa0\r" << latin1 << LineEnds::Kept << QString::fromUtf8("é\r\u00a0") << true;
    }
    void readFile() {
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, codec);
        QFETCH(ovqt::Operation::LineEnds, lineEnds);
        QFETCH(QString, text);
        QFETCH(bool, marked);
        QTemporaryDir folder;
        const QString path = folder.filePath("file.txt");
        writeBytes(path, bytes);
        // The flag starts opposite to the expected value, so the comparison proves readFile writes
        // it in both cases.
        bool markRead = !marked;
        QCOMPARE(ovqt::Operation::readFile(path, codec.constData(), &markRead, lineEnds), text);
        QCOMPARE(markRead, marked);
        // The overload with default arguments is checked only on rows that match those defaults,
        // UTF-8 and text mode.
        if (lineEnds == ovqt::Operation::LineEnds::Text && codec == "UTF-8")
            QCOMPARE(ovqt::Operation::readFile(path), text);
    }

    // A disk that fails partway through the file (reads past a point fail for good): the read ends, with the
    // message of any file that cannot be read. Reading on until the file's end would never end.
    void readFailingPartwayEnds_data() {
        using LineEnds = ovqt::Operation::LineEnds;
        QTest::addColumn<LineEnds>("lineEnds");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("after");
        for (const LineEnds lineEnds : {LineEnds::Text, LineEnds::Kept}) {
            const char* mode = lineEnds == LineEnds::Text ? "text" : "line ends kept";
            // The rows cover failing at the first read, failing within the first kilobyte, and
            // failing after 200000 bytes of a 300000-byte file.
            QTest::addRow("%s, at once", mode) << lineEnds << 1000 << 0;
            QTest::addRow("%s, past 400 bytes", mode) << lineEnds << 1000 << 400;
            QTest::addRow("%s, past the first reads", mode) << lineEnds << 300000 << 200000;
        }
    }
    void readFailingPartwayEnds() {
        QFETCH(ovqt::Operation::LineEnds, lineEnds);
        QFETCH(int, size);
        QFETCH(int, after);
        // Each row runs again in a child process set up for failing reads. The parent only relays
        // a skip reason, and the child's branch below does the work.
        if (!ovqt::test::inRowChild()) {
            const QString skipped = ovqt::test::runRowInChild(ovqt::test::failingReadsVariables(OVQT_READ_FAILURE));
            if (!skipped.isEmpty()) QSKIP(qPrintable(skipped));
            return;
        }
        QTemporaryDir folder;
        const QString path = folder.filePath("file.txt");
        QByteArray text;
        while (text.size() < size) text += "a line of the text\n";
        writeBytes(path, text);
        QString message;
        const ovqt::test::ThreadTime started = ovqt::test::ThreadTime::now();
        {
            // Reads fail only while this object lives, so the scope ends before the recovery read
            // below.
            const ovqt::test::FailingReads failing(path, after);
            message = messageOf([&] { ovqt::Operation::readFile(path, "UTF-8", nullptr, lineEnds); });
        }
        // The failing read must end within a bound of 1000, scaled by the sanitizer slowdown;
        // beyondBound returns a message only when the time exceeds it.
        const QString late = ovqt::test::beyondBound(ovqt::test::ThreadTime::now() - started,
                                                     1000 * ovqt::test::sanitizerSlowdown(), "the failing read");
        QVERIFY2(late.isEmpty(), qPrintable(late));
        QVERIFY2(message.startsWith("File could not be read.\n{at src/Operation::ovqt::Operation::readFile()"),
                 qPrintable(message));
        // The same file read whole once the disk has recovered.
        QCOMPARE(ovqt::Operation::readFile(path, "UTF-8", nullptr, lineEnds).size(), text.size() - 1);
    }

    void readFileErrors() {
        QTemporaryDir folder;
        // A missing file and the folder itself must both fail with the same message.
        for (const QString& path : {folder.filePath("missing.txt"), folder.path()}) {
            const QString message = messageOf([&] { ovqt::Operation::readFile(path); });
            QVERIFY2(message.startsWith("File could not be read.\n{at src/Operation::ovqt::Operation::readFile()"),
                     qPrintable(message));
        }
    }

    void writeFileReplacesAndReadsBack() {
        QTemporaryDir folder;
        const QString path = folder.filePath("engine.ovl");
        // The old file of 5000 bytes is longer than the new text, so the exact read-back proves
        // the file was truncated and not overwritten in place.
        writeBytes(path, QByteArray(5000, 'x'));
        const QString text = QString::fromUtf8("Engine: caf\xc3\xa9\n\nline");
        ovqt::Operation::writeFile(path, text);
        QCOMPARE(ovqt::Operation::readFile(path), text);
        // Only the target is left in the folder, so any intermediate file used for the write has
        // been removed.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"engine.ovl"});
    }

    void writeFileIntoMissingFolder() {
        QTemporaryDir folder;
        const QString path = folder.filePath("missing/engine.ovl");
        const QString message = messageOf([&] { ovqt::Operation::writeFile(path, "text"); });
        QVERIFY2(message.startsWith("File could not be written.\n{at src/Operation::ovqt::Operation::writeFile()"),
                 qPrintable(message));
        // A write that fails must not create the target.
        QVERIFY(!QFile::exists(path));
    }

    // An empty path names no file, which the streamed write tells from a file that failed after it was opened.
    void writeFileWithoutPath() {
        const QString message = messageOf([] { ovqt::Operation::writeFile(QString(), "text"); });
        QVERIFY2(message.startsWith("File could not be written."), qPrintable(message));
        bool called = false;
        // The streamed overload reports NotCreated and never calls the writer when there is no
        // path.
        const auto result = ovqt::Operation::writeFile(QString(), [&called](std::ostream&) { return called = true; });
        QCOMPARE(result, ovqt::Operation::WriteResult::NotCreated);
        QVERIFY(!called);
    }

    // A write cut short by the file-size limit must leave the old file whole and no temporary file behind.
    void failedWriteKeepsTheOldFile() {
        QTemporaryDir folder;
        const QString path = folder.filePath("engine.ovl");
        const QByteArray old("the user's only copy\n");
        writeBytes(path, old);
        failsUnderFileSizeLimit([&] {
            // 100000 characters is far past the 1024-byte limit set in the child.
            return messageOf([&] { ovqt::Operation::writeFile(path, QString(100000, 'y')); })
                .startsWith("File could not be written.");
        });
        // A failure inside the helper only returned from it, so the checks on the file are skipped
        // here.
        if (QTest::currentTestFailed()) return;
        QCOMPARE(bytesOf(path), old);
        // Hidden files are listed too, so a dot-named leftover file would also be caught.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"engine.ovl"});
    }

    // A device is written in place: a full one fails, and stays a device.
    void deviceIsWrittenInPlace() {
        // mknod for a character device needs root, so other users skip this test.
        if (geteuid() != 0) QSKIP("making a device node needs root");
        QTemporaryDir folder;
        const QString path = folder.filePath("full");
        QCOMPARE(mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 7)), 0);
        const QString message = messageOf([&] { ovqt::Operation::writeFile(path, "text"); });
        QVERIFY2(message.startsWith("File could not be written."), qPrintable(message));
        struct stat info {};
        QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
        // The path must still be a character device after the failed write, so the write did not
        // replace the node with a regular file.
        QVERIFY(S_ISCHR(info.st_mode));
    }

    // The streamed write: what reaches the target, and what an existing target keeps when anything fails.
    void writeFileStreamed_data() {
        QTest::addColumn<QString>("target");  // a name in a temporary folder, or an absolute path
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("writer");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("replaced");
        using Result = ovqt::Operation::WriteResult;
        // Every row writes the same 20000 rows; only the target and the writer's behaviour change.
        QTest::newRow("new file") << "data.ovd" << false << "rows" << int(Result::Saved) << true;
        QTest::newRow("existing file") << "data.ovd" << true << "rows" << int(Result::Saved) << true;
        QTest::newRow("full device") << "/dev/full" << false << "rows" << int(Result::NotSaved) << false;
        QTest::newRow("missing folder") << "missing/data.ovd" << false << "rows" << int(Result::NotCreated) << false;
        QTest::newRow("writer gives up") << "data.ovd" << true << "gives up" << int(Result::NotSaved) << false;
        QTest::newRow("writer throws") << "data.ovd" << true << "throws" << -1 << false;
    }
    void writeFileStreamed() {
        QFETCH(QString, target);
        QFETCH(bool, existing);
        QFETCH(QString, writer);
        QFETCH(int, result);
        QFETCH(bool, replaced);
        // An absolute target is used only where that device exists on this machine.
        if (target.startsWith('/') && !QFile::exists(target)) QSKIP("no such device here");
        QTemporaryDir folder;
        const QString path = target.startsWith('/') ? target : folder.filePath(target);
        const QByteArray old("the user's only copy\n");
        if (existing) writeBytes(path, old);

        // Far more than the stream's buffer, so the device is written before the end.
        QByteArray expected;
        // Builds the bytes a complete write must produce, one line per row, matching the writer
        // below.
        for (int row = 0; row < 20000; ++row) expected += QByteArray::number(row) + " 0.500 nan\n";
        int given = -1;
        try {
            given = int(ovqt::Operation::writeFile(path, [&](std::ostream& stream) {
                for (int row = 0; row < 20000; ++row) {
                    // Stopping halfway leaves 10000 rows already written to the stream, so a
                    // target that kept them would fail the comparison.
                    if (row == 10000 && writer == "gives up") return false;
                    if (row == 10000 && writer == "throws") throw std::runtime_error("row failed");
                    stream << row << " 0.500 nan\n";
                }
                return true;
            }));
        } catch (const std::runtime_error&) {
            // A throwing writer leaves given at -1, the value its row expects, which shows the
            // exception passes through writeFile.
            given = -1;
        }
        QCOMPARE(given, result);
        // For a device only the node type is checked, since its contents cannot be read back.
        if (target.startsWith('/')) {
            struct stat info {};
            QCOMPARE(stat(QFile::encodeName(path).constData(), &info), 0);
            QVERIFY(S_ISCHR(info.st_mode));
            return;
        }
        // A new file that was not replaced is expected to read as empty bytes.
        QCOMPARE(bytesOf(path), replaced ? expected : (existing ? old : QByteArray()));
        QCOMPARE(QFile::exists(path), existing || replaced);
        const QStringList left = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        // Failed writes leave only the original file, or no file at all when there was none, with
        // no hidden leftovers.
        QCOMPARE(left, existing || replaced ? QStringList{"data.ovd"} : QStringList());
    }

    // A streamed write cut short by the file-size limit fails and leaves the old file whole.
    void writeFileStreamedKeepsTheOldFile() {
        QTemporaryDir folder;
        const QString path = folder.filePath("data.ovd");
        const QByteArray old("the user's only copy\n");
        writeBytes(path, old);
        failsUnderFileSizeLimit([&] {
            return ovqt::Operation::writeFile(path, [](std::ostream& stream) {
                       // 100000 rows far exceed the 1024-byte limit, so the stream fails before
                       // the writer returns true.
                       for (int row = 0; row < 100000; ++row) stream << row << '\n';
                       return true;
                   }) == ovqt::Operation::WriteResult::NotSaved;
        });
        if (QTest::currentTestFailed()) return;
        QCOMPARE(bytesOf(path), old);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"data.ovd"});
    }

    void combinations_data() {
        QTest::addColumn<qint64>("values");
        QTest::addColumn<int>("variables");
        QTest::addColumn<qint64>("count");
        // The result is values raised to the number of variables, saturating at the largest
        // qint64. Zero variables give 1, and zero values give 0.
        QTest::newRow("no variables") << qint64(10) << 0 << qint64(1);
        QTest::newRow("square") << qint64(10) << 2 << qint64(100);
        QTest::newRow("past 32 bits") << qint64(1000) << 4 << qint64(1000000000000);
        // 2^62 still fits, but 2^63 exceeds the largest qint64 (2^63 − 1), so the next row
        // saturates.
        QTest::newRow("largest exact") << qint64(2) << 62 << (qint64(1) << 62);
        QTest::newRow("saturates") << qint64(2) << 63 << std::numeric_limits<qint64>::max();
        QTest::newRow("saturates far") << qint64(999999999) << 1000 << std::numeric_limits<qint64>::max();
        QTest::newRow("no values") << qint64(0) << 3 << qint64(0);
    }
    void combinations() {
        QFETCH(qint64, values);
        QFETCH(int, variables);
        QFETCH(qint64, count);
        QCOMPARE(ovqt::Operation::combinations(values, variables), count);
    }

    // A text longer than a QString holds is refused before its conversion, which would cut it without a word: its
    // size, past the int range, wraps around (4.35 GB came out as 55,032,704 characters).
    void checkShowable_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("empty") << qint64(0) << true;
        QTest::newRow("a million lines") << qint64(30000000) << true;
        // The limit lies between 1073741806 and 1073741807 bytes; one byte more is refused.
        QTest::newRow("longest a QString holds") << qint64(1073741806) << true;
        QTest::newRow("one byte more") << qint64(1073741807) << false;
        QTest::newRow("past the int range") << qint64(2147483648) << false;
        QTest::newRow("4.35 GB, cut to 55,032,704") << qint64(4350000000) << false;
        QTest::newRow("2^32, cut to nothing") << (qint64(1) << 32) << false;
    }
    void checkShowable() {
        QFETCH(qint64, bytes);
        QFETCH(bool, shown);
        QString refusal;
        try {
            ovqt::Operation::checkShowable(bytes);
        } catch (const std::length_error& e) {
            refusal = QString::fromUtf8(e.what());
        }
        QCOMPARE(refusal.isEmpty(), shown);
        if (!shown) {
            // The refusal names the byte count, e.g. 2147483648, as given.
            QCOMPARE(refusal, QString("The text of %1 bytes is too large to show here; export it to a file instead.")
                                  .arg(bytes));
        }
        // Non-ASCII UTF-8 bytes must come back as the same characters once converted for showing.
        if (bytes == 0) QCOMPARE(ovqt::Operation::showableText("x \xce\xbc"), QString::fromUtf8("x \xce\xbc"));
    }

    void refreshEngineSkipsBadRuleBlocks() {
        // The bad block's rule names the term "nothing", which the input variable lacks, so that
        // rule cannot load.
        const std::string text =
            "Engine: e\n"
            "InputVariable: in\n  range: 0 1\n  term: low Triangle 0 0 1\n"
            "OutputVariable: out\n  range: 0 1\n  defuzzifier: Centroid 100\n  default: nan\n"
            "  term: low Triangle 0 0 1\n"
            "RuleBlock: bad\n  conjunction: Minimum\n  implication: Minimum\n  activation: General\n"
            "  rule: if in is nothing then out is low\n"
            "RuleBlock: good\n  implication: Minimum\n  activation: General\n"
            "  rule: if in is low then out is low\n";
        std::unique_ptr<ov::Engine> engine(ov::OvlImporter("\n").fromString(text));
        // A value of 0.5 set before the refresh must be replaced by the NaN default.
        engine->getOutputVariable(0)->setValue(0.5);
        // Unloading the good rule shows that the refresh loads it again even after the bad block
        // failed.
        engine->getRuleBlock(1)->getRule(0)->unload();
        ovqt::Operation::refreshEngine(engine.get());
        QVERIFY(std::isnan(engine->getOutputVariable(0)->getValue()));
        QVERIFY(!engine->getRuleBlock(0)->getRule(0)->isLoaded());
        QVERIFY(engine->getRuleBlock(1)->getRule(0)->isLoaded());
    }

    void opacity_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("alpha");
        // A missing or non-numeric value gives 200, and numbers outside 0 to 255 are clamped, e.g.
        // 300 gives 255 and -5 gives 0.
        QTest::newRow("missing") << QVariant() << 200;
        QTest::newRow("above") << QVariant(300) << 255;
        QTest::newRow("below") << QVariant(-5) << 0;
        QTest::newRow("no number") << QVariant("abc") << 200;
    }
    void opacity() {
        QFETCH(QVariant, stored);
        QFETCH(int, alpha);
        if (stored.isValid()) ovqt::Settings().setValue("GraphicVariable/opacity", stored);
        QCOMPARE(ovqt::Operation::opacity(), alpha);
        // The setter clamps too, so 999 is stored as 255.
        ovqt::Operation::setOpacity(999);
        QCOMPARE(ovqt::Settings().value("GraphicVariable/opacity").toInt(), 255);
    }

    void termColorsKeepTheirAlphaUntilSetAgain() {
        ovqt::Operation::setOpacity(200);
        // The colour is returned with the current opacity of 200 in place of its own alpha, and is
        // stored without alpha as "#0a141e".
        ovqt::Operation::setMaximumColor(QColor(10, 20, 30, 10));
        QCOMPARE(ovqt::Operation::maximumColor(), QColor(10, 20, 30, 200));
        QCOMPARE(ovqt::Settings().value("GraphicVariable/maximumColor").toString(), QString("#0a141e"));

        ovqt::Operation::setOpacity(50);
        // A later opacity does not change the stored maximum colour, which keeps 200, while red
        // and green take the new 50.
        QCOMPARE(ovqt::Operation::maximumColor().alpha(), 200);
        QCOMPARE(ovqt::Operation::redColor(), QColor(255, 0, 0, 50));
        QCOMPARE(ovqt::Operation::greenColor(), QColor(0, 191, 0, 50));
        // greyColor takes its alpha as an argument and ignores the opacity.
        QCOMPARE(ovqt::Operation::greyColor(7), QColor(128, 128, 128, 7));
        ovqt::Operation::setMaximumColor(QColor(255, 0, 0));
        // Setting the colour again takes the current opacity of 50.
        QCOMPARE(ovqt::Operation::maximumColor(), QColor(255, 0, 0, 50));
    }

    void colourArithmetic() {
        const QColor from(0, 100, 255, 0);
        const QColor to(255, 0, 0, 255);
        QCOMPARE(ovqt::Operation::interpolateColor(0, from, to), from);
        QCOMPARE(ovqt::Operation::interpolateColor(255, from, to), to);
        // Truncated toward zero: 100 - 100/255*128 = 49.8 gives 49.
        QCOMPARE(ovqt::Operation::interpolateColor(128, from, to), QColor(128, 49, 127, 128));
        const QColor half = ovqt::Operation::interpolateColorF(0.5, from, to);
        QVERIFY(qAbs(half.redF() - 0.5) < 1e-3 && qAbs(half.blueF() - 0.5) < 1e-3);
        // Each colour channel becomes 255 minus itself (0 to 255, 100 to 155, 255 to 0), and alpha
        // 42 is kept.
        QCOMPARE(ovqt::Operation::invertColor(QColor(0, 100, 255, 42)), QColor(255, 155, 0, 42));
    }

    void parseKeyValues_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("skipEmpty");
        QTest::addColumn<QStringList>("pairs");
        // Only the first separator splits the line, and both sides are trimmed, so the value keeps
        // ":80".
        QTest::newRow("value holds the separator") << " url : http://a:80 \n" << false
                                                   << QStringList{"url", "http://a:80"};
        QTest::newRow("no separator") << "  alone  " << false << QStringList{"alone", ""};
        QTest::newRow("later wins") << "a: 1\na: 2" << false << QStringList{"a", "2"};
        // The pairs come back in key order, so the empty key from the empty line comes before "b".
        QTest::newRow("empty line kept") << "\nb: 1" << false << QStringList{"", "", "b", "1"};
        // With SkipEmptyParts the empty part between the two separators is dropped, and so is the
        // empty line.
        QTest::newRow("double separator skipped") << "a::1\n\n" << true << QStringList{"a", "1"};
    }
    void parseKeyValues() {
        QFETCH(QString, text);
        QFETCH(bool, skipEmpty);
        QFETCH(QStringList, pairs);
        const auto map =
            ovqt::Operation::parseKeyValues(text, ":", skipEmpty ? Qt::SkipEmptyParts : Qt::KeepEmptyParts);
        QStringList flat;
        for (auto it = map.cbegin(); it != map.cend(); ++it) flat << it.key() << it.value();
        QCOMPARE(flat, pairs);
    }

    void statistics() {
        // The mean of no values is NaN and not a division error.
        QVERIFY(std::isnan(ovqt::Operation::mean({})));
        QCOMPARE(ovqt::Operation::mean({1.0, 3.0}), 2.0);
        // One value yields 0 rather than NaN.
        QCOMPARE(ovqt::Operation::standardDeviation({4.0}, 4.0), 0.0);
        // Deviations of ±1 give a sum of squares of 2, and the expected √2 means dividing by n − 1
        // = 1.
        QCOMPARE(ovqt::Operation::standardDeviation({1.0, 3.0}, 2.0), std::sqrt(2.0));
    }

    void decimalStep_data() {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("step");
        QTest::newRow("3") << 3 << 0.001;
        QTest::newRow("0") << 0 << 1.0;
        // The step is 10 to the power of minus the decimals, so -2 gives 100.
        QTest::newRow("-2") << -2 << 100.0;
        QTest::newRow("308") << 308 << 1e-308;
        // Past the largest power of ten a double holds, the step is a subnormal, still above zero.
        QTest::newRow("309") << 309 << 1e-309;
        QTest::newRow("323") << 323 << 1e-323;
    }
    void decimalStep() {
        QFETCH(int, decimals);
        QFETCH(double, step);
        const int saved = ov::decimals();
        ov::setDecimals(decimals);
        const double result = ovqt::Operation::decimalStep();
        // The global decimals are restored before the comparison, because a failing QCOMPARE
        // returns at once and would leave the changed value for later tests.
        ov::setDecimals(saved);
        QCOMPARE(result, step);
    }

    void mainWindowOf() {
        // With no widget, a non-null fallback that is not a main window is returned; it is used
        // below as the expected result whenever no main window is found.
        QWidget* desktop = ovqt::Operation::mainWindowOf(nullptr);
        QVERIFY(desktop && !qobject_cast<QMainWindow*>(desktop));
        QMainWindow window;
        auto* inner = new QWidget(new QWidget(&window));
        // The search climbs two parent levels to reach the main window.
        QCOMPARE(ovqt::Operation::mainWindowOf(inner), static_cast<QWidget*>(&window));
        // With 29 as the second argument, the same widget gets the fallback instead of its main
        // window.
        QCOMPARE(ovqt::Operation::mainWindowOf(inner, 29), desktop);
        QWidget orphan;
        // A widget with no main window among its parents also gets the fallback.
        QCOMPARE(ovqt::Operation::mainWindowOf(&orphan), desktop);
    }

    void textHelpers() {
        // The text is wrapped in a paragraph with white-space:pre, so its newline and leading
        // space survive rich-text display.
        QCOMPARE(ovqt::Operation::preformatted("a\n b"), QString("<p style='white-space:pre;'>a\n b</p>"));
        QCOMPARE(ovqt::Operation::escapeHtml("<a href=\"x\">&</a>"),
                 QString("&lt;a href=&quot;x&quot;&gt;&amp;&lt;/a&gt;"));
        QCOMPARE(ovqt::Operation::fromWideString(L"a\u2014b"), QString::fromUtf8("a\xe2\x80\x94" "b"));
        QVERIFY(ovqt::Operation::monospaceFont().styleHint() == QFont::TypeWriter);
        QCOMPARE(ovqt::Operation::monospaceFont().pointSize(), 10);
    }
};

OVQT_TEST_MAIN(OperationTest)
#include "OperationTest.moc"
