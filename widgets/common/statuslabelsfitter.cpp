/*
 * Caps the maximum widths of a status bar's state labels so that together they fit the bar's
 * width. Each label is switched to eliding and held through a guarded pointer. The labels are
 * fitted again whenever the bar requests a layout or is resized.
 */
#include "statuslabelsfitter.h"

#include "statelabel.h"

#include <QEvent>
#include <QStatusBar>
#include <QVector>

#include <algorithm>

StatusLabelsFitter::StatusLabelsFitter(QStatusBar *statusBar, const QList<StateLabel *> &labels)
    : QObject(statusBar),
      m_statusBar(statusBar)
{
    for (StateLabel *label : labels) {
        label->setElidesText(true);
        m_labels.append(label);
    }
    statusBar->installEventFilter(this);
}

StatusLabelsFitter::~StatusLabelsFitter() = default;

void StatusLabelsFitter::fit()
{
    QList<StateLabel *> shown;
    QVector<int> wholes;
    int laidOut = 0;
    for (const QPointer<StateLabel> &label : qAsConst(m_labels)) {
        if (!label || label->isHidden())
            continue;
        const int whole = label->sizeHint().width();
        shown.append(label);
        wholes.append(whole);
        laidOut += qMin(whole, label->maximumWidth());
    }
    if (shown.isEmpty())
        return;

    // What the rest of the status bar asks for stays as it is.
    int left = m_statusBar->width() - (m_statusBar->sizeHint().width() - laidOut);
    std::sort(wholes.begin(), wholes.end());
    int limit = QWIDGETSIZE_MAX;
    for (int i = 0; i < wholes.size(); ++i) {
        // Sorted widths are filled in turn: with 300 left and widths 50, 150 and 200, the 50 fits
        // its share of 100 and leaves 250, then 150 exceeds its share of 125, so the limit is 125.
        const int share = left / (wholes.size() - i);
        if (wholes.at(i) > share) {
            limit = qMax(share, 0);
            break;
        }
        left -= wholes.at(i);
    }
    for (StateLabel *label : qAsConst(shown))
        label->setMaximumWidth(label->sizeHint().width() <= limit ? QWIDGETSIZE_MAX : limit);
}

bool StatusLabelsFitter::eventFilter(QObject *watched, QEvent *event)
{
    // Before every new layout of the status bar, and with every new width.
    if (watched == m_statusBar
        && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        fit();
    return QObject::eventFilter(watched, event);
}
