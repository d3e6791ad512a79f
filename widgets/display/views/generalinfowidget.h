#pragma once

#include "groupedwidget.h"

#include <QDateTime>

class QLabel;
class SteadyGridLayout;

// The small panel of the main window that shows the radar's measure cycle
// number with the measured cycle rate and the radar's uptime. Fed by the
// radar client's frame signals through the main window; enabled only while
// the radar is busy or working.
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

private:
    // Takes the current frame as the start of the next measurement.
    void startMeasurement(qulonglong cycle);
    // The translated texts that frames fill in, looked up once per language.
    const QString &uptimeFormat();
    const QString &rateFormat();
    // The uptime's text of a day, with the clock's place in it (-1 when the
    // clock is put in by arg()).
    struct UptimeDay
    {
        int days = 0;
        QString text;
        int clockAt = -1;
    };
    const UptimeDay &uptimeDay(int days);
    // The text of the cycle rate shown after the number, made once per rate.
    const QString &rateText();

    QDateTime m_frameDateTimeUtc;
    QDateTime m_rateDateTimeUtc;
    // The cycle number at m_rateDateTimeUtc.
    qulonglong m_rateCycleNumber = 0;
    double m_cycleRate = 0.0;
    bool m_ready = false;
    // Redone only when a value's text changes its size.
    SteadyGridLayout *m_layout = nullptr;
    QLabel *m_cycleNoTextLabel = nullptr;
    QLabel *m_cycleNoValueLabel = nullptr;
    QLabel *m_uptimeTextLabel = nullptr;
    QLabel *m_uptimeValueLabel = nullptr;
    QString m_uptimeFormat;
    QString m_rateFormat;
    UptimeDay m_uptimeDay;
    QString m_rateText;
    double m_rateTextRate = 0.0;
};
