// The variable editor: what it loads from a variable, how its fields edit the clone, the keys that must not
// close it, the clone it hands back, and that opening and accepting it unchanged gives back the same variable.
#include "GraphicVariable.h"
#include "ImEx.h"
#include "ScalarSpinBox.h"
#include "VariableController.h"
#include "VariableEditor.h"

#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"
#include "ov/factory/DefuzzifierFactory.h"
#include "ov/factory/FactoryManager.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/norm/s/Maximum.h"
#include "ov/ov.h"
#include "ov/term/Rectangle.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QToolTip>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using ovqt::VariableController;
using ovqt::VariableEditor;

namespace {

// Looks up a descendant by object name and stops the whole run with qFatal when it is absent. A
// renamed widget therefore fails loudly here instead of crashing later on a null pointer.
template <typename T>
T* child(QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(name);
    if (found == nullptr) qFatal("no child %s", name);
    return found;
}

// Parses the fixture into a new engine owned by the returned pointer. Each call builds a fresh
// engine, so no test sees another test's edits.
std::unique_ptr<ov::Engine> allFeatures() {
    return std::unique_ptr<ov::Engine>(
        ov::OvlImporter("\n").fromFile(ovqt::test::fixture("all_features.ovl").toStdString()));
}

// Exports a variable as text, used as the before and after snapshot. The casts choose the exporter
// overload for the concrete type, so input and output fields take part in the comparison; the base
// overload is only the fallback.
std::string ovl(const ov::Variable* variable) {
    const ov::OvlExporter exporter("  ", "\n");
    if (const auto* input = dynamic_cast<const ov::InputVariable*>(variable)) return exporter.toString(input);
    if (const auto* output = dynamic_cast<const ov::OutputVariable*>(variable)) return exporter.toString(output);
    return exporter.toString(variable);
}

// An output on 0 to 1 with one term and the Maximum aggregation; the defuzzifier is the caller's.
std::unique_ptr<ov::OutputVariable> output(const std::string& name, ov::Defuzzifier* defuzzifier) {
    // The variable spans 0 to 1 and its single triangle peaks at 0.5. A null defuzzifier is
    // accepted, which gives an output with no defuzzifier as choosingOperatorsEditsTheClone needs.
    auto variable = std::make_unique<ov::OutputVariable>(name, 0.0, 1.0);
    variable->addTerm(new ov::Triangle("mid", 0.0, 0.5, 1.0));
    variable->setAggregation(new ov::Maximum());
    variable->setDefuzzifier(defuzzifier);
    return variable;
}

// Opens the editor on the variable and runs it modally as its callers do; the action sees the open dialog,
// and whatever it leaves open is rejected, so a failed check inside it never hangs the test.
int runModal(VariableEditor& editor, ov::Variable* variable, ov::Engine* engine,
             const std::function<void(VariableEditor&)>& action) {
    // The responder exists before exec so that it is already waiting when the modal loop shows the
    // dialog.
    ovqt::test::ModalResponder responder;
    // edit runs first because it sets the window title, and the answer below is registered under
    // that title, for example "Editor: Output Variable".
    editor.edit(variable, engine);
    responder.answer(editor.windowTitle(), [&editor, &action](QWidget*) {
        action(editor);
        // When the action has already closed the dialog with OK or Escape, the dialog is hidden
        // and this reject is skipped, so an Accepted result is not overwritten.
        if (editor.isVisible()) editor.reject();
    });
    // Returns the dialog's result code, which callers compare with QDialog::Accepted or
    // QDialog::Rejected.
    return editor.exec();
}

// Has the action signature runModal expects, so tests pass it directly as the whole action.
void clickOk(VariableEditor& editor) {
    child<QDialogButtonBox>(editor, "buttonBox")->button(QDialogButtonBox::Ok)->click();
}

// An editor whose term editor is a plain label, recording what reaches the term editor's seam.
class HookedEditor : public VariableEditor {
public:
    // The controller handed to createTermEditor; tests compare it with variableController() to
    // show that the hook receives the editor's own view.
    VariableController* viewGiven = nullptr;
    // Becomes true only when termEditorBound runs after createTermEditor and the view already
    // shows the editor's clone. Tests clear it before a second edit so that a stale true cannot
    // pass.
    bool boundAfterBinding = false;
    // Term indices the editor asked to edit, in the order asked.
    QList<int> editedTerms;

protected:
    // The label is parented to the editor, so Qt deletes it with the editor or when a later edit
    // replaces it.
    QWidget* createTermEditor(VariableController* view) override {
        viewGiven = view;
        return new QLabel("terms", this);
    }
    void termEditorBound(QWidget* /*termEditor*/) override {
        // True only if the view given earlier now holds the same clone that variable() returns.
        boundAfterBinding = viewGiven != nullptr && viewGiven->variable() == variable();
    }
    // Records the request instead of opening anything, so a click on a term can be checked without
    // a second window.
    void editTerm(int index) override { editedTerms.append(index); }
};

// Answers every event with a fixed result and counts the events it saw.
class Watched : public QObject {
public:
    // Returned from every filtered event, so a test can tell whether returnKeyFilter passes the
    // filter's own verdict back.
    bool answer = false;
    // Number of events that reached this filter.
    int seen = 0;
    bool eventFilter(QObject* /*watched*/, QEvent* /*event*/) override {
        ++seen;
        return answer;
    }
};

}  // namespace

class VariableEditorTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so settings written by one test do not change the editor in
    // the next.
    void init() { ovqt::test::resetSettings(); }

    // Checks a fresh editor before any edit: its operator lists, its window setup, and that it
    // holds no clone.
    void operatorLists() {
        VariableEditor editor;
        // Separator items have the text "", so they are mapped to "---" through the role
        // QComboBox::insertSeparator sets. This lets the expected list show where the groups
        // split.
        auto texts = [](QComboBox* box) {
            QStringList result;
            for (int i = 0; i < box->count(); ++i) {
                const bool separator = box->itemData(i, Qt::AccessibleDescriptionRole).toString() == "separator";
                result << (separator ? QString("---") : box->itemText(i));
            }
            return result;
        };
        // The leading empty entry means no aggregation; setCurrentIndex(0) later clears the
        // clone's aggregation through it.
        QCOMPARE(texts(child<QComboBox>(editor, "cbx_aggregation")),
                 QStringList({"", "AlgebraicSum", "BoundedSum", "DrasticSum", "EinsteinSum", "HamacherSum", "Maximum",
                              "NilpotentMaximum", "NormalizedSum", "UnboundedSum"}));
        // The separators split the integral defuzzifiers, which use a resolution, from the
        // weighted ones, which do not.
        QCOMPARE(texts(child<QComboBox>(editor, "cbx_defuzzifier")),
                 QStringList({"", "---", "Bisector", "Centroid", "LargestOfMaximum", "MeanOfMaximum",
                              "SmallestOfMaximum", "---", "WeightedAverage", "WeightedSum"}));
        // With no defuzzifier chosen there is no resolution to edit.
        QVERIFY(!child<QSpinBox>(editor, "sbx_resolution")->isEnabled());
        QCOMPARE(editor.windowTitle(), QString("Editor"));
        QVERIFY(editor.isModal());
        QVERIFY(!editor.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QCOMPARE(editor.size(), QSize(640, 480));
        QVERIFY(editor.variable() == nullptr);
        // With nothing loaded there is no clone to hand back.
        QVERIFY(editor.takeVariable() == nullptr);
    }

    // Loading fills the combo boxes and the resolution without a signal: accepting unchanged keeps the
    // defuzzifier as it was, even where the box cannot show its resolution.
    void defuzzifierOnOpen_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("resolution");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("boxEnabled");
        QTest::addColumn<int>("boxValue");
        QTest::addColumn<QString>("taken");
        // The weighted types travel through the columns as int and are cast back to
        // WeightedDefuzzifier::Type when the defuzzifier is built.
        const int automatic = ov::WeightedDefuzzifier::Automatic;
        const int tsukamoto = ov::WeightedDefuzzifier::Tsukamoto;
        const int sugeno = ov::WeightedDefuzzifier::TakagiSugeno;
        QTest::newRow("Centroid 100") << "Centroid" << 100 << automatic << "Centroid" << true << 100 << "Centroid 100";
        // Resolution 5 lies below the box's range, so the box shows 10. The clone still exports
        // "Centroid 5" because loading writes nothing back from the box.
        QTest::newRow("Centroid 5, below the box")
            << "Centroid" << 5 << automatic << "Centroid" << true << 10 << "Centroid 5";
        // The same holds above the range: the box shows 10000000 while the clone keeps 20000000.
        QTest::newRow("Bisector 20000000, above the box")
            << "Bisector" << 20000000 << automatic << "Bisector" << true << 10000000 << "Bisector 20000000";
        // With no defuzzifier the box is disabled and shows the default resolution, and the
        // exported defuzzifier reads "none".
        QTest::newRow("no defuzzifier") << "" << 0 << automatic << "" << false
                                        << ov::IntegralDefuzzifier::defaultResolution() << "none";
        // Weighted defuzzifiers keep their type through open and OK while the resolution box stays
        // disabled.
        QTest::newRow("WeightedAverage Tsukamoto")
            << "WeightedAverage" << 0 << tsukamoto << "WeightedAverage" << false
            << ov::IntegralDefuzzifier::defaultResolution() << "WeightedAverage Tsukamoto";
        QTest::newRow("WeightedSum TakagiSugeno")
            << "WeightedSum" << 0 << sugeno << "WeightedSum" << false << ov::IntegralDefuzzifier::defaultResolution()
            << "WeightedSum TakagiSugeno";
    }
    void defuzzifierOnOpen() {
        QFETCH(QString, key);
        QFETCH(int, resolution);
        QFETCH(int, type);
        QFETCH(QString, item);
        QFETCH(bool, boxEnabled);
        QFETCH(int, boxValue);
        QFETCH(QString, taken);
        // The factory builds the row's defuzzifier from its key, resolution and weighted type.
        auto original = output("speed", ov::FactoryManager::instance()->defuzzifier()->constructDefuzzifier(
                                            key.toStdString(), resolution, ov::WeightedDefuzzifier::Type(type)));
        // Snapshot taken before the editor exists, so anything the editor writes into the original
        // would show in the last comparison.
        const std::string before = ovl(original.get());

        VariableEditor editor;
        const int result = runModal(editor, original.get(), nullptr, [&](VariableEditor& open) {
            QCOMPARE(child<QComboBox>(open, "cbx_defuzzifier")->currentText(), item);
            // A non-negative index shows that the text matched a real item and the box is not left
            // empty.
            QVERIFY(child<QComboBox>(open, "cbx_defuzzifier")->currentIndex() >= 0);
            QCOMPARE(child<QComboBox>(open, "cbx_aggregation")->currentText(), QString("Maximum"));
            QSpinBox* box = child<QSpinBox>(open, "sbx_resolution");
            QCOMPARE(box->isEnabled(), boxEnabled);
            QCOMPARE(box->value(), boxValue);
            // The output frame appears only for output variables; loadsNameDescriptionAndFlags
            // checks that it is hidden for an input.
            QVERIFY(!open.findChild<QFrame*>("frm_output")->isHidden());
            QCOMPARE(open.windowTitle(), QString("Editor: Output Variable"));
            clickOk(open);
        });
        QCOMPARE(result, int(QDialog::Accepted));
        // takeVariable gives up ownership of the clone, so the unique_ptr deletes it.
        std::unique_ptr<ov::Variable> clone(editor.takeVariable());
        const auto* clonedOutput = dynamic_cast<ov::OutputVariable*>(clone.get());
        QVERIFY(clonedOutput != nullptr);
        // The exporter with no indent or newline gives just the defuzzifier line, for example
        // "Centroid 5".
        QCOMPARE(QString::fromStdString(ov::OvlExporter("", "").toString(clonedOutput->getDefuzzifier())), taken);
        // The full text must match, so open and OK change no field of the variable.
        QCOMPARE(ovl(clone.get()), before);
    }

    // Each operator change in the boxes rebuilds the clone's operator at once. The original, which
    // starts with no defuzzifier, is never touched.
    void choosingOperatorsEditsTheClone() {
        auto original = output("speed", nullptr);
        VariableEditor editor;
        editor.edit(original.get(), nullptr);
        // The pointer stays valid while the editor owns the clone, and every change below is read
        // through it.
        ov::OutputVariable* clone = editor.outputVariable();
        QComboBox* defuzzifiers = child<QComboBox>(editor, "cbx_defuzzifier");
        QComboBox* aggregations = child<QComboBox>(editor, "cbx_aggregation");
        QSpinBox* box = child<QSpinBox>(editor, "sbx_resolution");
        // The box holds the default resolution even before any integral defuzzifier exists, ready
        // for the first one chosen.
        QCOMPARE(box->value(), ov::IntegralDefuzzifier::defaultResolution());

        // Changing the text emits the index change, so a new Centroid is built with the box's
        // current resolution.
        defuzzifiers->setCurrentText("Centroid");
        auto* centroid = dynamic_cast<ov::Centroid*>(clone->getDefuzzifier());
        QVERIFY(centroid != nullptr);
        QCOMPARE(centroid->getResolution(), box->value());
        QVERIFY(box->isEnabled());
        // The box writes into the live defuzzifier, so the resolution becomes 350 without
        // reopening anything.
        box->setValue(350);
        QCOMPARE(centroid->getResolution(), 350);

        // The new Bisector takes its resolution from the box, so the 350 set on the Centroid
        // carries over.
        defuzzifiers->setCurrentText("Bisector");
        QCOMPARE(QString::fromStdString(clone->getDefuzzifier()->className()), QString("Bisector"));
        QCOMPARE(dynamic_cast<ov::IntegralDefuzzifier*>(clone->getDefuzzifier())->getResolution(), 350);

        defuzzifiers->setCurrentText("WeightedAverage");
        QVERIFY(dynamic_cast<ov::WeightedDefuzzifier*>(clone->getDefuzzifier()) != nullptr);
        QVERIFY(!box->isEnabled());
        // The value is changed on the disabled box, and the clone must still hold a weighted
        // defuzzifier rather than be switched to an integral one.
        box->setValue(500);
        QVERIFY(dynamic_cast<ov::WeightedDefuzzifier*>(clone->getDefuzzifier()) != nullptr);

        // Index 0 is the empty entry, and choosing it removes the defuzzifier from the clone.
        defuzzifiers->setCurrentIndex(0);
        QVERIFY(clone->getDefuzzifier() == nullptr);
        QVERIFY(!box->isEnabled());

        aggregations->setCurrentText("AlgebraicSum");
        QCOMPARE(QString::fromStdString(clone->getAggregation()->className()), QString("AlgebraicSum"));
        // The empty aggregation entry leaves the clone with no aggregation.
        aggregations->setCurrentIndex(0);
        QVERIFY(clone->getAggregation() == nullptr);

        // Nothing of it reached the variable that was edited.
        QCOMPARE(QString::fromStdString(original->getAggregation()->className()), QString("Maximum"));
        QVERIFY(original->getDefuzzifier() == nullptr);
    }

    void loadsNameDescriptionAndFlags() {
        // The space in the name checks how the editor shows a name and how it stores one.
        ov::InputVariable original("speed 1", 0.0, 10.0);
        original.setDescription("how fast");
        original.setEnabled(false);
        original.setLockValueInRange(true);
        VariableEditor editor;
        editor.edit(&original, nullptr);

        QCOMPARE(editor.windowTitle(), QString("Editor: Input Variable"));
        QLineEdit* name = child<QLineEdit>(editor, "led_name");
        QCOMPARE(name->text(), QString("speed 1"));
        // The tooltip shows the name as it was typed, while the clone stores "speed1" with the
        // space removed.
        QCOMPARE(ovqt::test::shownText(name->toolTip()), QString("speed 1"));
        QCOMPARE(QString::fromStdString(editor.variable()->getName()), QString("speed1"));
        QCOMPARE(ovqt::test::shownText(child<QLineEdit>(editor, "led_description")->toolTip()), QString("how fast"));
        QCOMPARE(QString::fromStdString(editor.variable()->getDescription()), QString("how fast"));
        QVERIFY(!child<QCheckBox>(editor, "ckx_enabled")->isChecked());
        QVERIFY(child<QCheckBox>(editor, "ckx_range")->isChecked());
        QVERIFY(editor.findChild<QFrame*>("frm_output")->isHidden());
        // Loading does not touch the original's name.
        QCOMPARE(original.getName(), std::string("speed 1"));

        // Typing edits the clone at once.
        name->setText("top speed");
        // "top speed" reaches the clone as "topspeed" on each change of the text.
        QCOMPARE(QString::fromStdString(editor.variable()->getName()), QString("topspeed"));
        QCOMPARE(ovqt::test::shownText(name->toolTip()), QString("top speed"));
        // The click toggles the box, which was unchecked from the disabled original, and the clone
        // becomes enabled.
        QTest::mouseClick(child<QCheckBox>(editor, "ckx_enabled"), Qt::LeftButton);
        QVERIFY(editor.variable()->isEnabled());
        QTest::mouseClick(child<QCheckBox>(editor, "ckx_range"), Qt::LeftButton);
        QVERIFY(!editor.variable()->isLockValueInRange());
        QCOMPARE(original.getName(), std::string("speed 1"));
        QVERIFY(!original.isEnabled());
    }

    void loadsOutputFields_data() {
        QTest::addColumn<double>("defaultValue");
        QTest::addColumn<bool>("lockPrevious");
        QTest::addColumn<double>("stored");
        // 0.12345 is loaded as 0.123, rounded to three decimals on load.
        QTest::newRow("rounded to the decimals") << 0.12345 << true << 0.123;
        // NaN and infinity are loaded as they are, not clamped to a finite value.
        QTest::newRow("NaN") << ov::nan << false << ov::nan;
        QTest::newRow("infinite") << -ov::inf << true << -ov::inf;
    }
    void loadsOutputFields() {
        QFETCH(double, defaultValue);
        QFETCH(bool, lockPrevious);
        QFETCH(double, stored);
        auto original = output("power", new ov::Centroid(100));
        original->setDefaultValue(defaultValue);
        original->setLockPreviousValue(lockPrevious);
        VariableEditor editor;
        editor.edit(original.get(), nullptr);
        const double loaded = editor.outputVariable()->getDefaultValue();
        // The isinf check also requires that both values, or neither, be infinite. On failure the
        // message prints the loaded value.
        QVERIFY2(ov::Operation::isEq(loaded, stored, 1e-12) && (std::isinf(loaded) == std::isinf(stored)),
                 qPrintable(QString::number(loaded)));
        // The box shows the same value the clone stores.
        QVERIFY(ov::Operation::isEq(editor.defaultValueBox()->value(), stored, 1e-12));
        QCOMPARE(child<QCheckBox>(editor, "ckx_previous")->isChecked(), lockPrevious);

        QTest::mouseClick(child<QCheckBox>(editor, "ckx_previous"), Qt::LeftButton);
        QCOMPARE(editor.outputVariable()->isLockPreviousValue(), !lockPrevious);
        // Setting the box writes the clone's default value directly.
        editor.defaultValueBox()->setValue(0.75);
        QCOMPARE(editor.outputVariable()->getDefaultValue(), 0.75);
    }

    // "default value" is not an object name; the test maps that row to the defaultValueBox()
    // accessor.
    void returnDoesNotClose_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("key");
        QTest::newRow("Return in the name") << "led_name" << int(Qt::Key_Return);
        QTest::newRow("Enter in the name") << "led_name" << int(Qt::Key_Enter);
        QTest::newRow("Return in the description") << "led_description" << int(Qt::Key_Return);
        QTest::newRow("Return in the resolution") << "sbx_resolution" << int(Qt::Key_Return);
        QTest::newRow("Return in the default value") << "default value" << int(Qt::Key_Return);
    }
    void returnDoesNotClose() {
        QFETCH(QString, target);
        QFETCH(int, key);
        auto original = output("speed", new ov::Centroid(100));
        VariableEditor editor;
        bool stayedOpen = false;
        const int result = runModal(editor, original.get(), nullptr, [&](VariableEditor& open) {
            // The cast gives both branches of the conditional the same QWidget pointer type.
            QWidget* widget = target == "default value" ? static_cast<QWidget*>(open.defaultValueBox())
                                                        : child<QWidget>(open, qPrintable(target));
            widget->setFocus();
            QTest::keyClick(widget, Qt::Key(key));
            // Read between the two keys: the first key must leave the dialog open, and Escape must
            // still close it, which gives Rejected.
            stayedOpen = open.isVisible();
            QTest::keyClick(widget, Qt::Key_Escape);
        });
        QVERIFY(stayedOpen);
        QCOMPARE(result, int(QDialog::Rejected));
        QVERIFY(!editor.isVisible());
    }

    void returnKeyFilterHandsOtherEventsOn() {
        Watched watched;
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::NoModifier);
        // A press of Enter is consumed: the call returns true, the event is ignored, and the
        // watched object's filter is never consulted.
        QVERIFY(VariableEditor::returnKeyFilter(&watched, &enter, nullptr));
        QVERIFY(!enter.isAccepted());
        QCOMPARE(watched.seen, 0);

        // Any other event, including a release of Return, goes to the watched object's filter, and
        // its answer comes back unchanged for both answers.
        for (bool answer : {false, true}) {
            watched.answer = answer;
            QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
            QCOMPARE(VariableEditor::returnKeyFilter(&watched, &letter, nullptr), answer);
            QCOMPARE(VariableEditor::returnKeyFilter(&watched, &release, nullptr), answer);
        }
        // Two events for each of the two answers make four calls, and the Enter press adds none.
        QCOMPARE(watched.seen, 4);
    }

    // The clone comes back with its runtime values reset, while the original's values are
    // untouched.
    void takeVariable() {
        ov::InputVariable input("x", 2.0, 10.0);
        input.setValue(7.0);
        VariableEditor inputEditor;
        QCOMPARE(runModal(inputEditor, &input, nullptr, clickOk), int(QDialog::Accepted));
        std::unique_ptr<ov::Variable> inputClone(inputEditor.takeVariable());
        QVERIFY(dynamic_cast<ov::InputVariable*>(inputClone.get()) != nullptr);
        // The original held 7, but the clone comes back at 2.0, the bottom of its range.
        QCOMPARE(inputClone->getValue(), 2.0);
        QCOMPARE(input.getValue(), 7.0);
        // After takeVariable the editor holds no clone and no view, and a second take returns
        // null.
        QVERIFY(inputEditor.variable() == nullptr);
        QVERIFY(inputEditor.variableController() == nullptr);
        QVERIFY(inputEditor.takeVariable() == nullptr);

        auto original = output("y", new ov::Centroid(100));
        original->setValue(0.4);
        original->setPreviousValue(0.3);
        VariableEditor outputEditor;
        QCOMPARE(runModal(outputEditor, original.get(), nullptr,
                          [](VariableEditor& open) {
                              // The preview slides an output like an input.
                              open.variableController()->valueBox()->setValue(0.8);
                              // Sliding the preview writes the clone's value at once.
                              QCOMPARE(open.variable()->getValue(), 0.8);
                              clickOk(open);
                          }),
                 int(QDialog::Accepted));
        std::unique_ptr<ov::Variable> outputClone(outputEditor.takeVariable());
        auto* clonedOutput = dynamic_cast<ov::OutputVariable*>(outputClone.get());
        QVERIFY(clonedOutput != nullptr);
        // On the returned output clone both the value and the previous value are NaN, even after
        // the preview set 0.8.
        QVERIFY(std::isnan(clonedOutput->getValue()));
        QVERIFY(std::isnan(clonedOutput->getPreviousValue()));
        QCOMPARE(original->getValue(), 0.4);
        QCOMPARE(original->getPreviousValue(), 0.3);
    }

    // Cancel after edits to the name and the defuzzifier must leave the original's text exactly as
    // it was.
    void rejectedEditorChangesNothing() {
        auto original = output("speed", new ov::Centroid(100));
        const std::string before = ovl(original.get());
        VariableEditor editor;
        const int result = runModal(editor, original.get(), nullptr, [](VariableEditor& open) {
            child<QLineEdit>(open, "led_name")->setText("other");
            child<QComboBox>(open, "cbx_defuzzifier")->setCurrentText("Bisector");
            child<QDialogButtonBox>(open, "buttonBox")->button(QDialogButtonBox::Cancel)->click();
        });
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(ovl(original.get()), before);
    }

    // Each edit builds a new view and term editor and deletes the old ones, and the term editor
    // hook runs again for the new variable.
    void secondEditReplacesViewAndTermEditor() {
        ov::InputVariable first("first", 0.0, 1.0);
        ov::InputVariable unnamed("", 0.0, 1.0);
        HookedEditor editor;
        editor.edit(&first, nullptr);
        // A QPointer becomes null when its object is deleted; the checks after the second edit
        // rely on this.
        QPointer<VariableController> firstView = editor.variableController();
        QPointer<QWidget> firstTerms = editor.termEditor();
        QVERIFY(firstView && firstTerms);
        QVERIFY(editor.viewGiven == firstView);
        QVERIFY(editor.boundAfterBinding);
        // The view is put in preview mode; its title frame and actions button are hidden, as the
        // checks below show.
        QVERIFY(firstView->isPreview());
        // The term editor from the hook is placed inside the editor's container frame.
        QVERIFY(firstTerms->parentWidget() == editor.findChild<QFrame*>("frm_container"));
        QVERIFY(firstView->findChild<QWidget*>("frm_title")->isHidden());
        QVERIFY(firstView->findChild<QWidget*>("btn_actions")->isHidden());

        // Cleared so that the check after the second edit proves the hook ran again.
        editor.boundAfterBinding = false;
        editor.edit(&unnamed, nullptr);
        // Both old objects are gone without running the event loop, so the second edit deletes
        // them at once rather than later.
        QVERIFY(!firstView);
        QVERIFY(!firstTerms);
        QVERIFY(editor.variableController() != nullptr && editor.termEditor() != nullptr);
        QVERIFY(editor.viewGiven == editor.variableController());
        QVERIFY(editor.boundAfterBinding);
        QVERIFY(editor.variableController()->variable() == editor.variable());
        // The empty name of the terms window stays empty; an earlier name does not linger.
        QCOMPARE(QString::fromStdString(editor.variable()->getName()), QString());
        QCOMPARE(child<QLineEdit>(editor, "led_name")->text(), QString());
        QCOMPARE(child<QLineEdit>(editor, "led_name")->toolTip(), QString());
    }

    // The editor's view never offers the over-time view, not even after the views are recomputed,
    // and a click on a term reaches the editTerm hook.
    void viewOffersNoOverTimeAndPicksTerms() {
        ov::InputVariable input("x", 0.0, 1.0);
        // The rectangle covers the whole range, so a click at the centre of the plot lands on term
        // 0.
        input.addTerm(new ov::Rectangle("all", 0.0, 1.0));
        HookedEditor editor;
        editor.edit(&input, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        VariableController* view = editor.variableController();
        // Over-time is masked out while other views remain available.
        QCOMPARE(view->availableViews() & VariableController::OverTime, 0);
        QVERIFY(view->availableViews() != 0);
        QVERIFY(view->graphicVariable() != nullptr && view->graphicVariable()->isSelectable());

        // Recomputing the available views must not bring over-time back.
        view->setAvailableViews(view->computeAvailableViews());
        view->setView(VariableController::Ordinal);
        QCOMPARE(view->availableViews() & VariableController::OverTime, 0);
        QVERIFY(view->graphicVariable()->isSelectable());

        view->setView(VariableController::Integral);
        // Lets the view switch finish before the graph is read and clicked.
        QApplication::processEvents();
        ovqt::GraphicVariable* graph = view->graphicVariable();
        // Painted once, as on screen before anyone can click it.
        editor.grab();
        QTest::mouseClick(graph->viewport(), Qt::LeftButton, Qt::NoModifier, graph->viewport()->rect().center());
        // The click at the centre reaches editTerm with index 0, the rectangle's index.
        QCOMPARE(editor.editedTerms, QList<int>({0}));
    }

    void toolTipsShowTheClone() {
        auto original = output("speed 1", new ov::Centroid(100));
        VariableEditor editor;
        editor.edit(original.get(), nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        for (const char* name : {"lbl_name", "lbl_description"}) {
            QLabel* label = child<QLabel>(editor, name);
            // A tooltip event at a point inside the label, sent at once, makes the label show its
            // tooltip.
            QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(label, &help);
            // The tooltip shows the clone's text, with the space already removed from the name and
            // a two-space indented defuzzifier line.
            QVERIFY2(QToolTip::text().contains("OutputVariable: speed1"), qPrintable(QToolTip::text()));
            QVERIFY(QToolTip::text().contains("\n  defuzzifier: Centroid 100"));
            // Hidden so that the next label's check reads its own tooltip and not the previous
            // one.
            QToolTip::hideText();
        }
    }

    void ovlButtonShowsTheClone() {
        ov::InputVariable input("x y", 0.0, 1.0);
        VariableEditor editor;
        editor.edit(&input, nullptr);
        // The button opens a window, found as a child of the editor, that holds the clone's text.
        QTest::mouseClick(child<QPushButton>(editor, "btn_ovl"), Qt::LeftButton);
        auto* window = editor.findChild<ovqt::ImEx*>();
        QVERIFY(window != nullptr);
        QCOMPARE(window->text().toStdString(), ovl(editor.variable()));
        // The text shows the clone's name "xy", not the original "x y".
        QVERIFY(window->text().startsWith("InputVariable: xy"));
    }

    // Open and OK on every variable of an engine with every kind of operator leaves the engine as it was.
    void openAndOkKeepsTheVariable_data() {
        QTest::addColumn<QString>("name");
        // This engine is used only to list the variable names, one row for each.
        auto engine = allFeatures();
        for (const ov::InputVariable* input : engine->inputVariables()) {
            QTest::newRow(input->getName().c_str()) << QString::fromStdString(input->getName());
        }
        for (const ov::OutputVariable* output : engine->outputVariables()) {
            QTest::newRow(output->getName().c_str()) << QString::fromStdString(output->getName());
        }
    }
    void openAndOkKeepsTheVariable() {
        QFETCH(QString, name);
        // Each row loads its own engine, so an edit from one row cannot reach the next.
        auto engine = allFeatures();
        const ov::OvlExporter exporter("  ", "\n");
        const std::string before = exporter.toString(engine.get());
        const std::string key = name.toStdString();
        // The name is looked up among the inputs first and otherwise among the outputs.
        ov::Variable* variable = engine->hasInputVariable(key)
                                     ? static_cast<ov::Variable*>(engine->getInputVariable(key))
                                     : engine->getOutputVariable(key);

        VariableEditor editor;
        // The engine is passed, as callers do, so the editor can read it while open.
        QCOMPARE(runModal(editor, variable, engine.get(), clickOk), int(QDialog::Accepted));
        std::unique_ptr<ov::Variable> clone(editor.takeVariable());
        // As the callers do: the clone is assigned into the engine's variable.
        if (auto* input = dynamic_cast<ov::InputVariable*>(variable)) {
            *input = *dynamic_cast<ov::InputVariable*>(clone.get());
        } else {
            *dynamic_cast<ov::OutputVariable*>(variable) = *dynamic_cast<ov::OutputVariable*>(clone.get());
        }
        // The full engine text must match, so the assignment of the clone changed nothing anywhere
        // in the engine.
        QCOMPARE(QString::fromStdString(exporter.toString(engine.get())), QString::fromStdString(before));
    }

    void screenshots() {
        auto engine = allFeatures();
        // Saves a picture of the editor opened on each of these two variables of the fixture
        // engine.
        for (const char* name : {"o_centroid", "alpha"}) {
            ov::Variable* variable = engine->hasInputVariable(name)
                                         ? static_cast<ov::Variable*>(engine->getInputVariable(name))
                                         : engine->getOutputVariable(name);
            VariableEditor editor;
            editor.edit(variable, engine.get());
            QVERIFY(QTest::qWaitForWindowExposed(&editor));
            // Lets pending layout and painting finish before the picture is taken.
            QApplication::processEvents();
            ovqt::test::saveScreenshot(&editor, QString("VariableEditor-") + name);
        }
    }
};

OVQT_TEST_MAIN(VariableEditorTest)
#include "VariableEditorTest.moc"
