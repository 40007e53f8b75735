#include "Simulation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QIcon>
#include <QLayout>
#include <QMutexLocker>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStringList>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextStream>

#include <algorithm>
#include <cstdlib>

#include "CallbackFilter.h"
#include "ClientSocket.h"
#include "EngineController.h"
#include "FileDialogs.h"
#include "MessageBox.h"
#include "Operation.h"
#include "Random.h"
#include "ScalarSpinBox.h"
#include "ServerSocket.h"
#include "Settings.h"
#include "SocketTranslator.h"
#include "VariableController.h"
#include "Variables.h"
#include "ov/Operation.h"
#include "ui_Simulation.h"

namespace ovqt {

namespace {

const QColor noHighlight(0, 0, 0, 0);

void fileError(QWidget* parent, const QString& header, const QString& path) {
    MessageBox::error(parent, "File Error", Operation::preformatted(header), path);
}

void connectionError(QWidget* parent, const QString& header) {
    MessageBox::error(parent, "Connection Error", Operation::preformatted(header), QString());
}

// The background of a row since it was last applied, kept as the block's user state: a block format would enter
// the editor's undo history with every frame. A row not applied since it was written has none.
enum RowColour { PlainRow = 1, CommentRow, ErrorRow };

QColor backgroundOf(int state) {
    switch (state) {
        case PlainRow:
            return Qt::white;
        case CommentRow:
            return Operation::greyColor(178);
        case ErrorRow:
            return Operation::redColor();
        default:
            return QColor();
    }
}

// The row across the editor's viewport, the right margin kept clean as the editor keeps it.
QRect rowRect(const QPlainTextEdit* editor, const QTextBlock& block) {
    const QRect line = editor->cursorRect(QTextCursor(block));
    const int margin = static_cast<int>(editor->document()->documentMargin());
    return QRect(0, line.top(), editor->viewport()->width() - margin, line.height());
}

void colourRow(QPlainTextEdit* editor, QTextBlock block, RowColour colour) {
    if (block.userState() == colour) return;
    block.setUserState(colour);
    editor->viewport()->update(rowRect(editor, block));
}

// Paints the rows' backgrounds on the editor's viewport, under the text that the editor paints next.
bool paintRowBackgrounds(QObject* watched, QEvent* event, QWidget* widget) {
    auto* editor = static_cast<QPlainTextEdit*>(widget);
    if (event->type() != QEvent::Paint || watched != editor->viewport()) return false;
    const QRect area = static_cast<QPaintEvent*>(event)->rect();
    QPainter painter(editor->viewport());
    for (QTextBlock block = editor->cursorForPosition(area.topLeft()).block(); block.isValid(); block = block.next()) {
        const QRect row = rowRect(editor, block);
        if (row.top() > area.bottom()) break;
        const QColor background = backgroundOf(block.userState());
        if (background.isValid()) painter.fillRect(row.intersected(area), background);
    }
    return false;
}

QString limitsText(const Simulation::Limits& limits) {
    return QString("The simulation holds at most %1 characters of text, %2 rows and %3 characters in a row.")
        .arg(limits.characters)
        .arg(limits.rows)
        .arg(limits.rowCharacters);
}

// Whether Qt's text document ends a row at the character; "\r\n" ends one row.
bool endsRow(QChar c) {
    switch (c.unicode()) {
        case '\n':
        case '\r':
        case 0x2029:  // paragraph separator
        case 0xfdd0:  // the text document's frame marks
        case 0xfdd1:
            return true;
        default:
            return false;
    }
}

// Reads on from the stream's position to its end, or only as far as shows that the text cannot fit: past the
// most characters, or past a row longer than the row characters. A file may grow by a gigabyte between two reads.
// A read that fails ends it too (the device tells the failure): the stream then stays short of its end for good.
QString readText(QTextStream& stream, qint64 most, int rowCharacters) {
    QString text;
    int rowStart = 0;
    while (!stream.atEnd() && text.size() <= most && text.size() - rowStart <= rowCharacters) {
        const int from = text.size();
        const QString read = stream.read(64 * 1024);
        if (read.isEmpty()) break;
        text += read;
        for (int i = text.size(); i > from; --i) {
            if (endsRow(text.at(i - 1))) {
                rowStart = i;
                break;
            }
        }
    }
    return text;
}

// A pipe or a device never ends, or blocks the opening until a peer writes to it: only regular files are read.
bool isSpecialFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isFile();
}

}  // namespace

