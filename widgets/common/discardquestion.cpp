#include "discardquestion.h"

#include <QMessageBox>

// Asks only when there are edits. Any answer other than Yes keeps the edits and returns false.
bool DiscardQuestion::confirm(QWidget *parent, bool *modified)
{
    if (!*modified)
        return true;
    const QMessageBox::StandardButton answer = QMessageBox::question(
            parent, tr("Warning"), tr("All unsaved data will be lost. Continue?"),
            QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return false;
    *modified = false;
    return true;
}
