#include "generalinfowidget.h"

#include "ivexor17client.h"
#include "solidlabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QLabel>
#include <QtMath>

#include <algorithm>

namespace {

constexpr double kMsPerSecond = 1000.0;
// The digits of the largest cycle number.
constexpr int kMaxDigits = 20;
// "%2", the place marker of the uptime's clock.
constexpr int kMarkerLength = 2;
// The longest values that the radar sends, which the value labels are
// sized for: its cycle count has 32 bits, its uptime 32 bits of
// milliseconds (under 50 days). The rate is sized for a few hundred
// frames that come in a burst.
constexpr int kCycleDigits = 10;
constexpr int kRateDigits = 5;
constexpr int kUptimeDayDigits = 2;

template<typename Label = QLabel>
Label *newLabel(QWidget *parent, const char *objectName, const QString &text)
{
    auto *label = new Label(parent);
    label->setObjectName(QLatin1String(objectName));
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    return label;
}

// The digit of the widest advance in the font of metrics.
QChar widestDigit(const QFontMetricsF &metrics)
{
    QChar widest = QLatin1Char('0');
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (metrics.horizontalAdvance(QLatin1Char(digit)) > metrics.horizontalAdvance(widest))
            widest = QLatin1Char(digit);
    }
    return widest;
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
    auto *layout = new QGridLayout(this);
    setUpPanel(QStringLiteral("GeneralInfoWidget"), layout,
               QStringLiteral("commonInfoWidgetLayout"));

    m_cycleNoTextLabel = newLabel(this, "cycleNoTextLabel", tr("Measure cycle number"));
    // The values change with every frame: their labels are opaque, so that
    // a new value repaints the label alone.
    m_cycleNo.label = newLabel<SolidLabel>(this, "cycleNoValueLabel", QString());
    m_uptimeTextLabel = newLabel(this, "uptimeTextLabel", tr("Internal time (uptime)"));
    m_uptime.label = newLabel<SolidLabel>(this, "uptimeValueLabel", QString());
    const Qt::Alignment valueAlignment = Qt::AlignRight | Qt::AlignVCenter;
    for (QLabel *value : { m_cycleNo.label, m_uptime.label }) {
        value->setAlignment(valueAlignment);
        // Their sizes follow their fonts and style.
        value->installEventFilter(this);
    }
    // The values end at the right of their column whatever their widths.
    layout->addWidget(m_cycleNoTextLabel, 0, 0);
    layout->addWidget(m_cycleNo.label, 0, 1, valueAlignment);
    layout->addWidget(m_uptimeTextLabel, 1, 0);
    layout->addWidget(m_uptime.label, 1, 1, valueAlignment);

    showRadarState(0);
    fitValueLabels();
}

GeneralInfoWidget::~GeneralInfoWidget() = default;

void GeneralInfoWidget::showRadarState(int state)
{
    m_ready = IVexor17Client::isReady(state);
    if (!m_ready) {
        m_rateDateTimeUtc = QDateTime();
        m_rateCycleNumber = 0;
        m_cycleRate = 0.0;
        clearValue(m_cycleNo);
        clearValue(m_uptime);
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
        const QString text = uptimeFormat().arg(days).arg(time);
        showValue(m_uptime, text, QFontMetricsF(m_uptime.label->font()).horizontalAdvance(text));
        return;
    }
    // The text of every frame is put together directly: the day's text
    // around the clock, then the clock.
    const UptimeDay &day = uptimeDay(days);
    if (day.clockAt < 0) {
        QString time(kClockLength, Qt::Uninitialized);
        putClock(time.data(), hours, minutes, seconds, milliseconds);
        showValue(m_uptime, day.text.arg(time), day.width);
        return;
    }
    const int after = day.text.size() - day.clockAt - kMarkerLength;
    QString text(day.clockAt + kClockLength + after, Qt::Uninitialized);
    QChar *out = text.data();
    std::copy_n(day.text.constData(), day.clockAt, out);
    putClock(out + day.clockAt, hours, minutes, seconds, milliseconds);
    std::copy_n(day.text.constData() + day.clockAt + kMarkerLength, after,
                out + day.clockAt + kClockLength);
    showValue(m_uptime, text, day.width);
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
    // Every clock in range is at most as wide as that of the widest digits.
    m_uptimeDay.width = QFontMetricsF(m_uptime.label->font())
                                .horizontalAdvance(m_uptimeDay.text.arg(m_widestClock));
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
    showValue(m_cycleNo, text, m_digitsWidths.at(count) + (rate.isEmpty() ? 0.0 : m_rateTextWidth));
}