Simulation::Simulation(QWidget* parent) : QWidget(parent), _ui(new Ui::Simulation) {
    setWindowFlags(windowFlags() | Qt::Tool);
    Operation::removeContextHelpButton(this);
    // Children of the window, so that they can be told apart by name; they stay on this thread.
    _frameTimer.setParent(this);
    _frameTimer.setObjectName("frameTimer");
    _secondTimer.setParent(this);
    _secondTimer.setObjectName("secondTimer");

    _ui->setupUi(this);
    QStyle* style = this->style();
    _ui->btn_first->setIcon(style->standardIcon(QStyle::SP_MediaSkipBackward));
    _ui->btn_previous->setIcon(style->standardIcon(QStyle::SP_MediaSeekBackward));
    QIcon playPause;
    playPause.addPixmap(style->standardPixmap(QStyle::SP_MediaPlay), QIcon::Normal, QIcon::Off);
    playPause.addPixmap(style->standardPixmap(QStyle::SP_MediaPause), QIcon::Normal, QIcon::On);
    _ui->btn_playPause->setIcon(playPause);
    _ui->btn_playPause->setChecked(false);
    _ui->btn_next->setIcon(style->standardIcon(QStyle::SP_MediaSeekForward));
    _ui->btn_last->setIcon(style->standardIcon(QStyle::SP_MediaSkipForward));

    Settings settings;
    _ui->btn_repeat->setChecked(settings.valueOrStoreDefault("Simulation/control.repeat", true).toBool());
    _ui->btn_shuffle->setChecked(settings.valueOrStoreDefault("Simulation/control.shuffle", false).toBool());
    _ui->sbx_frameRate->setRange(1, 1024);
    _ui->sbx_frameRate->setValue(settings.boundedInt("Simulation/control.frameRate", 24, 1, 1024));
    _ui->sbx_port->setRange(3550, 50000);
    _ui->lbl_position->setFont(Operation::monospaceFont());
    _ui->lbl_frameRate->setFont(Operation::monospaceFont());
    _ui->pteInputs->setFont(Operation::monospaceFont());
    _ui->pteInputs->setLineWrapMode(QPlainTextEdit::NoWrap);
    _ui->pteInputs->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    _ui->lbl_led->setText(QString());
    _ui->btn_send->setVisible(false);

    {
        const QSignalBlocker blocker(_ui->cbx_datasource);
        _ui->cbx_datasource->clear();
        _ui->cbx_datasource->addItems({"editor", "file", "client", "server"});
        _ui->cbx_datasource->setCurrentIndex(-1);
    }

    connect(&_frameTimer, &QTimer::timeout, this, &Simulation::onTimerTimeout);
    connect(&_secondTimer, &QTimer::timeout, this, &Simulation::onEachSecond);
    connect(_ui->btn_first, &QToolButton::clicked, this, &Simulation::onSkipToFirst);
    connect(_ui->btn_previous, &QToolButton::clicked, this, &Simulation::onSkipToPrevious);
    connect(_ui->btn_next, &QToolButton::clicked, this, &Simulation::onSkipToNext);
    connect(_ui->btn_last, &QToolButton::clicked, this, &Simulation::onSkipToLast);
    connect(_ui->btn_playPause, &QToolButton::clicked, this, &Simulation::onPlayPause);
    connect(_ui->btn_repeat, &QToolButton::clicked, this, &Simulation::onRepeat);
    connect(_ui->btn_shuffle, &QToolButton::clicked, this, &Simulation::onShuffle);
    connect(_ui->btn_clear, &QToolButton::clicked, _ui->pteInputs, &QPlainTextEdit::clear);
    // Received rows still waiting would fill the emptied editor again.
    connect(_ui->btn_clear, &QToolButton::clicked, this, &Simulation::dropReceived);
    connect(_ui->sbx_frameRate, QOverload<int>::of(&QSpinBox::valueChanged), this, &Simulation::onChangeFrameRate);
    connect(_ui->pteInputs, &QPlainTextEdit::cursorPositionChanged, this, &Simulation::onCursorChanged);
    QWidget* viewport = _ui->pteInputs->viewport();
    viewport->installEventFilter(new CallbackFilter(viewport, &paintRowBackgrounds, _ui->pteInputs));
    connect(_ui->btn_action, &QToolButton::clicked, this, &Simulation::onClickAction);
    connect(_ui->cbx_datasource, &QComboBox::currentTextChanged, this, &Simulation::onChangeDataSource);
    connect(&_watcher, &QFileSystemWatcher::fileChanged, this, &Simulation::onChangeFile);
    connect(_ui->ckx_watchingFile, &QCheckBox::clicked, this, &Simulation::onCheckWatchingFile);
    connect(_ui->btn_send, &QToolButton::clicked, this, &Simulation::onClickSend);

    const QString source = settings.valueOrStoreDefault("Simulation/dataSource", "editor").toString();
    const int index = _ui->cbx_datasource->findText(source, Qt::MatchExactly | Qt::MatchCaseSensitive);
    _ui->cbx_datasource->setCurrentIndex(std::max(index, 0));

    _frameTimer.setInterval(1000 / _ui->sbx_frameRate->value());
    _secondTimer.setInterval(1000);
}

