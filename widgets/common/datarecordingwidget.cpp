/*
 * Shows a status icon only while both the recording flag and the radar-ready flag are true; each
 * of those two slots updates its flag and recomputes visibility from both. The connection-state
 * slots only hide the icon and leave the flags alone, so the next radar or recording report can
 * show it again.
 */
#include "datarecordingwidget.h"

#include "iconpath.h"
#include "ivexor17client.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPixmap>

namespace {

constexpr int kIconSize = 32;

} // namespace

DataRecordingWidget::DataRecordingWidget(QWidget *parent)
    : QLabel(parent)
{
    setToolTip(tr("TKV Vexor-17 Server is recording raw data"));
    // Without a later font change the icon would never be loaded.
    updatePixmap();
    hide();
}

DataRecordingWidget::~DataRecordingWidget() = default;

void DataRecordingWidget::showConnecting()
{
    hide();
}

void DataRecordingWidget::showConnected()
{
    hide();
}

void DataRecordingWidget::showNotConnected()
{
    hide();
}

void DataRecordingWidget::showDisconnected()
{
    hide();
}

void DataRecordingWidget::showRadarState(int state)
{
    m_radarReady = IVexor17Client::isReady(state);
    setVisible(m_radarReady && m_recording);
}

void DataRecordingWidget::showDataRecording(bool isRecording)
{
    m_recording = isRecording;
    setVisible(m_recording && m_radarReady);
}

void DataRecordingWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange)
        updatePixmap();
    QLabel::changeEvent(event);
}

void DataRecordingWidget::updatePixmap()
{
    const QPixmap icon(
            iconPath(QStringLiteral("data-recording"), kIconSize, QStringLiteral("/widgets")));
    // A missing icon clears the pixmap rather than leaving a stale one.
    if (icon.isNull()) {
        setPixmap(QPixmap());
        return;
    }
    // Example: a 32 px icon under a font 16 px high shows at 16 px.
    setPixmap(icon.scaledToHeight(QFontMetrics(font()).height(), Qt::SmoothTransformation));
}
