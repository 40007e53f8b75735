/*
 * Builds a list dialog of engine items (inputs, outputs, rule blocks, terms), each row numbered
 * and tipped with the item's text, for picking, removing or reordering. Each row keeps its
 * original position under Qt::UserRole, so after the user drags rows sortItems can rebuild the
 * caller's vector in the new order. The buttons must be set, directly or through a setUp method,
 * before the items are loaded, because loading reads the selection button to disable it and wire
 * it to the list.
 */
#include "ItemBox.h"

#include "Operation.h"

#include "ov/rule/RuleBlock.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QIcon>
#include <QListWidget>
#include <QPushButton>

namespace ovqt {

ItemBox::ItemBox(QWidget* parent) : MessageBox(parent), _list(new QListWidget(this)) {
    _list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _list->setDragDropMode(QAbstractItemView::NoDragDrop);
    _list->setSelectionMode(QAbstractItemView::SingleSelection);
    _list->setSelectionBehavior(QAbstractItemView::SelectRows);
    _list->setDropIndicatorShown(true);
    _list->setUniformItemSizes(true);
    _list->setSpacing(1);
    _list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setBodyWidget(_list);
}

ItemBox::~ItemBox() { Operation::disconnectChildren(this); }

QListWidget* ItemBox::listWidget() const { return _list; }

void ItemBox::setButtons(QDialogButtonBox::StandardButtons buttons, QDialogButtonBox::StandardButton defaultButton,
                         QDialogButtonBox::StandardButton selectionButton) {
    MessageBox::setButtons(buttons, defaultButton);
    // The selection button is enabled only while at least one row is selected.
    _selectionButton = selectionButton;
}

void ItemBox::setUpEditAndSort(const QString& title, const QString& header) {
    setType(MessageBox::Question);
    setTitle(title);
    setHeader(header);
    // Rows can be dragged within the list, and sort() reads back the order they end in.
    _list->setDragDropMode(QAbstractItemView::InternalMove);
    _list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Yes is both the default and the selection button, so Edit stays disabled until a row is
    // picked, while Sort does not depend on the selection.
    setButtons(QDialogButtonBox::Yes | QDialogButtonBox::YesToAll | QDialogButtonBox::Cancel, QDialogButtonBox::Yes,
               QDialogButtonBox::Yes);
    button(QDialogButtonBox::Yes)->setText(tr("&Edit..."));
    button(QDialogButtonBox::Yes)->setIcon(QIcon(":/edit.png"));
    button(QDialogButtonBox::YesToAll)->setText(tr("&Sort"));
    button(QDialogButtonBox::YesToAll)->setIcon(QIcon(":/sort.png"));
}

void ItemBox::setUpRemove(const QString& title, const QString& header) {
    setType(MessageBox::Warning);
    setTitle(title);
    setHeader(header);
    _list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    setButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

// These are current row positions, which differ from the original indices once rows have been
// dragged.
std::vector<std::size_t> ItemBox::selectedRows() const {
    std::vector<std::size_t> rows;
    for (int i = 0; i < _list->count(); ++i) {
        if (_list->item(i)->isSelected()) rows.push_back(static_cast<std::size_t>(i));
    }
    return rows;
}

QPushButton* ItemBox::selectionPushButton() const {
    // NoButton stands for no selection button, so setItems and onSelectionChanged leave every
    // button alone.
    return _selectionButton == QDialogButtonBox::NoButton ? nullptr : button(_selectionButton);
}

// Rows are appended, so a second call adds to the list rather than replacing it. tips.value(i)
// gives an empty tip for a row past the end of a shorter tips list.
void ItemBox::setItems(const QStringList& texts, const QStringList& tips) {
    for (int i = 0; i < texts.size(); ++i) {
        auto* item = new QListWidgetItem(texts.at(i), _list);
        item->setData(Qt::UserRole, i);
        if (!tips.isEmpty()) item->setToolTip(tips.value(i));
    }
    if (QPushButton* selection = selectionPushButton()) {
        selection->setEnabled(false);
        // UniqueConnection keeps a repeated setItems from connecting twice, and a double-click
        // presses the selection button.
        connect(_list, &QListWidget::itemSelectionChanged, this, &ItemBox::onSelectionChanged, Qt::UniqueConnection);
        connect(_list, &QListWidget::itemDoubleClicked, selection, &QPushButton::click, Qt::UniqueConnection);
    }
}

void ItemBox::onSelectionChanged() {
    if (QPushButton* selection = selectionPushButton()) selection->setEnabled(!_list->selectedItems().isEmpty());
}

template <class T>
void ItemBox::load(const std::vector<T*>& items) {
    QStringList texts;
    QStringList tips;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Numbering starts at one: the first item named "x" reads "(1) x".
        texts.append(QString("(%1) %2").arg(i + 1).arg(QString::fromStdString(items[i]->getName())));
        // Engine text, shown as text: a name holding markup is never read as rich text.
        tips.append(Operation::preformatted(Operation::escapeHtml(QString::fromStdString(items[i]->toString()))));
    }
    setItems(texts, tips);
}

template <class T>
void ItemBox::sort(std::vector<T*>& items) const {
    // A copy is needed because the vector is overwritten in place. For example, items loaded as a,
    // b, c with c dragged to the top carry indices 2, 0, 1, which gives c, a, b. The list must
    // hold the rows loaded from a vector of the same size, or at() throws std::out_of_range.
    const std::vector<T*> copy = items;
    for (int i = 0; i < _list->count(); ++i) {
        const int index = _list->item(i)->data(Qt::UserRole).toInt();
        items.at(static_cast<std::size_t>(i)) = copy.at(static_cast<std::size_t>(index));
    }
}

// These overloads instantiate the templates for each of the four item types.
void ItemBox::loadItems(const std::vector<ov::InputVariable*>& items) { load(items); }
void ItemBox::loadItems(const std::vector<ov::OutputVariable*>& items) { load(items); }
void ItemBox::loadItems(const std::vector<ov::RuleBlock*>& items) { load(items); }
void ItemBox::loadItems(const std::vector<ov::Term*>& items) { load(items); }
void ItemBox::sortItems(std::vector<ov::InputVariable*>& items) const { sort(items); }
void ItemBox::sortItems(std::vector<ov::OutputVariable*>& items) const { sort(items); }
void ItemBox::sortItems(std::vector<ov::RuleBlock*>& items) const { sort(items); }
void ItemBox::sortItems(std::vector<ov::Term*>& items) const { sort(items); }

}  // namespace ovqt
