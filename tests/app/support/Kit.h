// The application test kit: a settings folder of the tests' own, answers to modal boxes by title, scripted
// file dialogs, recorded URLs and screenshots.
#pragma once

#include "FileDialogs.h"

#include <QByteArray>
#include <QDialogButtonBox>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

class QAbstractButton;
class QAction;
class QMenu;
class QProgressDialog;
class QWidget;

namespace ovqt {
namespace test {

// The variable that gives a child process the configuration folder its parent prepared (a settings file, a fault of
// it), so that the program's own start meets it.
extern const char* const kGivenConfigFolder;

// Points XDG_CONFIG_HOME and XDG_CONFIG_DIRS at a new temporary folder and selects the offscreen platform, unless
// one is set. In a child of readInFreshProgram, or one given kGivenConfigFolder, XDG_CONFIG_HOME is the folder it
// was given. Call before the application object exists: the settings' location is fixed at first use.
void prepareEnvironment();
// The INI file of the application's settings.
QString settingsPath();
// Removes every key, so a test starts from the defaults; in a child given its configuration folder, nothing: the
// parent's settings are what it is to meet.
void resetSettings();
// The text of the settings file ("" when there is none).
QString settingsText();

// What a file holds is read as a program that never read it would: Qt hands its own process what it keeps in
// memory for a path it has read or written, whatever the file now holds.
// The keys and values that Qt's own INI reader gives for the file, read from a copy under a name new to Qt.
QVariantMap freshlyRead(const QString& path);
// The values of the keys (those present) as a program started anew reads them through ovqt::Settings from a
// settings file of these bytes: a child process of this test program. Fails the running test when the child does.
QVariantMap readInFreshProgram(const QByteArray& settingsBytes, const QStringList& keys);
// In the child of readInFreshProgram: hands the keys' values to it and returns true; false in any other process.
bool answerFreshRead();
// Whether this process is the child that runs one row of its parent test program (runRowInChild).
bool inRowChild();
// Runs the running row again in a child process of this test program, the environment variables added; the row does
// its work there, where inRowChild() holds. Fails the running test with the child's output when the child fails or
// has not ended after twice kFrozenMilliseconds (a row frozen for good: it is ended). Returns why the child skipped
// the row, empty when it ran.
QString runRowInChild(const QMap<QString, QString>& variables = {});
// The report of a row's child that failed, for its parent's failure message: the child's first failure whole (its
// location, then its message) ahead of everything the child said. QtTest cuts a message at about 1,024 characters,
// and a child's warnings come before its failure. The whole output also goes to standard error.
QByteArray rowChildReport(const QByteArray& output);
// The variables of a row's child in which FailingReads works: the probe (a shared library built from
// probes/ReadFailure.cpp) preloaded.
QMap<QString, QString> failingReadsVariables(const QString& probe);
// In such a child, while it lives, reads of the file hand out its first bytes, then fail with EIO, as on a disk
// that fails partway. Reads of every other file go on as ever.
class FailingReads {
public:
    FailingReads(const QString& path, qint64 after);
    ~FailingReads();
    FailingReads(const FailingReads&) = delete;
    FailingReads& operator=(const FailingReads&) = delete;
};

// A value that Qt cannot decode (a list that claims 2^28 entries, which makes Qt throw std::bad_alloc) in each form
// Qt's INI reader takes it: pairs of a tag and the lines that give it to the key.
QList<QPair<QString, QByteArray>> damagedValueForms(const QByteArray& key);
// Writes a picture of the widget to <build>/screenshots/<name>.png and returns its path.
QString saveScreenshot(QWidget* widget, const QString& name);
// A folder of test files under the source tree's tests/fixtures.
QString fixture(const QString& name);

// The file's bytes, empty when it cannot be read.
QByteArray bytesOf(const QString& path);
// Replaces the file's content by the bytes; fails the running test when they are not all written.
void writeBytes(const QString& path, const QByteArray& bytes);
// A dataset too large to read in a moment that costs the disk little: a file of that many bytes whose holes
// read as NUL bytes. With lineBytes 0 it is one line without line feed; else lines of lineBytes bytes, each a
// comment: "#" first and a line feed last.
void writeSparseDataset(const QString& path, qint64 bytes, qint64 lineBytes);
// The peak of this process's resident memory starts anew from what it holds now; false, with the reason,
// where the system cannot tell it (no /proc/self/clear_refs or /proc/self/status).
bool resetPeakMemory(QString* reason);
// How far the resident memory rose above what it held at the last reset, at its peak since, in bytes.
qint64 peakMemoryGrowth();
// The text a tool tip shows: read as rich text when Qt would take it for such, else as it is.
QString shownText(const QString& toolTip);

// The named child; a missing one ends the program, since every later step would test nothing.
template <typename T>
T* child(const QObject& parent, const char* name) {
    T* found = parent.findChild<T*>(name);
    if (found == nullptr) qFatal("no child %s", name);
    return found;
}

// The menu's entry of that text, separators aside; null when there is none.
QAction* menuEntry(const QMenu* menu, const QString& text);
// Chooses the entry with the keyboard, as the menu's own choice; without such an entry, closes the menu and
// fails the running test.
void chooseEntry(QMenu* menu, const QString& text);
// Clicks the button and hands the pop-up menu it opens to the action, which must close it; fails the running
// test when no menu opened.
void withPopupMenu(QAbstractButton* button, const std::function<void(QMenu*)>& action);

// Closes a box as its own Cancel or Escape would: a progress dialog is cancelled, a dialog rejected.
void closeBox(QWidget* box);
// Cancels every progress dialog of the application: the work each shows ends as at its Cancel.
void cancelProgressDialogs();

// Cancels a progress dialog as a user would, from the answer to it: lets the work run until ready holds of the
// dialog, hands the dialog to atCancel, which records what it shows, and clicks its Cancel. A loaded machine may take
// long to get there: the work is cancelled before that only once it has stood still, the dialog's value and label
// unchanged for kFrozenMilliseconds, and the test then fails on what was recorded. Returns at once, so the answer
// checks nothing and the test checks what was recorded once the work has ended. A box that is no progress dialog is
// closed.
void cancelProgress(QWidget* box, const std::function<bool(const QProgressDialog&)>& ready,
                    const std::function<void(QProgressDialog&)>& atCancel);

// Bounds work that the test waits for on its own stack, such as a click that runs an export that the test stops:
// once the work has run as long as a window frozen for good (kFrozenMilliseconds on the clock, which the work up to
// its stop never takes, even on a machine five times slower), stop ends it another way (a Cancel, the program's
// end, a close) and the watchdog has fired; should the work run on for seconds after that, the test program ends
// with the message. A test whose fault would let the work run on so fails with its message instead of hanging.
// Disarm it once the work has returned.
class Watchdog {
public:
    Watchdog(const QString& message, std::function<void()> stop);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    void disarm();
    bool fired() const { return _fired; }
    // What ran past its bound, for the test's check.
    QString message() const;

private:
    struct Hard;
    QString _message;
    bool _fired = false;
    QTimer _timer;
    std::unique_ptr<Hard> _hard;
};

// Answers modal boxes as they open, by their window title or the text of their coloured title bar. A box that
// no answer expects fails the running test and is closed, so no test hangs on it.
//
// A progress dialog is no such box unless an answer names it: on a loaded machine any work may run a second and show
// its progress, so one that no answer names is left to run, recorded apart in passed(), and neither seen(), pending()
// nor unexpected() counts it. A test of progress or Cancel asks for it by its window title ("Exporting", "Loading",
// "Reading Dataset"), which it may take only after it showed. That a progress did not show is no check on such a
// machine: check what the user gets instead. A progress is gone by the time a box tells how its work ended: a box
// of one button that shows while a progress dialog still does fails the running test; a box that offers a choice
// may ask while the work waits for the answer.
class ModalResponder : public QObject {
    Q_OBJECT
public:
    struct Seen {
        QString windowTitle;
        QString title;
        QString header;
        QString body;
    };
    using Action = std::function<void(QWidget* box)>;

