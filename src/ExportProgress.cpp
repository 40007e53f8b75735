#include "ExportProgress.h"

#include "Application.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressDialog>

#include <climits>
#include <exception>
#include <istream>

namespace ovqt {

namespace {

// Often enough for the dialog to answer at once, rarely enough to cost nothing beside the rows.
constexpr qint64 kUpdateMilliseconds = 50;
// An export that runs longer shows the dialog even below the warning threshold.
constexpr qint64 kShowMilliseconds = 1000;
// The bar's steps when the count does not fit its int range, or the rows are counted in bytes read.
constexpr int kSteps = 1000;

}  // namespace

ExportProgress::ExportProgress(QWidget* parent, const QString& path, qint64 rows, bool showAtOnce,
                               std::function<void()> shown)
    : _dialog(new QProgressDialog(parent)), _file(QFileInfo(path).fileName()), _rows(rows), _shown(std::move(shown)) {
    start(showAtOnce);
}

ExportProgress::ExportProgress(QWidget* parent, IntoText /*text*/, qint64 rows, bool showAtOnce,
                               std::function<void()> shown)
    : _dialog(new QProgressDialog(parent)), _rows(rows), _intoText(true), _shown(std::move(shown)) {
    start(showAtOnce);
}

void ExportProgress::start(bool showAtOnce) {
    _dialog->setWindowTitle("Exporting");
    _dialog->setCancelButtonText("Cancel");
    // Modal, so nothing else in the window can start while the rows are written between events.
    _dialog->setWindowModality(Qt::WindowModal);
    // When to show is decided here; the dialog's own estimate would never show for counts beyond its range.
    _dialog->setMinimumDuration(INT_MAX);
    _dialog->setAutoReset(false);
    _dialog->setAutoClose(false);
    _dialog->setRange(0, _rows >= 0 && _rows <= INT_MAX ? static_cast<int>(_rows) : kSteps);
    _clock.start();
    update();
    if (showAtOnce) {
        _dialog->show();
        update();
    }
}

ExportProgress::~ExportProgress() { delete _dialog; }

void ExportProgress::followInput(std::istream* input, qint64 bytes) {
    _input = input;
    _inputBytes = bytes;
    if (_dialog) _dialog->setRange(0, bytes > 0 ? kSteps : 0);
}

void ExportProgress::describeReading(const QString& title) {
    _reading = true;
    if (_dialog) _dialog->setWindowTitle(title);
    update();
}

void ExportProgress::rowWritten() {
    ++_written;
    takeEvents();
}

void ExportProgress::lineRead() {
    ++_linesRead;
    takeEvents();
}

void ExportProgress::setTitle(const QString& title) {
    if (_dialog) _dialog->setWindowTitle(title);
}

void ExportProgress::showingText(qint64 lines) {
    _showing = true;
    _rows = lines;
    _written = 0;
    // The input the rows came from is read and closed by now.
    _input = nullptr;
    _inputBytes = 0;
    if (_dialog) _dialog->setRange(0, lines >= 0 && lines <= INT_MAX ? static_cast<int>(lines) : kSteps);
    update();
}

void ExportProgress::linesShown(qint64 lines) {
    _written = lines;
    takeEvents();
}

void ExportProgress::takeEvents() {
    if (_clock.elapsed() < _nextUpdate) return;
    update();
    // A dialog gone with its window, or the program ending, ends the export as a cancel would.
    if (!_dialog || _dialog->wasCanceled() || Application::quitting) throw Cancelled();
}

void ExportProgress::close() {
    if (_dialog) _dialog->hide();
    delete _dialog;
}

ExportProgress::Written ExportProgress::writeFile(const QString& path, const std::function<bool(std::ostream&)>& rows,
                                                  const std::function<bool()>& beforeCommit) {
    Written written;
    const auto toStream = [&](std::ostream& stream) {
        try {
            return rows(stream);
        } catch (const Cancelled&) {
            written.cancelled = true;
        } catch (const std::exception& e) {
            written.error = QString::fromStdString(e.what());
        }
        return false;
    };
    written.result = Operation::writeFile(path, toStream, beforeCommit);
    close();
    return written;
}

void ExportProgress::update() {
    if (!_dialog) return;
    _nextUpdate = _clock.elapsed() + kUpdateMilliseconds;
    const QString target = _intoText ? QString("the text") : _file;
    if (_rows >= 0) {
        if (_showing)
            _dialog->setLabelText(QString("Showing the text\n%1 of %2 lines shown").arg(_written).arg(_rows));
        else
            _dialog->setLabelText(QString("Writing %1\n%2 of %3 rows written").arg(target).arg(_written).arg(_rows));
        if (_dialog->maximum() == kSteps && _rows > INT_MAX)
            _dialog->setValue(static_cast<int>(static_cast<double>(_written) / static_cast<double>(_rows) * kSteps));
        else
            _dialog->setValue(static_cast<int>(qMin(_written, _rows)));
    } else {
        if (_reading)
            _dialog->setLabelText(QString("Reading %1\n%2 lines read").arg(_file).arg(_linesRead));
        else
            _dialog->setLabelText(QString("Writing %1\n%2 rows written").arg(target).arg(_written));
        const qint64 at = _input ? static_cast<qint64>(_input->tellg()) : -1;
        if (_inputBytes > 0 && at >= 0)
            _dialog->setValue(static_cast<int>(static_cast<double>(qMin(at, _inputBytes)) / _inputBytes * kSteps));
    }
    // A cancelled dialog has hidden itself and stays hidden until the export has ended.
    if (!_dialog->isVisible() && !_dialog->wasCanceled() && _clock.elapsed() >= kShowMilliseconds) _dialog->show();
    if (_dialog->isVisible()) {
        if (!_visible) {
            _visible = true;
            if (_shown) _shown();
        }
        // The dialog is modal: only its Cancel, and what does not need the user, can act meanwhile.
        QCoreApplication::processEvents();
    } else {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

}  // namespace ovqt