Simulation::~Simulation() {
    // The form's widgets outlive this part of the window: nothing they emit while going may reach it.
    Operation::disconnectChildren(this);
    // Closing ends the sources and both timers before the form goes.
    stopWatchingFile();
    stopServer();
    stopClient();
    _frameTimer.stop();
    _secondTimer.stop();
}

void Simulation::setEngineController(EngineController* controller) {
    if (_controller) {
        disconnect(_controller, &EngineController::beforeChangeEngine, this, &Simulation::stop);
        disconnect(_controller, &EngineController::beforeChangeEngine, this, &Simulation::dropReceived);
    }
    _controller = controller;
    stopWatchingFile();
    _readPosition = 0;
    _ui->pteInputs->clear();
    dropReceived();
    _frames = 0;
    _framesAtLastSecond = 0;
    if (_controller) {
        connect(_controller, &EngineController::beforeChangeEngine, this, &Simulation::stop);
        // Replacing the engine ends the work on it: received rows still waiting for the editor go with it.
        connect(_controller, &EngineController::beforeChangeEngine, this, &Simulation::dropReceived);
    }
    _secondTimer.start();
}

EngineController* Simulation::engineController() const { return _controller; }

QColor Simulation::rowBackground(int row) const {
    return backgroundOf(_ui->pteInputs->document()->findBlockByNumber(row).userState());
}

void Simulation::setLimits(const Limits& limits) { _limits = limits; }

const Simulation::Limits& Simulation::limits() const { return _limits; }

qint64 Simulation::receivedBacklog() const { return _receivedCost; }

std::vector<VariableController*> Simulation::inputViews() const {
    Variables* panel = _controller ? _controller->inputPanel() : nullptr;
    if (!panel) return {};
    return panel->controllers();
}

void Simulation::onChangeEngine() { stop(); }

void Simulation::onCursorChanged() {
    QPlainTextEdit* editor = _ui->pteInputs;
    const QTextCursor cursor = editor->textCursor();
    const QTextBlock block = cursor.block();
    const QString text = block.text().trimmed();

    RowColour rowColour = PlainRow;
    QColor highlight = noHighlight;
    if (text.startsWith('#')) {
        rowColour = CommentRow;
    } else if (!text.isEmpty()) {
        static const QRegularExpression separators("\\s|,|;");
        const QStringList pieces = text.left(text.indexOf('#')).split(separators, Qt::SkipEmptyParts);
        const std::vector<VariableController*> views = inputViews();
        bool error = false;
        const std::size_t count = std::min(static_cast<std::size_t>(pieces.size()), views.size());
        for (std::size_t k = 0; k < count; ++k) {
            const QString& piece = pieces.at(static_cast<int>(k));
            if (piece == ".") continue;
            VariableController* view = views.at(k);
            bool ok = false;
            const double value = ov::Operation::toScalar(piece.toStdString(), view->valueBox()->value(), &ok);
            if (!ok) {
                error = true;
                continue;
            }
            // One evaluation for the whole row, not one per value.
            const QSignalBlocker blocker(view);
            view->valueBox()->setValue(value);
        }
        if (_controller) _controller->processEngine();
        if (error) {
            rowColour = ErrorRow;
            highlight = Operation::redColor();
        } else {
            highlight = Operation::selectedColor();
        }
    }

    colourRow(editor, block, rowColour);

    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(highlight);
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = editor->textCursor();
    selection.cursor.clearSelection();
    editor->setExtraSelections({selection});

    _ui->lbl_position->setText(QString("%1/%2").arg(cursor.blockNumber() + 1).arg(editor->document()->blockCount()));
    QPalette palette = this->palette();
    if (highlight != noHighlight) palette.setColor(QPalette::Window, highlight);
    _ui->lbl_position->setPalette(palette);
    ++_frames;
}

