// The simulation window: drives the working engine from rows of input values, one row per line of its editor,
// applied whenever the editor's cursor moves, by hand or by a frame timer that plays the rows like an animation.
// The rows are typed, loaded from a file, appended from a watched file or received by a TCP server or client.
#pragma once

#include <QColor>
#include <QFileSystemWatcher>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

class QCloseEvent;
class QResizeEvent;

namespace Ui {
class Simulation;
}

namespace ovqt {

class ClientSocket;
class EngineController;
class ServerSocket;
class VariableController;

class Simulation : public QWidget {
    Q_OBJECT
public:
    explicit Simulation(QWidget* parent = nullptr);
    ~Simulation() override;

    // Binds the window to the controller (not owned), whose input views take the rows and whose engine is
    // evaluated after each one; clears the editor and forgets the watched file. Replacing the controller's engine
    // stops playing.
    void setEngineController(EngineController* controller);
    EngineController* engineController() const;
    // The background that the row (from 0) was given when last applied: white, the comment grey or the error
    // colour; invalid for a row not applied since it was written. Display only: it is no part of the text.
    QColor rowBackground(int row) const;

    // The most that a file or a peer may put into the editor, so that neither exhausts memory nor holds the window
    // up for long; typing is not limited. A file beyond any limit is refused whole. Rows appended from the watched
    // file or the peers beyond them are dropped, and so is everything after them until the editor is emptied.
    struct Limits {
        // The whole text, line ends included; a file's size in bytes.
        qint64 characters = 64 * 1024 * 1024;
        qint64 rows = 1024 * 1024;
        // One row: as long as the largest message a peer hands on at once.
        int rowCharacters = 64 * 1024;

        // The editor's text as the limits count it: its rows, and its characters with one row end between rows.
        struct Count {
            qint64 rows = 0;
            qint64 characters = 0;
        };
        // Counts the rows that the text makes when it is appended to the editor as a new paragraph (or replaces an
        // empty editor), row by row into the count, up to the first that does not fit within the limits. Rows end
        // where the editor's text document ends them: at '\n', '\r', "\r\n", U+2029, U+FDD0 and U+FDD1; the end
        // of the text ends the last. The result is the length of the text that the rows which fit take, without the
        // row end after the last of them: the text's length when all of it fits, -1 when not even its first row
        // does. Every source of rows counts with it, so that no source can give the editor more rows than it counts.
        int fittingLength(QStringView text, Count& count) const;
    };
    // Tests lower the limits to reach them quickly.
    void setLimits(const Limits& limits);
    const Limits& limits() const;
    // What the received text not yet in the editor costs, as the sockets count it: 0 when none waits.
    qint64 receivedBacklog() const;

public slots:
    void onChangeEngine();
    // Applies the row under the editor's cursor: sets the input values, evaluates once and colours the row.
    void onCursorChanged();
    void onTimerTimeout();
    void onEachSecond();
    void onChangeDataSource(const QString& source);
    void onClickAction();
    void onCheckWatchingFile(bool watching);
    // Appends the lines added to the watched file since the last read.
    void onChangeFile(const QString& path);
    void onConnectionEvent();
    // Takes a received message in: its rows reach the editor in a later turn, joined with the others waiting.
    void onReceiveMessage(const QString& message);
    void onClickSend();
    void onSkipToFirst();
    void onSkipToLast();
    void onSkipToNext();
    void onSkipToPrevious();
    void onSkipToRandom();
    void onRepeat();
    void onShuffle();
    void start();
    void stop();
    void onPlayPause();
    void onChangeFrameRate(int frameRate);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Loads the chosen file into the editor; false when nothing was chosen or the file could not be read.
    bool loadFile();
    void loadWatchedFile();
    void stopWatchingFile();
    void showWatchedFileName();
    // The views of the controller's input panel, in panel order; none without a controller or panel.
    std::vector<VariableController*> inputViews() const;
    // Whether the chosen source may still append rows, so that playing waits on the last row.
    bool sourceCanDeliver() const;

    // The TCP server and client of the "server" and "client" sources. A client is never deleted while it waits
    // for its connection: a stop during the wait leaves its deletion to startClient.
    void startServer();
    void stopServer();
    void startClient();
    // A connection lost by the peer keeps the rows already taken from it: they still reach the editor.
    enum class Received { Drop, Keep };
    void stopClient(Received received = Received::Drop);
    bool isServerListening() const;
    bool isClientConnected() const;

    // The length of the leading whole rows of the text that the editor can still take within the limits: the
    // text's length when all of it fits, -1 when not even its first row does.
    int fittingLength(const QString& rows) const;
    // The editor's text as the limits count it.
    Limits::Count editorCount() const;
    // Appends the received messages waiting, joined, for about 50 ms, and leaves the rest to a later turn of the
    // event loop; applies the row under the cursor once if the cursor went along.
    void appendReceived();
    // The first of the received messages waiting, joined by line ends into rows of about the given number of
    // characters at most; a message is cut only at a line end, so the rows are the same as if appended one by one.
    QString takeReceived(int characters);
    // Tells the sockets how much received text waits here, so that they stop reading while it is too much.
    void reportBacklog();
    // Forgets the received text not yet in the editor, once the work it was for has ended, and tells the sockets.
    void dropReceived();
    // Drops appended rows from now on and says so once.
    void dropRows();
    // Whether appended rows are dropped; emptying the editor lets them in again.
    bool dropsRows();

    QPointer<EngineController> _controller;
    QTimer _frameTimer;
    QTimer _secondTimer;
    int _frames = 0;
    int _framesAtLastSecond = 0;
    QFileSystemWatcher _watcher;
    qint64 _readPosition = 0;
    QString _lastFile;
    std::unique_ptr<ServerSocket> _server;
    // Guards appending received text to the editor.
    QMutex _mutex;
    std::unique_ptr<ClientSocket> _client;
    // The client whose connectToServer is on the stack, if any.
    ClientSocket* _connectingClient = nullptr;
    Limits _limits;
    bool _rowsDropped = false;
    // Received messages not yet in the editor, oldest first, and what they cost as the sockets count it.
    std::deque<QString> _received;
    qint64 _receivedCost = 0;
    bool _appendPosted = false;
    std::unique_ptr<Ui::Simulation> _ui;
};

}  // namespace ovqt
