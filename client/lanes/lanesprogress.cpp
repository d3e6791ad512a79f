/*
 * Steps a progress bar through a run within 0 and its maximum; a null bar is skipped.
 */
#include "lanesprogress.h"

#include <QProgressBar>

namespace LanesProgress {

void reset(QProgressBar *bar)
{
    if (bar)
        bar->reset();
}

void setMaximum(QProgressBar *bar, int maximum)
{
    if (!bar)
        return;
    bar->setRange(0, maximum);
    if (bar->value() < bar->minimum())
        bar->setValue(0);
}

void step(QProgressBar *bar)
{
    if (!bar)
        return;
    // A reset bar holds its minimum minus one, so qMax makes its first step a value of 1.
    const int value = qMax(bar->value(), 0) + 1;
    bar->setValue(qMin(value, bar->maximum()));
}

void complete(QProgressBar *bar)
{
    if (bar && bar->value() > 0)
        bar->setValue(bar->maximum());
}

} // namespace LanesProgress