void Simulation::onTimerTimeout() {
    if (_ui->btn_shuffle->isChecked()) {
        onSkipToRandom();
        return;
    }
    const QTextCursor cursor = _ui->pteInputs->textCursor();
    if (cursor.blockNumber() < _ui->pteInputs->document()->blockCount() - 1) {
        onSkipToNext();
    } else if (_ui->btn_repeat->isChecked()) {
        onSkipToFirst();
    } else if (!sourceCanDeliver()) {
        stop();
    }
}

bool Simulation::sourceCanDeliver() const {
    const QString source = _ui->cbx_datasource->currentText();
    if (source == "file") return !_watcher.files().isEmpty();
    if (source == "server") return isServerListening();
    if (source == "client") return isClientConnected();
    return false;
}

void Simulation::onEachSecond() {
    _ui->lbl_frameRate->setText(QString("%1 fps").arg(_frames - _framesAtLastSecond));
    _framesAtLastSecond = _frames;
    if (_server) _ui->lbl_connections->setText(QString::number(_server->activeConnections()));
}

void Simulation::onChangeDataSource(const QString& source) {
    stopWatchingFile();
    stopServer();
    stopClient();
    stop();
    _ui->btn_action->setIcon(QIcon(":/start.png"));
    _ui->btn_action->setToolTip("start client");
    _ui->lbl_led->setPixmap(QPixmap(":/led-red.png"));
    _ui->lbl_led->setToolTip("disconnected from server");

    const bool socket = source == "server" || source == "client";
    _ui->frm_watchingFile->setVisible(false);
    _ui->frm_datasource->setVisible(socket);
    _ui->frm_serverClient->setVisible(socket);
    _ui->lbl_connections->setVisible(source == "server");
    _ui->lbl_connections->setText("0");
    _ui->led_address->setVisible(source == "client");

    Settings settings;
    if (socket) {
        _ui->btn_action->setIcon(QIcon(":/start.png"));
        _ui->btn_action->setToolTip("start " + source.toLower());
        _ui->sbx_port->setValue(settings.boundedInt("Simulation/" + source.toLower() + ".port", 3550, 3550, 50000));
        if (source == "client") {
            _ui->led_address->setText(
                settings.valueOrStoreDefault("Simulation/" + source.toLower() + ".address", "localhost").toString());
        }
    } else {
        _ui->btn_action->setIcon(QIcon(":/open.png"));
        _ui->btn_action->setToolTip("load simulation data from file...");
    }
    const bool sendKey = QApplication::queryKeyboardModifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    _ui->btn_send->setVisible(sendKey && socket);
    settings.setValue("Simulation/dataSource", source);
}

void Simulation::onClickAction() {
    const QString source = _ui->cbx_datasource->currentText();
    if (source == "editor") {
        loadFile();
    } else if (source == "file") {
        loadWatchedFile();
    } else if (source == "server") {
        if (isServerListening()) {
            stopServer();
        } else {
            startServer();
        }
    } else if (source == "client") {
        if (isClientConnected()) {
            stopClient();
        } else {
            startClient();
        }
    }
}

