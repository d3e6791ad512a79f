#pragma once

#include <QCoreApplication>

class QWidget;

// The question a window asks before it drops the operator's unapplied edits.
class DiscardQuestion
{
    Q_DECLARE_TR_FUNCTIONS(DiscardQuestion)

public:
    // True when *modified is false or the operator agrees to lose the edits; then *modified
    // becomes false. The question is a message box of parent.
    static bool confirm(QWidget *parent, bool *modified);
};
