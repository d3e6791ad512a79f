#pragma once

#include "collapsiblegroupbox.h"
#include "generalinfowidget.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

// The general information as the main window holds it: the panel in its
// collapsible group box at the top of a window, fed what the frames of a
// radar bring it. Header only: the tests and the benchmark that take it link
// the display.
class GeneralInfoWindow
{
public:
    // What a frame brings the panel: its time, its cycle number and the
    // radar's uptime.
    struct Frame
    {
        QDateTime time;
        qulonglong cycle = 0;
        qint64 uptimeMs = 0;
    };

    static constexpr int kRadarWorking = 2;
    static constexpr qint64 kMsPerDay = 86400000;

    GeneralInfoWindow()
    {
        auto *outer = new QVBoxLayout(&window);
        box = new CollapsibleGroupBox(&window);
        box->setTitle(QStringLiteral("General info   "));
        box->setBacklighted(false);
        outer->addWidget(box);
        outer->addStretch();
        auto *boxLayout = new QHBoxLayout(box);
        boxLayout->setSpacing(8);
        boxLayout->setContentsMargins(8, 8, 8, 8);
        panel = new GeneralInfoWidget(box);
        boxLayout->addWidget(panel);
        window.resize(360, 160);
    }

    // The panel's slots as the radar client calls them for a frame.
    void feed(const Frame &frame)
    {
        const qint64 ms = frame.uptimeMs;
        panel->setFrameDateTimeUtc(frame.time);
        panel->showCycleNumber(frame.cycle);
        panel->showUptimeInfo(int(ms / kMsPerDay), int(ms / 3600000 % 24), int(ms / 60000 % 60),
                              int(ms / 1000 % 60), int(ms % 1000));
    }

    QLabel *label(const char *name) const
    {
        return panel->findChild<QLabel *>(QLatin1String(name));
    }
    QLabel *cycleValue() const { return label("cycleNoValueLabel"); }
    QLabel *uptimeValue() const { return label("uptimeValueLabel"); }

    // Runs what is pending: layouts, then paints.
    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // What the shown window has on the screen: what its paints so far left
    // there, not a paint made for the asking.
    QImage screen() const
    {
        return window.windowHandle()->screen()->grabWindow(window.winId()).toImage();
    }

    QWidget window;
    CollapsibleGroupBox *box = nullptr;
    GeneralInfoWidget *panel = nullptr;
};
