// A driver loaded into the real program (LD_PRELOAD) that saves the shown engine with Ctrl+S as a user would,
// writes what each box that opens says to standard output and answers it with OK, and then ends the program
// through its event loop. It uses Qt alone, so the program stays as it is built.
#include <QApplication>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

QMainWindow* shownMainWindow() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* window = qobject_cast<QMainWindow*>(top);
        if (window && window->isVisible()) return window;
    }
    return nullptr;
}

enum class Step { WaitForEngine, Saved, Answered };

void drive() {
    auto* timer = new QTimer(QCoreApplication::instance());
    static Step state = Step::WaitForEngine;
    Step* step = &state;
    QObject::connect(timer, &QTimer::timeout, [timer, step] {
        QMainWindow* window = shownMainWindow();
        if (window == nullptr) return;
        const QString file = qEnvironmentVariable("OVQT_DRIVER_FILE");
        switch (*step) {
            case Step::WaitForEngine:
                // The start opens its argument once the splash screen has gone.
                if (!window->windowTitle().contains(file)) return;
                if (QApplication::activeWindow() != window) {
                    window->activateWindow();
                    return;
                }
                say("saving");
                *step = Step::Saved;
                // From a call of its own: the save's box runs a nested event loop, in which this timer must fire again.
                QTimer::singleShot(0, window, [window] { QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier); });
                return;
            case Step::Saved: {
                QWidget* box = QApplication::activeModalWidget();
                if (box == nullptr || !box->isVisible()) return;
                say("box: " + box->windowTitle());
                for (QLabel* label : box->findChildren<QLabel*>()) {
                    if (!label->text().isEmpty()) say("text: " + label->text());
                }
                auto* buttons = box->findChild<QDialogButtonBox*>();
                QAbstractButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
                *step = Step::Answered;
                if (ok) ok->click();
                return;
            }
            case Step::Answered:
                if (QApplication::activeModalWidget() != nullptr) return;
                if (window->windowTitle().contains(file)) say("running: " + file);
                timer->stop();
                QCoreApplication::exit(0);
                return;
        }
    });
    timer->start(50);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(drive)
