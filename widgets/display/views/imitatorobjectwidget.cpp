/*
 * Shows one road object per radar frame in large type: its speed and, for a raw object, its range
 * and azimuth. Each frame runs between startFilling and finishFilling, which reset the per-frame
 * flags and hold repaints off. Between them, addObject and addRawObject each take only the first
 * object of the frame. finishFilling then keeps what was set, in black, or puts a red "no data" in
 * its place. The speed font is fitted to the label's width, and fitted again when that width
 * changes, by laying out the label's rich text at trial point sizes.
 */
#include "imitatorobjectwidget.h"

#include "ivexor17client.h"
#include "speedunits.h"
#include "statelabel.h"

#include <QColor>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QSizePolicy>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QtMath>


ImitatorObjectWidget::ImitatorObjectWidget(QWidget *parent)
    : GroupedWidget(parent)
{
    m_layout = new QVBoxLayout(this);
    setUpPanel(QStringLiteral("ImitatorObjectWidget"), m_layout,
               QStringLiteral("imitatorObjectWidgetLayout"));

    m_speedLabel = new StateLabel(this);
    m_speedLabel->setObjectName(QStringLiteral("speedLabel"));
    // The speed is shown in 96 to 144 points: its width must never force the
    // main window wider than the screen, so the label takes what it is given,
    // and its font shrinks to fit that.
    m_speedLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    m_speedLabel->setTextFormat(Qt::RichText);
    m_speedLabel->setAlignment(Qt::AlignCenter);
    m_layout->addWidget(m_speedLabel);
    // Watched for resizes, which fit the speed font to the new width.
    m_speedLabel->installEventFilter(this);

    m_rangeAngleLayout = new QHBoxLayout();
    m_rangeAngleLayout->setObjectName(QStringLiteral("rangeAngleLayout"));
    m_rangeAngleLayout->setSpacing(kPanelSpacing);
    m_rangeLabel = new StateLabel(this);
    m_rangeLabel->setObjectName(QStringLiteral("rangeLabel"));
    m_rangeLabel->setTextFormat(Qt::PlainText);
    m_angleLabel = new StateLabel(this);
    m_angleLabel->setObjectName(QStringLiteral("angleLabel"));
    m_angleLabel->setTextFormat(Qt::PlainText);
    m_angleLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_rangeLabel->setFontPointSize(kRangeAngleFontPt);
    m_angleLabel->setFontPointSize(kRangeAngleFontPt);
    m_rangeAngleLayout->addWidget(m_rangeLabel);
    m_rangeAngleLayout->addWidget(m_angleLabel);
    m_layout->addLayout(m_rangeAngleLayout);

    showRadarState(0);
}

ImitatorObjectWidget::~ImitatorObjectWidget() = default;

QString ImitatorObjectWidget::speedText(double speed) const
{
    return QString::number(speed * kMpsToKmh, 'f', 2)
            + (m_drawVertical ? QStringLiteral("<br>") : QStringLiteral(" "))
            + QStringLiteral("<nobr>") + tr("km/h").toHtmlEscaped() + QStringLiteral("</nobr>");
}

void ImitatorObjectWidget::setDrawVertical(bool value)
{
    // Takes effect with the next text that is set; the text already shown is not rebuilt.
    m_drawVertical = value;
}

void ImitatorObjectWidget::showRadarState(int state)
{
    // Outside the working state the frame is emptied at once: with no object added, finishFilling
    // shows "no data" in red.
    if (!IVexor17Client::isWorking(state)) {
        startFilling();
        finishFilling();
    }
    setEnabled(IVexor17Client::isWorking(state));
}

void ImitatorObjectWidget::startFilling()
{
    // While hidden, no frame is tracked and updates stay on; finishFilling skips too, so the two
    // stay paired.
    if (!isVisible())
        return;
    m_objectShown = false;
    m_rawObjectShown = false;
    m_objectTaken = false;
    setUpdatesEnabled(false);
}

