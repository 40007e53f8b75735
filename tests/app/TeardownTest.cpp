// The end of a window's life: text typed into its boxes and not yet committed is committed while the window's
// children are hidden during its destruction, and must not reach the half-destroyed window (or the settings).
// Each row types into every spin box of a window and leaves the focus, with its text uncommitted, in one box.
#include "Benchmark.h"
#include "Colors.h"
#include "EngineController.h"
#include "OvdExporter.h"
#include "QtOvinta.h"
#include "RScriptExporter.h"
#include "RuleBlockEditor.h"
#include "ScalarSpinBox.h"
#include "Simulation.h"
#include "Surface.h"
#include "VariableController.h"
#include "VariableEditor.h"

#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/imex/OvlImporter.h"
#include "ov/rule/RuleBlock.h"
#include "ov/variable/OutputVariable.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>
#include <memory>

namespace {

ov::Engine* engineOf(const QString& fixture) {
    return ov::OvlImporter("\n").fromFile(ovqt::test::fixture(fixture).toStdString());
}

// The boxes a user can type into, shown, enabled and writable: every spin box, and the line edit of that name
// (typing a path, say, changes what else is enabled).
QList<QWidget*> typingBoxes(const QWidget* window, const QString& lineEdit) {
    QList<QWidget*> boxes;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (!widget->isVisible() || !widget->isEnabled()) continue;
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(widget)) {
            if (!spin->isReadOnly()) boxes << spin;
        } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
            if (!edit->isReadOnly() && edit->objectName() == lineEdit) boxes << edit;
        }
    }
    return boxes;
}

// Types into the box as a user does, committing nothing: a spin box of Qt is emptied (text it commits only on
// leaving or hiding), a scalar box gets a new number (read when it loses the focus), a line edit a new text.
void typeInto(QWidget* box) {
    box->activateWindow();
    box->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    if (qobject_cast<ovqt::ScalarSpinBox*>(box)) {
        QTest::keyClicks(box, "0.125");
    } else if (qobject_cast<QAbstractSpinBox*>(box)) {
        QTest::keyClick(box, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(box, "typed");
    }
}

}  // namespace

class TeardownTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ovqt::test::resetSettings(); }

    void typedTextNeverReachesADestroyedWindow_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("deleteMainWindow");
        QTest::newRow("surface contours") << "surface"
                                          << "sbx_contours" << false;
        QTest::newRow("main window with a surface") << "surface"
                                                    << "sbx_contours" << true;
        QTest::newRow("benchmark") << "benchmark"
                                   << "sbx_input_values" << false;
        QTest::newRow("benchmark file") << "benchmark"
                                        << "led_to_file" << false;
        QTest::newRow("dataset export") << "dataset"
                                        << "sbx_input_values" << false;
        QTest::newRow("R script export") << "R script"
                                         << "sbx_input_values" << false;
        QTest::newRow("simulation") << "simulation"
                                    << "sbx_frameRate" << false;
        QTest::newRow("variable editor") << "variable editor"
                                         << "sbx_resolution" << false;
        QTest::newRow("variable editor's default") << "variable editor"
                                                   << "default" << false;
        QTest::newRow("rule block editor") << "rule block editor"
                                           << "led_name" << false;
        QTest::newRow("colours") << "colors"
                                 << "" << false;
        QTest::newRow("main window's views") << "main window"
                                             << "minimum" << true;
    }
    void typedTextNeverReachesADestroyedWindow() {
        QFETCH(QString, window);
        QFETCH(QString, focus);
        QFETCH(bool, deleteMainWindow);

        QWidgetList before = QApplication::topLevelWidgets();
        // Only the windows that belong to the main window are made by it.
        ovqt::QtOvinta* mainWindow = nullptr;
        if (QStringList{"surface", "simulation", "colors", "main window"}.contains(window)) {
            mainWindow = new ovqt::QtOvinta;
            mainWindow->setEngine(engineOf(window == "main window" ? "takagi_sugeno.ovl" : "heater.ovl"));
            mainWindow->show();
        }
        QPointer<ovqt::QtOvinta> mainGuard = mainWindow;
        std::unique_ptr<ov::Engine> engine(engineOf("heater.ovl"));
        QPointer<QWidget> tool;
        if (window == "surface") {
            QVERIFY(QMetaObject::invokeMethod(mainWindow, "onSurface", Qt::DirectConnection));
            tool = mainWindow->findChild<ovqt::Surface*>();
        } else if (window == "benchmark") {
            auto* benchmark = new ovqt::Benchmark;
            benchmark->setEngine(engine.get());
            tool = benchmark;
        } else if (window == "dataset") {
            auto* exporter = new ovqt::OvdExporter;
            exporter->setEngine(engine.get());
            tool = exporter;
        } else if (window == "R script") {
            auto* exporter = new ovqt::RScriptExporter;
            exporter->setEngine(engine.get());
            tool = exporter;
        } else if (window == "simulation") {
            QVERIFY(QMetaObject::invokeMethod(mainWindow, "onSimulation", Qt::DirectConnection));
            tool = mainWindow->simulationWindow();
        } else if (window == "variable editor") {
            auto* editor = new ovqt::VariableEditor;
            editor->edit(engine->getOutputVariable(0), engine.get());
            if (focus == "default") editor->defaultValueBox()->setObjectName("default");
            tool = editor;
        } else if (window == "rule block editor") {
            auto* editor = new ovqt::RuleBlockEditor;
            editor->loadRuleBlock(engine->getRuleBlock(0), engine.get());
            tool = editor;
        } else if (window == "colors") {
            QVERIFY(QMetaObject::invokeMethod(mainWindow, "onColors", Qt::DirectConnection));
            tool = mainWindow->colorsWindow();
        }
        QWidget* typed = tool ? tool.data() : mainWindow;
        QVERIFY(typed);
        typed->show();
        QVERIFY(QTest::qWaitForWindowExposed(typed));

        if (focus == "minimum") {
            // The minimum box of the first input's view.
            auto* view = mainWindow->engineController()->findChild<ovqt::VariableController*>();
            QVERIFY(view);
            const QList<ovqt::ScalarSpinBox*> boxes = view->findChildren<ovqt::ScalarSpinBox*>();
            QVERIFY(!boxes.isEmpty());
            boxes.first()->setObjectName("minimum");
        }
        QList<QWidget*> boxes = typingBoxes(typed, focus);
        QWidget* last = nullptr;
        for (QWidget* box : boxes) {
            if (box->objectName() == focus) last = box;
        }
        QVERIFY2(focus.isEmpty() || last, qPrintable(focus));
        boxes.removeAll(last);
        if (last) boxes.append(last);
        QVERIFY(!boxes.isEmpty());
        for (QWidget* box : boxes) typeInto(box);
        const QWidget* focused = QApplication::focusWidget();
        QVERIFY2(focused && (focused == boxes.last() || focused->parentWidget() == boxes.last()),
                 qPrintable(focused ? focused->objectName() : QString("nothing")));
        QCoreApplication::processEvents();

        const QString settings = ovqt::test::settingsText();
        if (deleteMainWindow) {
            delete mainWindow;
        } else {
            delete typed;
        }
        QCoreApplication::processEvents();
        QCOMPARE(ovqt::test::settingsText().split('\n'), settings.split('\n'));
        delete mainGuard.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Every window the row made is gone, the tool windows with the window that owned them.
        QWidgetList after = QApplication::topLevelWidgets();
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        QCOMPARE(after, before);
    }
};

OVQT_TEST_MAIN(TeardownTest)
#include "TeardownTest.moc"