bool Simulation::loadFile() {
    Settings settings;
    const QString path = FileDialogs::getOpenFileName(
        this, "Open", settings.valueOrStoreDefault("Simulation/recentLocation", ".").toString(),
        "Ovinta Dataset (*.ovd);;Text file (*.txt *.csv *.tsv);;All files (*.*)");
    if (path.isEmpty()) return false;
    settings.setValue("Simulation/recentLocation", QFileInfo(path).absolutePath());

    stopWatchingFile();
    _readPosition = 0;
    _lastFile = path;

    if (isSpecialFile(path)) {
        MessageBox::error(
            this, "File Error", Operation::preformatted("File is not a regular file."),
            path + "\n\nThe simulation reads regular files only, not folders, pipes, sockets or devices.");
        return false;
    }
    QFile file(path);
    QString text;
    bool ok = file.open(QIODevice::ReadOnly | QIODevice::Text);
    // A file larger than the text may be is refused before it is read.
    bool fits = !ok || file.size() <= _limits.characters;
    if (ok && fits) {
        QTextStream stream(&file);
        // The file's last line end ends no row: one character more than the limit may be read.
        text = readText(stream, _limits.characters + 1, _limits.rowCharacters);
        fits = stream.atEnd();
        if (text.endsWith('\n')) text.chop(1);
        Limits::Count count;
        fits = fits && _limits.fittingLength(text, count) == text.size();
        ok = stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
        if (ok && fits) _readPosition = stream.pos();
        file.close();
    }
    if (!ok) {
        fileError(this, "File could not be read.", path);
        return false;
    }
    if (!fits) {
        MessageBox::error(this, "File Error", Operation::preformatted("File exceeds the limits of the simulation."),
                          path + "\n\n" + limitsText(_limits));
        return false;
    }
    dropReceived();
    _ui->pteInputs->setPlainText(text);
    _rowsDropped = false;
    return true;
}

void Simulation::loadWatchedFile() {
    if (!loadFile()) return;
    const bool monitor = Settings().valueOrStoreDefault("Simulation/file.monitor", true).toBool();
    if (monitor) _watcher.addPath(_lastFile);
    showWatchedFileName();
    // Tool tips may be read as rich text: the path is shown as it is, whatever characters it holds.
    _ui->lbl_watchingFile->setToolTip(Operation::preformatted(Operation::escapeHtml(_lastFile)));
    _ui->ckx_watchingFile->setChecked(monitor);
    _ui->frm_watchingFile->setVisible(true);
    _ui->frm_datasource->setVisible(true);
    // The label had no place in the layout while hidden: elide again to the width it has now.
    if (layout()) layout()->activate();
    showWatchedFileName();
}

void Simulation::showWatchedFileName() {
    QLabel* label = _ui->lbl_watchingFile;
    label->setText(label->fontMetrics().elidedText(_lastFile, Qt::ElideMiddle, label->width()));
}

void Simulation::onCheckWatchingFile(bool watching) {
    Settings().setValue("Simulation/file.monitor", watching);
    if (_lastFile.isEmpty()) return;
    if (watching) {
        _watcher.addPath(_lastFile);
    } else {
        _watcher.removePath(_lastFile);
    }
}

void Simulation::onChangeFile(const QString& path) {
    QFile file(path);
    QString text;
    // The length of the text that fits; -1 when nothing is appended.
    int length = -1;
    qint64 position = _readPosition;
    const bool dropping = dropsRows();
    bool dropped = dropping;
    bool ok = !isSpecialFile(path) && file.open(QIODevice::ReadOnly | QIODevice::Text);
    if (ok && !dropping) {
        QTextStream stream(&file);
        // A file that shrank below the read position is read on from its new end.
        ok = stream.seek(std::min(_readPosition, file.size()));
        Limits::Count count = editorCount();
        // Whatever the file grew by, it is read only as far as shows that it does not fit: two line ends more than
        // the room, the one skipped below and the file's last.
        text = readText(stream, std::max<qint64>(_limits.characters - count.characters, 0) + 2, _limits.rowCharacters);
        // A line end added after a last line that had none yields an empty first line: nothing new.
        if (text.startsWith('\n')) text.remove(0, 1);
        if (text.endsWith('\n')) text.chop(1);
        // A change that adds no line appends an empty row, counted like any other.
        length = _limits.fittingLength(text, count);
        dropped = length < text.size() || !stream.atEnd();
        ok = ok && stream.status() == QTextStream::Ok && file.error() == QFileDevice::NoError;
        position = std::min(stream.pos(), file.size());
    }
    // Dropped text is skipped: the file is read on from its end as it is now.
    if (ok && dropped) position = file.size();
    file.close();
    if (!ok) {
        fileError(this, "File could no longer be read.", path);
        return;
    }
    _readPosition = position;
    if (length >= 0) _ui->pteInputs->appendPlainText(text.left(length));
    if (dropped) dropRows();
}

void Simulation::stopWatchingFile() {
    const QStringList files = _watcher.files();
    if (!files.isEmpty()) _watcher.removePaths(files);
}

