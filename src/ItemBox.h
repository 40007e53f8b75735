// A message box whose body is a list: the user picks entries, and may put them in a new order by drag and
// drop; a selection button, if any, is enabled only while entries are selected and clicked by a double click.
#pragma once

#include "MessageBox.h"

#include <QStringList>

#include <cstddef>
#include <vector>

class QListWidget;

namespace ov {
class InputVariable;
class OutputVariable;
class RuleBlock;
class Term;
}  // namespace ov

namespace ovqt {

class ItemBox : public MessageBox {
    Q_OBJECT
public:
    explicit ItemBox(QWidget* parent);
    ~ItemBox() override;

    QListWidget* listWidget() const;

    using MessageBox::setButtons;
    // Call before setItems; 0 as selectionButton means none.
    virtual void setButtons(QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton,
                            QDialogButtonBox::StandardButton selectionButton);
    // A question to pick entries to edit, which may first be sorted by drag and drop: "&Edit..." (Yes, the
    // default and selection button), "&Sort" (YesToAll) and Cancel.
    void setUpEditAndSort(const QString& title, const QString& header);
    // A warning to pick entries to remove: Ok (the default and selection button) and Cancel.
    void setUpRemove(const QString& title, const QString& header);
    // The rows of the selected entries, in ascending order.
    std::vector<std::size_t> selectedRows() const;

    // One entry per text, in order; tips is empty or as long as texts.
    void setItems(const QStringList& texts, const QStringList& tips);

    // "(n) name" per object, with the object's text as its tool tip.
    void loadItems(const std::vector<ov::InputVariable*>& items);
    void loadItems(const std::vector<ov::OutputVariable*>& items);
    void loadItems(const std::vector<ov::RuleBlock*>& items);
    void loadItems(const std::vector<ov::Term*>& items);
    // Reorders the vector the list was loaded from into the list's order; a vector of another size throws
    // std::out_of_range.
    void sortItems(std::vector<ov::InputVariable*>& items) const;
    void sortItems(std::vector<ov::OutputVariable*>& items) const;
    void sortItems(std::vector<ov::RuleBlock*>& items) const;
    void sortItems(std::vector<ov::Term*>& items) const;

public slots:
    void onSelectionChanged();

private:
    template <class T>
    void load(const std::vector<T*>& items);
    template <class T>
    void sort(std::vector<T*>& items) const;
    QPushButton* selectionPushButton() const;

    QListWidget* _list;
    QDialogButtonBox::StandardButton _selectionButton = QDialogButtonBox::NoButton;
};

}  // namespace ovqt