    ModalResponder();
    ~ModalResponder() override;

    // Clicks the button; when tick is given, first ticks the check box with that text.
    void answer(const QString& title, QDialogButtonBox::StandardButton button, const QString& tick = QString());
    // Hands the box to the action, which must close it.
    void answer(const QString& title, Action action);
    // Presses Escape on it.
    void escape(const QString& title);
    // The progress dialogs that no answer named, in the order they showed.
    struct Passed {
        Seen seen;  // a progress dialog's label text as the body
        QPointer<QWidget> box;
    };
    const QList<Passed>& passed() const { return _passed; }

    // Whether a box that no answer expects fails the test (the default); it is closed in any case.
    void setFailOnUnexpected(bool fail) { _failOnUnexpected = fail; }

    const QList<Seen>& seen() const { return _seen; }
    // Answers not yet used.
    int pending() const { return _answers.size(); }
    QStringList unexpected() const { return _unexpected; }

private:
    void poll();
    // Fails the running test when the box tells how a work ended while a progress still shows.
    void checkNoProgressBehind(QWidget* box, const Seen& seen);

    struct Answer {
        QString title;
        Action action;
    };
    QTimer _timer;
    QList<Answer> _answers;
    QList<Seen> _seen;
    QStringList _unexpected;
    QList<Passed> _passed;
    bool _failOnUnexpected = true;
    QList<QPointer<QWidget>> _handled;
    // The progress dialogs passed over that still show.
    QList<QPointer<QWidget>> _passing;
};

// Answers the application's file dialogs from a script and records what they were asked.
class ScriptedFileDialogs {
public:
    ScriptedFileDialogs();
    ~ScriptedFileDialogs();
    ScriptedFileDialogs(const ScriptedFileDialogs&) = delete;
    ScriptedFileDialogs& operator=(const ScriptedFileDialogs&) = delete;

    // The next dialog returns this path ("" for a cancelled dialog).
    void push(const QString& answer);
    const QList<FileDialogs::Request>& requests() const { return _requests; }

private:
    QStringList _answers;
    QList<FileDialogs::Request> _requests;
};

// Records the URLs the application opens through the desktop instead of opening them.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    UrlRecorder();
    ~UrlRecorder() override;
    const QList<QUrl>& urls() const { return _urls; }

public slots:
    void openUrl(const QUrl& url);

private:
    QList<QUrl> _urls;
};

}  // namespace test
}  // namespace ovqt