void ImitatorObjectWidget::setFrameDateTimeUtc(QDateTime dateTime)
{
    m_frameDateTimeUtc = dateTime;
}

void ImitatorObjectWidget::addObject(RoadObject object)
{
    if (!isVisible() || m_objectShown || m_objectTaken)
        return;
    // The frame's first object is taken even when stale, so no later object of that frame is
    // shown; only one updated at the frame's time is.
    m_objectTaken = true;
    if (object.updated != m_frameDateTimeUtc)
        return;
    m_objectShown = true;
    // A tracked object has no range or angle, so those of a raw object in the same frame are
    // cleared.
    m_rangeLabel->clear();
    m_angleLabel->clear();
    m_speedLabel->setText(speedText(object.speedX));
}

void ImitatorObjectWidget::addRawObject(RawRoadObject object)
{
    if (!isVisible() || m_rawObjectShown)
        return;
    m_rawObjectShown = true;
    m_rangeLabel->setText(QString::number(object.range, 'f', 1) + QLatin1Char(' ') + tr("m"));
    // The azimuth comes in radians and is shown in degrees with one decimal.
    m_angleLabel->setText(QString::number(qRadiansToDegrees(object.azimuth), 'f', 1)
                          + QLatin1Char(' ') + tr("°"));
    m_speedLabel->setText(speedText(object.radialSpeed));
}

void ImitatorObjectWidget::finishFilling()
{
    if (!isVisible())
        return;
    // With no tracked object the frame counts as empty: any raw object's texts set since
    // startFilling are replaced before updates resume, so they are never painted.
    if (m_objectShown) {
        m_speedLabel->setTextColor(QColor(0, 0, 0));
        fitSpeedFont(kSpeedFontPt);
    } else {
        m_rangeLabel->clear();
        m_angleLabel->clear();
        m_speedLabel->setText(m_drawVertical ? tr("no<br>data") : tr("no data"));
        m_speedLabel->setTextColor(StateLabel::redTextColor());
        fitSpeedFont(kNoDataFontPt);
    }
    setUpdatesEnabled(true);
}

void ImitatorObjectWidget::clear()
{
    m_rangeLabel->clear();
    m_angleLabel->clear();
    m_speedLabel->clear();
    fitSpeedFont(kNoDataFontPt);
}

bool ImitatorObjectWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_speedLabel && event->type() == QEvent::Resize) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        // Only the width decides what fits; m_speedFontPt keeps the largest size of the last fit,
        // so the font can grow back as the label widens.
        if (resize->size().width() != resize->oldSize().width())
            fitSpeedFont(m_speedFontPt);
    }
    return GroupedWidget::eventFilter(watched, event);
}

void ImitatorObjectWidget::fitSpeedFont(int largestPt)
{
    m_speedFontPt = largestPt;
    int size = largestPt;
    if (!m_speedLabel->text().isEmpty()) {
        const qreal room = m_speedLabel->contentsRect().width() - 2 * m_speedLabel->margin();
        const qreal width = speedTextWidth(size);
        // The text's width grows about as its size: that guess, then down to what fits.
        if (width > room && width > 0)
            size = qBound(kSmallestSpeedFontPt, qFloor(size * room / width), size - 1);
        while (size > kSmallestSpeedFontPt && speedTextWidth(size) > room)
            --size;
    }
    m_speedLabel->setFontPointSize(size);
}

qreal ImitatorObjectWidget::speedTextWidth(int pointSize) const
{
    // Laid out as the label lays out its rich text: a document without margin.
    QFont font = m_speedLabel->font();
    font.setPointSize(pointSize);
    // A fresh document for each measurement, since one fit may lay the text out at several sizes.
    QTextDocument document;
    document.setDocumentMargin(0);
    document.setDefaultFont(font);
    document.setHtml(m_speedLabel->text());
    return document.idealWidth();
}