void Simulation::onSkipToFirst() {
    QTextCursor cursor = _ui->pteInputs->textCursor();
    const int position = cursor.position();
    cursor.movePosition(QTextCursor::Start);
    if (cursor.position() != position) _ui->pteInputs->setTextCursor(cursor);
}

void Simulation::onSkipToLast() {
    QTextCursor cursor = _ui->pteInputs->textCursor();
    const QTextBlock last = _ui->pteInputs->document()->lastBlock();
    if (cursor.blockNumber() == last.blockNumber()) return;
    cursor.setPosition(last.position());
    _ui->pteInputs->setTextCursor(cursor);
}

void Simulation::onSkipToNext() {
    QTextCursor cursor = _ui->pteInputs->textCursor();
    if (cursor.movePosition(QTextCursor::NextBlock)) _ui->pteInputs->setTextCursor(cursor);
}

void Simulation::onSkipToPrevious() {
    QTextCursor cursor = _ui->pteInputs->textCursor();
    if (cursor.movePosition(QTextCursor::PreviousBlock)) _ui->pteInputs->setTextCursor(cursor);
}

void Simulation::onSkipToRandom() {
    QTextCursor cursor = _ui->pteInputs->textCursor();
    const int rows = _ui->pteInputs->document()->blockCount();
    const int row = static_cast<int>(Random::bounded(static_cast<quint32>(rows)));
    const int current = cursor.blockNumber();
    if (row == current) return;
    cursor.movePosition(row > current ? QTextCursor::NextBlock : QTextCursor::PreviousBlock, QTextCursor::MoveAnchor,
                        std::abs(row - current));
    _ui->pteInputs->setTextCursor(cursor);
}

void Simulation::onRepeat() { Settings().setValue("Simulation/control.repeat", _ui->btn_repeat->isChecked()); }

void Simulation::onShuffle() { Settings().setValue("Simulation/control.shuffle", _ui->btn_shuffle->isChecked()); }

void Simulation::start() {
    _frameTimer.start();
    _frames = 0;
    _framesAtLastSecond = 0;
    onCursorChanged();
}

void Simulation::stop() {
    _frameTimer.stop();
    _ui->btn_playPause->setChecked(false);
    _ui->lbl_position->setPalette(palette());
    _ui->lbl_frameRate->setText("0 fps");
}

void Simulation::onPlayPause() {
    if (_ui->btn_playPause->isChecked()) {
        start();
    } else {
        stop();
    }
}

void Simulation::onChangeFrameRate(int frameRate) {
    _frameTimer.setInterval(1000 / frameRate);
    Settings().setValue("Simulation/control.frameRate", _ui->sbx_frameRate->value());
}

void Simulation::closeEvent(QCloseEvent* event) {
    stopWatchingFile();
    stopServer();
    stopClient();
    stop();
    _secondTimer.stop();
    QWidget::closeEvent(event);
}

void Simulation::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (!_lastFile.isEmpty()) showWatchedFileName();
}

void Simulation::startServer() {
    if (isServerListening()) stopServer();
    _server.reset();
    _server.reset(new ServerSocket);
    reportBacklog();
    if (!_server->listen(QHostAddress::Any, static_cast<quint16>(_ui->sbx_port->value()))) {
        MessageBox::error(this, "Server Error", Operation::preformatted("Server could not be started."),
                          _server->errorString());
        return;
    }
    connect(_server.get(), &ServerSocket::receivedInputValues, this, &Simulation::onReceiveMessage);
    Settings().setValue("Simulation/server.port", _ui->sbx_port->value());
    _ui->btn_action->setIcon(QIcon(":/stop.png"));
    _ui->btn_action->setToolTip("stop server");
    _ui->lbl_led->setPixmap(QPixmap(":/led-green.png"));
    _ui->lbl_led->setToolTip("server is up");
    _ui->led_address->setEnabled(false);
    _ui->sbx_port->setEnabled(false);
}

void Simulation::stopServer() {
    if (_server) {
        _server->closeConnections();
        disconnect(_server.get(), &ServerSocket::receivedInputValues, this, &Simulation::onReceiveMessage);
        _server.reset();
    }
    // Whatever the server received and the editor has not yet taken ends with it.
    dropReceived();
    _ui->btn_action->setIcon(QIcon(":/start.png"));
    _ui->btn_action->setToolTip("start server");
    _ui->lbl_led->setPixmap(QPixmap(":/led-red.png"));
    _ui->lbl_led->setToolTip("server is down");
    _ui->led_address->setEnabled(true);
    _ui->sbx_port->setEnabled(true);
}

