#pragma once

#include "groupedwidget.h"

#include "rawroadobject.h"
#include "roadobject.h"

#include <QDateTime>

class QEvent;
class QHBoxLayout;
class QVBoxLayout;
class StateLabel;

// The main window's view for checking the radar against its built-in
// imitator of a moving object: in very large type, the speed of the frame's
// object and the range and azimuth of the frame's first raw point. It takes
// at most one object and one raw point a frame, does nothing while it is not
// visible and is enabled only while the radar is working.
class ImitatorObjectWidget : public GroupedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY(ImitatorObjectWidget)

public:
    static constexpr int kRangeAngleFontPt = 32;
    static constexpr int kNoDataFontPt = 96;
    static constexpr int kSpeedFontPt = 144;
    // The speed label's font shrinks to fit its width, down to this.
    static constexpr int kSmallestSpeedFontPt = 8;

    explicit ImitatorObjectWidget(QWidget *parent = nullptr);
    ~ImitatorObjectWidget() override;

    // The speed text of v m/s: km/h with 2 decimals, the unit on its own
    // line when drawing vertically, never wrapped.
    QString speedText(double speed) const;

public slots:
    void setDrawVertical(bool value);
    void showRadarState(int state);
    void startFilling();
    void setFrameDateTimeUtc(QDateTime dateTime);
    void addObject(RoadObject object);
    void addRawObject(RawRoadObject object);
    void finishFilling();
    // Empties the three labels; the speed label takes the no-data size.
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Gives the speed label the largest font, up to largestPt points, at which its text
    // shows whole in the label's width.
    void fitSpeedFont(int largestPt);
    // The width of the speed label's text at the label's font of the given size.
    qreal speedTextWidth(int pointSize) const;

    bool m_drawVertical = false;
    QDateTime m_frameDateTimeUtc;
    bool m_objectShown = false;
    bool m_rawObjectShown = false;
    // The frame's first object has been looked at, fresh or not: only the
    // first object of a frame is ever shown.
    bool m_objectTaken = false;
    // The size the speed label's text is shown in when it fits.
    int m_speedFontPt = kNoDataFontPt;
    QVBoxLayout *m_layout = nullptr;
    StateLabel *m_speedLabel = nullptr;
    QHBoxLayout *m_rangeAngleLayout = nullptr;
    StateLabel *m_rangeLabel = nullptr;
    StateLabel *m_angleLabel = nullptr;
};
