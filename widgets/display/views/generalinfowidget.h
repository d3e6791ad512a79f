#pragma once

#include "groupedwidget.h"

#include <QDateTime>
#include <QVector>

class QLabel;

// The small panel of the main window that shows the radar's measure cycle
// number with the measured cycle rate and the radar's uptime. Fed by the
// radar client's frame signals through the main window; enabled only while
// the radar is busy or working.
//
// The value labels have a fixed size, that of the longest text they show
// in the radar's ranges (a 32-bit cycle count with a rate of up to 99999.9
// cycles a second, an uptime of 32-bit milliseconds), so that the values
// of a frame repaint the labels and lay out nothing. A text that needs more
// room (values beyond those ranges) widens its label once and is shown
// whole. The sizes follow the labels' fonts and style and the language.
// The value labels are opaque (SolidLabel), so that a new value repaints
// the label alone, not the group box and the panel beneath it.
class GeneralInfoWidget : public GroupedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(GeneralInfoWidget)

public:
    // The rate is measured at cycles 1, 201, 401, ... of the radar's count.
    static constexpr quint64 kRateCycles = 200;

    explicit GeneralInfoWidget(QWidget *parent = nullptr);
    ~GeneralInfoWidget() override;

    double cycleRate() const { return m_cycleRate; }

public slots:
    void showRadarState(int state);
    void setFrameDateTimeUtc(QDateTime dateTime);
    void showUptimeInfo(int days, int hours, int minutes, int seconds, int milliseconds);
    void showCycleNumber(qulonglong value);
    void startFilling();
    void finishFilling();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A value label and the room it has for its text: the width of the
    // widest text it was sized for, and what the label adds around its
    // text, as it measures itself.
    struct ValueRoom
    {
        QLabel *label = nullptr;
        qreal textWidth = 0.0;
        int extraWidth = 0;
    };

    // Takes the current frame as the start of the next measurement.
    void startMeasurement(qulonglong cycle);
    // The translated texts that frames fill in, looked up once per language.
    const QString &uptimeFormat();
    const QString &rateFormat();
    // The uptime's text of a day, with the clock's place in it (-1 when the
    // clock is put in by arg()), and the width of the day's text with any
    // clock in range.
    struct UptimeDay
    {
        int days = 0;
        QString text;
        int clockAt = -1;
        qreal width = 0.0;
    };
    const UptimeDay &uptimeDay(int days);
    // The text of the cycle rate shown after the number, made (and
    // measured) once per rate.
    const QString &rateText();
    // Sizes both value labels for the longest texts they show, in their
    // fonts and the language as they are now.
    void fitValueLabels();
    // Sizes the room's label for `longest`, or for the text it shows when
    // that is wider, `longestWidth` being the width that is counted for
    // `longest`.
    static void fitValueLabel(ValueRoom &room, const QString &longest, qreal longestWidth);
    // A fit of the labels after the events of a change of their fonts or
    // style have run.
    void fitValueLabelsLater();
    // Shows text, at most `width` wide, in the room's label: sets it when it
    // differs from the one shown, and widens the label when it needs more
    // room than the label has.
    static void showValue(ValueRoom &room, const QString &text, qreal width);
    // Clears the room's label unless it is empty.
    static void clearValue(ValueRoom &room);

    QDateTime m_frameDateTimeUtc;
    QDateTime m_rateDateTimeUtc;
    // The cycle number at m_rateDateTimeUtc.
    qulonglong m_rateCycleNumber = 0;
    double m_cycleRate = 0.0;
    bool m_ready = false;
    QLabel *m_cycleNoTextLabel = nullptr;
    QLabel *m_uptimeTextLabel = nullptr;
    ValueRoom m_cycleNo;
    ValueRoom m_uptime;
    // The widths of 0 to 20 of the widest digit of the cycle number's font
    // in a row.
    QVector<qreal> m_digitsWidths;
    // The uptime's clock of the widest digits of its font.
    QString m_widestClock;
    bool m_fitPending = false;
    QString m_uptimeFormat;
    QString m_rateFormat;
    UptimeDay m_uptimeDay;
    QString m_rateText;
    qreal m_rateTextWidth = 0.0;
    double m_rateTextRate = 0.0;
};
