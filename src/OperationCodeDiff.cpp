// The code-difference view: the diff of two texts written as coloured HTML into a text editor.
#include "Operation.h"

#include "Diff.h"
#include "diff_match_patch.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextCursor>

namespace ovqt {

void Operation::showCodeDiff(QPlainTextEdit* editor, const QString& oldText, const QString& newText) {
    const diff_match_patch differ;
    QList<Diff> diffs = differ.diff_main(oldText, newText);
    differ.diff_cleanupSemantic(diffs);

    // Fixed colours: the view must read the same whatever term colours the user picked.
    const QString insertion = QColor(0, 191, 0).lighter(150).name();
    const QString deletion = QColor(255, 0, 0).lighter(150).name();
    const QString insertOpen = "<ins style='background:" + insertion + ";white-space: pre;' title='new code'>";
    const QString deleteOpen =
        "<del style='background:" + deletion + "; color: white; white-space: pre;'  title='deleted code'>";
    const QString equalOpen = "<span title='' style='white-space: pre;'>";

    editor->clear();
    QTextCursor cursor = editor->textCursor();
    // One layout at the end instead of one per inserted line.
    cursor.beginEditBlock();
    for (const Diff& diff : diffs) {
        QString open;
        QString close;
        switch (diff.operation) {
            case INSERT:
                open = insertOpen;
                close = "</ins>";
                break;
            case DELETE:
                open = deleteOpen;
                close = "</del>";
                break;
            case EQUAL:
                open = equalOpen;
                close = "</span>";
                break;
        }
        // Every line end becomes exactly one paragraph break, whichever run it belongs to.
        const QStringList lines = escapeHtml(diff.text).split('\n', Qt::KeepEmptyParts);
        for (int i = 0; i < lines.size(); ++i) {
            cursor.insertHtml(open + lines[i] + close);
            if (i + 1 < lines.size()) cursor.insertBlock();
        }
    }
    cursor.endEditBlock();
}

}  // namespace ovqt