void Simulation::startClient() {
    if (isClientConnected()) stopClient();
    _client.reset();
    _client.reset(new ClientSocket);
    reportBacklog();
    ClientSocket* client = _client.get();
    connect(client, &ClientSocket::socketConnectionEvent, this, &Simulation::onConnectionEvent);
    connect(client, &ClientSocket::receivedMessage, this, &Simulation::onReceiveMessage);

    // The wait serves queued events: a lost connection, a stop or the window's close may come meanwhile.
    const QPointer<Simulation> window(this);
    _connectingClient = client;
    const bool connected =
        client->connectToServer(_ui->led_address->text(), _ui->sbx_port->value(), new PlainTextTranslator);
    if (!window) {
        client->deleteLater();
        return;
    }
    _connectingClient = nullptr;
    if (_client.get() != client) {
        // Stopped during the wait, which already showed why: the client is ours to delete now that its wait is
        // over.
        client->deleteLater();
        return;
    }
    if (!connected) {
        connectionError(this, "Unable to connect to the given server and port.");
        return;
    }
    Settings settings;
    settings.setValue("Simulation/client.address", _ui->led_address->text());
    settings.setValue("Simulation/client.port", _ui->sbx_port->value());
    _ui->btn_action->setIcon(QIcon(":/stop.png"));
    _ui->btn_action->setToolTip("stop client");
    _ui->lbl_led->setPixmap(QPixmap(":/led-green.png"));
    _ui->lbl_led->setToolTip("connected to server");
    _ui->led_address->setEnabled(false);
    _ui->sbx_port->setEnabled(false);
}

void Simulation::stopClient(Received received) {
    if (_client) {
        disconnect(_client.get(), &ClientSocket::receivedMessage, this, &Simulation::onReceiveMessage);
        disconnect(_client.get(), &ClientSocket::socketConnectionEvent, this, &Simulation::onConnectionEvent);
        _client->stopThread();
        if (_client.get() == _connectingClient) {
            // Its connectToServer is still on the stack: startClient deletes it once the wait is over. A
            // deleteLater here would be carried out by the wait's own event loop.
            _client.release();
            _connectingClient = nullptr;
        } else {
            _client.reset();
        }
    }
    if (received == Received::Drop) dropReceived();
    _ui->btn_action->setIcon(QIcon(":/start.png"));
    _ui->btn_action->setToolTip("start client");
    _ui->lbl_led->setPixmap(QPixmap(":/led-red.png"));
    _ui->lbl_led->setToolTip("disconnected from server");
    _ui->led_address->setEnabled(true);
    _ui->sbx_port->setEnabled(true);
}

bool Simulation::isServerListening() const { return _server && _server->isListening(); }

bool Simulation::isClientConnected() const { return _client && _client->isConnected(); }

void Simulation::onConnectionEvent() {
    if (_ui->cbx_datasource->currentText() != "client" || !_client || _client->isConnected()) return;
    // The peer left: the rows it sent before still come.
    stopClient(Received::Keep);
    connectionError(this, "The simulation is no longer connected to the server.");
}

void Simulation::onReceiveMessage(const QString& message) {
    if (dropsRows()) return;
    // Taken in a later turn, joined with whatever else came meanwhile: a peer's tiny messages cost one append
    // together, not one each.
    _received.push_back(message);
    _receivedCost += detail::MessageInbox::costOf(message);
    reportBacklog();
    if (_appendPosted) return;
    _appendPosted = true;
    QMetaObject::invokeMethod(
        this, [this]() { appendReceived(); }, Qt::QueuedConnection);
}

