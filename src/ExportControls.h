// Controls the export windows share: a list of checkable variable names, filled all checked, as tall as its
// rows up to a limit, with a context menu that checks, unchecks or toggles every entry; and the count of
// combinations, which offers to export to a file when it is too large to show.
#pragma once

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QCheckBox;
class QListWidget;
class QSpinBox;
class QWidget;

namespace ovqt {
namespace ExportControls {

// Replaces the entries by the names, all checked, and fixes the list's height to up to maxRows of them.
void fillCheckList(QListWidget* list, const QStringList& names, int maxRows);
// The entries "Activate all", "Deactivate all" and "Activate inverse"; owned by the caller.
std::unique_ptr<QMenu> checkListMenu();
// Checks, unchecks or toggles every entry as the menu's entry of that text says; another text does nothing.
void applyCheckListEntry(QListWidget* list, const QString& text);
// Runs the menu at the point for the window, which is deleted once closed and so may go while the menu is open.
// The window holds the menu in held and deletes it first when it goes, since the menu's views may be bound to
// the window's engine. The text of the chosen entry; empty when none was chosen or the window went meanwhile.
QString runMenu(QWidget* window, QPointer<QMenu>& held, std::unique_ptr<QMenu> menu, const QPoint& at);

// Shows the count in the total box, cut to what it holds. Unless saveFile is ticked, a count above the
// setting thresholdKey (stored as "1e6" when unset) asks "Excessive Memory Required", whose text goes on
// with advice, and ticks saveFile on Yes.
void showCombinations(QWidget* window, qint64 count, QSpinBox* total, QCheckBox* saveFile, const QString& thresholdKey,
                      const QString& advice);
// Whether the count is above the setting thresholdKey, as showCombinations reads it.
bool exceedsThreshold(qint64 count, const QString& thresholdKey);

}  // namespace ExportControls
}  // namespace ovqt
