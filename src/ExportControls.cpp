/*
 * Implements the controls that the export windows share. A checkable name list is filled and sized
 * to its rows, and a context menu's entry text is applied to every row. runMenu runs a menu that
 * its window may delete while it is open. The combinations count is shown and can prompt a switch
 * to file export through the threshold setting.
 */
#include "ExportControls.h"

#include "MessageBox.h"
#include "Operation.h"
#include "Settings.h"

#include <QCheckBox>
#include <QListWidget>
#include <QSpinBox>

#include <algorithm>

namespace ovqt {
namespace ExportControls {

namespace {

// Counts above this are shown as this value in the total box, which keeps the int cast in
// showCombinations in range.
constexpr qint64 kLargestShown = 999999999;

}  // namespace

void fillCheckList(QListWidget* list, const QStringList& names, int maxRows) {
    list->clear();
    for (const QString& name : names) {
        auto* item = new QListWidgetItem(name, list);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // Alternating colours only once there are more than three rows.
    list->setAlternatingRowColors(list->count() > 3);
    // The list takes the height of its rows, so a fixed-size window grows with it; more rows scroll.
    const int rows = std::max(1, std::min(list->count(), maxRows));
    // An empty list measures a row by the font, so it still keeps one row's height; e.g. 10 names,
    // maxRows 6, rows of 20 px and a 1 px frame give 6*20+2 = 122 px.
    const int rowHeight = list->count() > 0 ? list->sizeHintForRow(0) : list->fontMetrics().height();
    list->setFixedHeight(rows * rowHeight + 2 * list->frameWidth());
}

std::unique_ptr<QMenu> checkListMenu() {
    auto menu = std::make_unique<QMenu>();
    menu->addAction("Activate all");
    menu->addAction("Deactivate all");
    menu->addAction("Activate inverse");
    return menu;
}

void applyCheckListEntry(QListWidget* list, const QString& text) {
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        // The texts must match those added in checkListMenu exactly.
        if (text == "Activate all")
            item->setCheckState(Qt::Checked);
        else if (text == "Deactivate all")
            item->setCheckState(Qt::Unchecked);
        else if (text == "Activate inverse")
            item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

QString runMenu(QWidget* window, QPointer<QMenu>& held, std::unique_ptr<QMenu> menu, const QPoint& at) {
    const QPointer<QWidget> stays(window);
    // Handed to a QPointer so a deletion by the window during exec leaves running null rather than
    // dangling; held lets the window find it.
    const QPointer<QMenu> running(menu.release());
    held = running;
    const QAction* chosen = running->exec(at);
    // Gone meanwhile, the window took the menu along: nothing of either may be touched.
    const QString text = stays && running && chosen ? chosen->text() : QString();
    // When the window already took the menu, running is null and deleting null does nothing.
    delete running.data();
    return text;
}

void showCombinations(QWidget* window, qint64 count, QSpinBox* total, QCheckBox* saveFile, const QString& thresholdKey,
                      const QString& advice) {
    total->setValue(static_cast<int>(std::min(count, kLargestShown)));
    // No question when a file is already chosen or the count is within the threshold.
    if (saveFile->isChecked() || !exceedsThreshold(count, thresholdKey)) return;
    const QString header = "Exporting " + QString::number(count) +
                           " combinations may require too much memory to show in QtOvinta." + advice;
    if (MessageBox::question(window, "Excessive Memory Required", Operation::preformatted(header), QString(),
                             QDialogButtonBox::Yes | QDialogButtonBox::No,
                             QDialogButtonBox::Yes) == QDialogButtonBox::Yes)
        saveFile->setChecked(true);
}

bool exceedsThreshold(qint64 count, const QString& thresholdKey) {
    // The setting is kept between 0 and 1e18; with the default 1e6, a count of 1000001 exceeds it.
    return static_cast<double>(count) > Settings().boundedReal(thresholdKey, "1e6", 0.0, 1e18);
}

}  // namespace ExportControls
}  // namespace ovqt