void Simulation::appendReceived() {
    // Text appended at once: small enough to take a fraction of a slice even on a loaded machine, and large
    // enough that the editor's own cost per append does not count. A longer row is appended whole.
    const int chunkCharacters = 4 * 1024;
    const int appendSlice = 50;
    _appendPosted = false;
    QPlainTextEdit* editor = _ui->pteInputs;
    const int position = editor->textCursor().position();
    QElapsedTimer clock;
    clock.start();
    while (!_received.empty() && clock.elapsed() < appendSlice) {
        if (dropsRows()) {
            _received.clear();
            _receivedCost = 0;
            break;
        }
        const QString rows = takeReceived(chunkCharacters);
        // The one place where received rows are counted against the limits.
        const int length = fittingLength(rows);
        if (length >= 0) {
            // Nothing under the lock may show a box or serve events: the frame of a moved cursor comes after it.
            const QMutexLocker locker(&_mutex);
            const QSignalBlocker blocker(editor);
            editor->appendPlainText(length == rows.size() ? rows : rows.left(length));
        }
        if (length < rows.size()) {
            // Whatever came after a row that did not fit goes with it.
            dropRows();
            _received.clear();
            _receivedCost = 0;
        }
    }
    reportBacklog();
    if (!_received.empty()) {
        _appendPosted = true;
        QMetaObject::invokeMethod(
            this, [this]() { appendReceived(); }, Qt::QueuedConnection);
    }
    if (editor->textCursor().position() != position) onCursorChanged();
}

QString Simulation::takeReceived(int characters) {
    QString rows;
    bool first = true;
    while (!_received.empty() && rows.size() < characters) {
        if (!first) rows += '\n';
        first = false;
        QString& message = _received.front();
        const int room = characters - rows.size();
        const int cut = message.size() > room ? message.lastIndexOf('\n', room) : -1;
        if (cut >= 0) {
            // The rest of a long message comes first next time.
            rows += message.leftRef(cut);
            _receivedCost -= detail::MessageInbox::costOf(message);
            message.remove(0, cut + 1);
            _receivedCost += detail::MessageInbox::costOf(message);
            break;
        }
        rows += message;
        _receivedCost -= detail::MessageInbox::costOf(message);
        _received.pop_front();
    }
    return rows;
}

void Simulation::reportBacklog() {
    if (_server) _server->setReceiverBacklog(_receivedCost);
    if (_client) _client->setReceiverBacklog(_receivedCost);
}

void Simulation::dropReceived() {
    // An append still posted finds nothing to take.
    _received.clear();
    _receivedCost = 0;
    reportBacklog();
}

int Simulation::fittingLength(const QString& rows) const {
    Limits::Count count = editorCount();
    return _limits.fittingLength(rows, count);
}

Simulation::Limits::Count Simulation::editorCount() const {
    const QTextDocument* document = _ui->pteInputs->document();
    Limits::Count count;
    // Rows appended to an empty editor start in its one empty row.
    if (document->isEmpty()) return count;
    count.rows = document->blockCount();
    count.characters = document->characterCount() - 1;
    return count;
}

int Simulation::Limits::fittingLength(QStringView text, Count& count) const {
    int length = -1;
    for (int start = 0;;) {
        int end = start;
        while (end < text.size() && !endsRow(text.at(end))) ++end;
        const qint64 row = end - start;
        // Each row but an empty editor's first comes after a row end.
        const qint64 total = count.characters + (count.rows > 0 ? 1 : 0) + row;
        if (row > rowCharacters || count.rows >= rows || total > characters) return length;
        count.characters = total;
        ++count.rows;
        length = end;
        if (end == text.size()) return length;
        const bool pair = text.at(end) == '\r' && end + 1 < text.size() && text.at(end + 1) == '\n';
        start = end + (pair ? 2 : 1);
    }
}

bool Simulation::dropsRows() {
    if (_rowsDropped && _ui->pteInputs->document()->isEmpty()) _rowsDropped = false;
    return _rowsDropped;
}

void Simulation::dropRows() {
    if (_rowsDropped) return;
    _rowsDropped = true;
    // Said once the slot has returned: no box may serve events while a socket hands on its messages.
    QTimer::singleShot(0, this, [this]() {
        MessageBox::error(this, "Simulation Error",
                          Operation::preformatted("Simulation data reached its limits: further rows are dropped "
                                                  "until the editor is emptied."),
                          limitsText(_limits));
    });
}

void Simulation::onClickSend() {
    const QString source = _ui->cbx_datasource->currentText();
    if (source == "server" && _server) {
        emit _server->sendMessage(_ui->pteInputs->toPlainText());
    } else if (source == "client" && _client) {
        _client->send(_ui->pteInputs->toPlainText());
    } else {
        connectionError(this, "There are no active connections to send simulation data to.");
    }
}

}  // namespace ovqt
