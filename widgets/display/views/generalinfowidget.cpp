#include "generalinfowidget.h"

#include "backdroplabel.h"
#include "ivexor17client.h"
#include "steadygridlayout.h"

#include <QEvent>
#include <QLabel>

#include <algorithm>

namespace {

constexpr double kMsPerSecond = 1000.0;
// The digits of the largest cycle number.
constexpr int kMaxDigits = 20;
// "%2", the place marker of the uptime's clock.
constexpr int kMarkerLength = 2;

QLabel *newLabel(QWidget *parent, const char *objectName, const QString &text,
                 bool changesOften = false)
{
    // The values change every frame: they repaint over a copy of the group
    // box beneath them instead of making it repaint.
    QLabel *label = changesOften ? new BackdropLabel(parent) : new QLabel(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// Puts value (at most `width` digits) zero-padded to `width` at out.
void putDigits(QChar *out, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        out[i] = QLatin1Char(char('0' + value % 10));
        value /= 10;
    }
}

constexpr int kClockLength = 12;

// True for fields within a clock's range, which "hh:mm:ss.zzz" shows as the
// arg() calls of showUptimeInfo make it.
bool clockFits(int hours, int minutes, int seconds, int milliseconds)
{
    return hours >= 0 && hours <= 99 && minutes >= 0 && minutes <= 99 && seconds >= 0
            && seconds <= 99 && milliseconds >= 0 && milliseconds <= 999;
}

// Puts "hh:mm:ss.zzz" (kClockLength characters) at out.
void putClock(QChar *out, int hours, int minutes, int seconds, int milliseconds)
{
    putDigits(out, hours, 2);
    out[2] = QLatin1Char(':');
    putDigits(out + 3, minutes, 2);
    out[5] = QLatin1Char(':');
    putDigits(out + 6, seconds, 2);
    out[8] = QLatin1Char('.');
    putDigits(out + 9, milliseconds, 3);
}

} // namespace

GeneralInfoWidget::GeneralInfoWidget(QWidget *parent)
    : GroupedWidget(parent)
{
    m_layout = new SteadyGridLayout(this);
    setUpPanel(QStringLiteral("GeneralInfoWidget"), m_layout,
               QStringLiteral("commonInfoWidgetLayout"));

    m_cycleNoTextLabel = newLabel(this, "cycleNoTextLabel", tr("Measure cycle number"));
    m_cycleNoValueLabel = newLabel(this, "cycleNoValueLabel", QString(), true);
    m_uptimeTextLabel = newLabel(this, "uptimeTextLabel", tr("Internal time (uptime)"));
    m_uptimeValueLabel = newLabel(this, "uptimeValueLabel", QString(), true);
    const Qt::Alignment valueAlignment = Qt::AlignRight | Qt::AlignVCenter;
    m_cycleNoValueLabel->setAlignment(valueAlignment);
    m_uptimeValueLabel->setAlignment(valueAlignment);
    m_layout->addWidget(m_cycleNoTextLabel, 0, 0);
    m_layout->addWidget(m_cycleNoValueLabel, 0, 1);
    m_layout->addWidget(m_uptimeTextLabel, 1, 0);
    m_layout->addWidget(m_uptimeValueLabel, 1, 1);

    showRadarState(0);
}

GeneralInfoWidget::~GeneralInfoWidget() = default;

void GeneralInfoWidget::showRadarState(int state)
{
    m_ready = IVexor17Client::isReady(state);
    if (!m_ready) {
        m_rateDateTimeUtc = QDateTime();
        m_rateCycleNumber = 0;
        m_cycleRate = 0.0;
        m_layout->clearLabel(m_cycleNoValueLabel);
        m_layout->clearLabel(m_uptimeValueLabel);
    }
    setEnabled(m_ready);
}

void GeneralInfoWidget::setFrameDateTimeUtc(QDateTime dateTime)
{
    m_frameDateTimeUtc = dateTime;
}

void GeneralInfoWidget::showUptimeInfo(int days, int hours, int minutes, int seconds,
                                       int milliseconds)
{
    // Built from the fields rather than through QTime, so that a value out
    // of a clock's range still shows as the radar sent it.
    if (!clockFits(hours, minutes, seconds, milliseconds)) {
        const QString time = QStringLiteral("%1:%2:%3.%4")
                                     .arg(twoDigits(hours), twoDigits(minutes), twoDigits(seconds))
                                     .arg(milliseconds, 3, 10, QLatin1Char('0'));
        m_layout->setLabelText(m_uptimeValueLabel, uptimeFormat().arg(days).arg(time));
        return;
    }
    // The text of every frame is put together directly: the day's text
    // around the clock, then the clock.
    const UptimeDay &day = uptimeDay(days);
    if (day.clockAt < 0) {
        QString time(kClockLength, Qt::Uninitialized);
        putClock(time.data(), hours, minutes, seconds, milliseconds);
        m_layout->setLabelText(m_uptimeValueLabel, day.text.arg(time));
        return;
    }
    const int after = day.text.size() - day.clockAt - kMarkerLength;
    QString text(day.clockAt + kClockLength + after, Qt::Uninitialized);
    QChar *out = text.data();
    std::copy_n(day.text.constData(), day.clockAt, out);
    putClock(out + day.clockAt, hours, minutes, seconds, milliseconds);
    std::copy_n(day.text.constData() + day.clockAt + kMarkerLength, after,
                out + day.clockAt + kClockLength);
    m_layout->setLabelText(m_uptimeValueLabel, text);
}

const GeneralInfoWidget::UptimeDay &GeneralInfoWidget::uptimeDay(int days)
{
    if (!m_uptimeDay.text.isNull() && m_uptimeDay.days == days)
        return m_uptimeDay;
    // The day put in: what is left is the clock's place marker, which
    // arg() replaces by the clock, unless the text holds another '%'.
    m_uptimeDay.days = days;
    m_uptimeDay.text = uptimeFormat().arg(days);
    const int marker = m_uptimeDay.text.indexOf(QLatin1Char('%'));
    const int end = marker + kMarkerLength;
    const bool plain = marker >= 0
            && m_uptimeDay.text.midRef(marker, kMarkerLength) == QLatin1String("%2")
            && (end == m_uptimeDay.text.size() || !m_uptimeDay.text.at(end).isDigit())
            && m_uptimeDay.text.indexOf(QLatin1Char('%'), marker + 1) < 0;
    m_uptimeDay.clockAt = plain ? marker : -1;
    return m_uptimeDay;
}

void GeneralInfoWidget::startMeasurement(qulonglong cycle)
{
    m_rateDateTimeUtc = m_frameDateTimeUtc;
    m_rateCycleNumber = cycle;
}

void GeneralInfoWidget::showCycleNumber(qulonglong value)
{
    if (m_ready) {
        const bool measuring = m_rateDateTimeUtc.isValid();
        if (measuring && value <= m_rateCycleNumber) {
            // The count went back (the radar restarted, or a recording
            // looped): no rate can be made of it; measure afresh from here.
            m_cycleRate = 0.0;
            startMeasurement(value);
        } else if (value % kRateCycles == 1
                   || (measuring && value - m_rateCycleNumber >= kRateCycles)) {
            // The cycles actually counted since the last measurement, so a
            // lost frame neither halves the rate nor skips a measurement.
            const qint64 ms = measuring ? m_rateDateTimeUtc.msecsTo(m_frameDateTimeUtc) : 0;
            m_cycleRate =
                    ms > 0 ? double(value - m_rateCycleNumber) * kMsPerSecond / double(ms) : 0.0;
            startMeasurement(value);
        }
    }

    // The number's digits, then the rate's text, in one go.
    const QString rate = m_ready && m_cycleRate > 0.0 ? rateText() : QString();
    char digits[kMaxDigits];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0);
    QString text(count + rate.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < count; ++i)
        out[i] = QLatin1Char(digits[count - 1 - i]);
    std::copy_n(rate.constData(), rate.size(), out + count);
    m_layout->setLabelText(m_cycleNoValueLabel, text);
}

const QString &GeneralInfoWidget::rateText()
{
    if (m_rateText.isNull() || m_rateTextRate != m_cycleRate) {
        m_rateTextRate = m_cycleRate;
        m_rateText = rateFormat().arg(QString::number(m_cycleRate, 'f', 1));
    }
    return m_rateText;
}

void GeneralInfoWidget::changeEvent(QEvent *event)
{
    GroupedWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_uptimeFormat.clear();
        m_rateFormat.clear();
        m_uptimeDay = UptimeDay();
        m_rateText.clear();
    }
}

const QString &GeneralInfoWidget::uptimeFormat()
{
    if (m_uptimeFormat.isNull())
        m_uptimeFormat = tr("%1 day(s) %2");
    return m_uptimeFormat;
}

const QString &GeneralInfoWidget::rateFormat()
{
    if (m_rateFormat.isNull())
        m_rateFormat = tr(" (%1 c/s)");
    return m_rateFormat;
}

void GeneralInfoWidget::startFilling()
{
    setUpdatesEnabled(false);
}

void GeneralInfoWidget::finishFilling()
{
    setUpdatesEnabled(true);
}