const QString &GeneralInfoWidget::rateText()
{
    if (m_rateText.isNull() || m_rateTextRate != m_cycleRate) {
        m_rateTextRate = m_cycleRate;
        m_rateText = rateFormat().arg(QString::number(m_cycleRate, 'f', 1));
        m_rateTextWidth = QFontMetricsF(m_cycleNo.label->font()).horizontalAdvance(m_rateText);
    }
    return m_rateText;
}

void GeneralInfoWidget::changeEvent(QEvent *event)
{
    GroupedWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        m_uptimeFormat.clear();
        m_rateFormat.clear();
        // The texts of the new language may be longer.
        fitValueLabels();
    }
}

bool GeneralInfoWidget::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == m_cycleNo.label || watched == m_uptime.label)
        && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        fitValueLabelsLater();
    return GroupedWidget::eventFilter(watched, event);
}

void GeneralInfoWidget::fitValueLabelsLater()
{
    // After the label has taken the change itself.
    if (m_fitPending)
        return;
    m_fitPending = true;
    QMetaObject::invokeMethod(this, [this] { fitValueLabels(); }, Qt::QueuedConnection);
}

void GeneralInfoWidget::fitValueLabels()
{
    m_fitPending = false;
    // The widths measured in the fonts before.
    m_uptimeDay = UptimeDay();
    m_rateText.clear();

    // The cycle number: the widest digits, and the widest rate after them.
    // Its texts are measured by their parts, the digits and the rate.
    const QFontMetricsF cycleMetrics(m_cycleNo.label->font());
    const QChar digit = widestDigit(cycleMetrics);
    m_digitsWidths.resize(kMaxDigits + 1);
    for (int count = 0; count <= kMaxDigits; ++count)
        m_digitsWidths[count] = cycleMetrics.horizontalAdvance(QString(count, digit));
    const QString widestRate =
            rateFormat().arg(QString(kRateDigits, digit) + QLatin1Char('.') + digit);
    fitValueLabel(m_cycleNo, QString(kCycleDigits, digit) + widestRate,
                  m_digitsWidths.at(kCycleDigits) + cycleMetrics.horizontalAdvance(widestRate));

    // The uptime: the day of the widest digits with the clock of the widest.
    const QFontMetricsF uptimeMetrics(m_uptime.label->font());
    const QChar clockDigit = widestDigit(uptimeMetrics);
    m_widestClock = QString(kClockLength, clockDigit);
    m_widestClock[2] = QLatin1Char(':');
    m_widestClock[5] = QLatin1Char(':');
    m_widestClock[8] = QLatin1Char('.');
    const QString widestUptime =
            uptimeFormat().arg(QString(kUptimeDayDigits, clockDigit)).arg(m_widestClock);
    fitValueLabel(m_uptime, widestUptime, uptimeMetrics.horizontalAdvance(widestUptime));
}

void GeneralInfoWidget::fitValueLabel(ValueRoom &room, const QString &longest,
                                      qreal longestWidth)
{
    QLabel *label = room.label;
    const QFontMetricsF metrics(label->font());
    const QString shown = label->text();
    const qreal shownWidth = metrics.horizontalAdvance(shown);
    const QString &sized = shownWidth > longestWidth ? shown : longest;
    room.textWidth = std::max(longestWidth, shownWidth);
    // What the label adds around its text (margins, indent, frame), as it
    // measures a text itself, free of the size it had.
    label->setMinimumSize(0, 0);
    label->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    label->setText(sized);
    const QSize hint = label->sizeHint();
    room.extraWidth = hint.width() - qCeil(metrics.horizontalAdvance(sized));
    if (shown.isEmpty())
        label->clear();
    else
        label->setText(shown);
    label->setFixedSize(qCeil(room.textWidth) + room.extraWidth, hint.height());
}

void GeneralInfoWidget::showValue(ValueRoom &room, const QString &text, qreal width)
{
    if (width > room.textWidth) {
        // Beyond what the label was sized for: it grows, once, to show the
        // text whole.
        room.textWidth = width;
        room.label->setFixedWidth(qCeil(width) + room.extraWidth);
    }
    // A label of a fixed size takes a new text without a new layout: it
    // repaints itself alone.
    if (room.label->text() != text)
        room.label->setText(text);
}

void GeneralInfoWidget::clearValue(ValueRoom &room)
{
    if (!room.label->text().isEmpty())
        room.label->clear();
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
