// A variable editor opened on a small input variable, with quick access to its term editor, for the term
// editor's tests.
#pragma once

#include "ScalarSpinBox.h"
#include "TermEditor.h"
#include "VariableController.h"
#include "VariableEditor.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/TermFactory.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"

#include <QComboBox>
#include <QLabel>
#include <QStringList>
#include <QtTest>

#include <memory>
#include <string>

namespace ovqt {
namespace test {

// An engine whose input "x" on [minimum, maximum] holds the terms given as OVL term lines without "term: ",
// such as "low Triangle 0.1 0.2 0.3"; further inputs may be named. The editor works on a clone of "x".
class TermFixture {
public:
    explicit TermFixture(const QStringList& terms, double minimum = 0.0, double maximum = 1.0,
                         const QStringList& otherInputs = {}) {
        auto* input = new ov::InputVariable("x", minimum, maximum);
        for (const QString& line : terms) {
            const QStringList parts = line.split(' ', Qt::SkipEmptyParts);
            ov::Term* term = ov::FactoryManager::instance()->term()->constructObject(parts[1].toStdString());
            term->setName(parts[0].toStdString());
            term->updateReference(&engine);
            term->configure(QStringList(parts.mid(2)).join(' ').toStdString());
            input->addTerm(term);
        }
        engine.addInputVariable(input);
        for (const QString& name : otherInputs) engine.addInputVariable(new ov::InputVariable(name.toStdString()));
        editor.edit(input, &engine);
    }

    TermEditor* terms() const { return qobject_cast<TermEditor*>(editor.termEditor()); }
    ov::Variable* variable() const { return editor.variable(); }
    VariableController* view() const { return editor.variableController(); }

    template <typename T>
    T* child(const char* name) const {
        T* found = terms()->findChild<T*>(name);
        if (found == nullptr) qFatal("no child %s", name);
        return found;
    }

    // The OVL line of term i, or "none".
    QString term(int i) const {
        if (i < 0 || static_cast<std::size_t>(i) >= variable()->numberOfTerms()) return "none";
        return QString::fromStdString(variable()->getTerm(static_cast<std::size_t>(i))->toString());
    }
    QStringList allTerms() const {
        QStringList result;
        for (int i = 0; i < static_cast<int>(variable()->numberOfTerms()); ++i) result << term(i);
        return result;
    }
    // The terms' names in list order.
    QStringList names() const {
        QStringList result;
        for (const ov::Term* term : variable()->terms()) result << QString::fromStdString(term->getName());
        return result;
    }

    void choose(const QString& type) const {
        QComboBox* combo = child<QComboBox>("cbx_term");
        const int row = combo->findText(type, Qt::MatchExactly | Qt::MatchCaseSensitive);
        QVERIFY2(row >= 0, qPrintable(type));
        combo->setCurrentIndex(row);
    }

    // The values of the parameter boxes, as the library writes them.
    QStringList boxes() const {
        QStringList result;
        for (QWidget* editor : terms()->parameterEditors()) {
            if (auto* box = qobject_cast<ScalarSpinBox*>(editor)) {
                result << QString::fromStdString(ov::Operation::str(box->value()));
            }
        }
        return result;
    }
    ScalarSpinBox* box(int i) const { return qobject_cast<ScalarSpinBox*>(terms()->parameterEditors().value(i)); }

    // The texts of the labels in the container, in the order they were made.
    QStringList labels() const {
        QStringList result;
        for (QLabel* label : child<QWidget>("frm_container")->findChildren<QLabel*>()) result << label->text();
        return result;
    }

    ov::Engine engine;
    mutable VariableEditor editor;
};

}  // namespace test
}  // namespace ovqt
