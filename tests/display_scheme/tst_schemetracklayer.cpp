#include "connectwarnings.h"
#include "schemetracklayer.h"
#include "schemetracks.h"
#include "trackpainter.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <vector>

// The track layer against the painter drawing every track in order over the
// layers beneath, pixel for pixel after every frame, with traffic as dense
// as the radar's full load: files of slow vehicles side by side in both
// lanes, whose long tracks overlap and whose ends move by a pixel every few
// frames. Tracks in colours that are not opaque are drawn by their pieces,
// whose overlaps blend twice: there the layer is compared with its own
// picture drawn whole.

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 420;
constexpr qint64 kFrameMs = 50;
// The road drawn vertically at 4 px/m, X 0 at the bottom.
const SchemeMapping kMapping(true, 4.0, 4.0, kWidth / 2, kHeight - 10);

// Files of vehicles along both lanes of a 100-m road, round and round, out
// of sight for a while past its end; they sway across their lane, and now
// and then one stands still for a while. Pace above 1 drives and sways them
// that much faster.
class DenseTraffic
{
public:
    DenseTraffic(quint32 seed, int files, int perFile, double pace)
        : m_random(seed),
          m_pace(pace)
    {
        for (int file = 0; file < files; ++file) {
            for (int k = 0; k < perFile; ++k) {
                Vehicle vehicle;
                vehicle.id = quint8(file * perFile + k);
                vehicle.direction = file % 2 == 0 ? 1 : -1;
                vehicle.speed = (1.0 + 0.15 * file) * pace;
                vehicle.x = std::fmod(3.0 + k * 104.0 / perFile + 0.7 * file, 104.0) - 2.0;
                vehicle.lateral = vehicle.direction * (1.75 + 0.6 * ((file / 2) % 3 - 1));
                vehicle.phase = 0.9 * vehicle.id;
                m_vehicles.push_back(vehicle);
            }
        }
    }

    // The objects on the road at the next frame, and their draw order as the
    // object helper gives it: oncoming by ascending X, then the others by
    // descending X.
    void step(const QDateTime &time, QMap<quint8, RoadObject> *objects, QVector<quint8> *order)
    {
        m_time += m_pace * kFrameMs / 1000.0;
        objects->clear();
        for (Vehicle &vehicle : m_vehicles) {
            if (vehicle.standing > 0)
                --vehicle.standing;
            else if (m_random.bounded(2000) == 0)
                vehicle.standing = 20 + int(m_random.bounded(60));
            else
                vehicle.x += vehicle.direction * vehicle.speed * kFrameMs / 1000.0;
            if (vehicle.x > 102.0)
                vehicle.x -= 104.0;
            else if (vehicle.x < -2.0)
                vehicle.x += 104.0;
            if (vehicle.x < 0.0 || vehicle.x > 100.0)
                continue;
            const double y = vehicle.lateral + 0.3 * std::sin(0.25 * m_time + vehicle.phase);
            // In the radar's steps of 0.064 m.
            const auto step = [](double v) { return std::round(v / 0.064) * 0.064; };
            objects->insert(vehicle.id, RoadObject(vehicle.id, vehicle.direction * vehicle.speed,
                                                   0.0, step(vehicle.x), step(y), 4.0, time));
        }
        std::vector<const RoadObject *> sorted;
        for (const RoadObject &object : *objects)
            sorted.push_back(&object);
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const RoadObject *a, const RoadObject *b) {
                             const bool aOncoming = a->speedX < 0;
                             const bool bOncoming = b->speedX < 0;
                             if (aOncoming != bOncoming)
                                 return aOncoming;
                             return aOncoming ? a->rangeX < b->rangeX : a->rangeX > b->rangeX;
                         });
        order->clear();
        for (const RoadObject *object : sorted)
            order->append(object->id);
    }

private:
    struct Vehicle
    {
        quint8 id = 0;
        int direction = 1;
        double speed = 0.0;
        double x = 0.0;
        double lateral = 0.0;
        double phase = 0.0;
        int standing = 0;
    };

    QRandomGenerator m_random;
    double m_pace = 1.0;
    std::vector<Vehicle> m_vehicles;
    double m_time = 0.0;
};

// The layers beneath the tracks: opaque, with detail.
QImage underlay(QImage::Format format)
{
    QImage image(kWidth, kHeight, format);
    image.fill(QColor(30, 34, 40));
    QPainter painter(&image);
    painter.setPen(QColor(220, 220, 220));
    for (int y = 5; y < kHeight; y += 23)
        painter.drawLine(0, y, kWidth, y + 7);
    painter.fillRect(QRect(kWidth / 2 - 1, 0, 3, kHeight), QColor(250, 200, 0));
    return image;
}

// Every track drawn by the painter in order over the underlay.
QImage drawnInOrder(const QImage &beneath, const QVector<quint8> &order,
                    const SchemeTracks &tracks, const QVector<QColor> &colors)
{
    QImage image = beneath.copy();
    QPainter painter(&image);
    for (int i = 0; i < order.size(); ++i) {
        const QPolygon track = tracks.widgetTrack(order.at(i));
        if (track.size() < 2)
            continue;
        painter.setBrush(colors.at(i));
        TrackPainter::drawLine(painter, track, colors.at(i), 2);
        painter.setPen(Qt::NoPen);
        painter.drawRects(TrackPainter::marks(track));
    }
    return image;
}

QString difference(const QImage &expected, const QImage &actual)
{
    int count = 0;
    QPoint first;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            if (expected.pixel(x, y) != actual.pixel(x, y) && count++ == 0)
                first = QPoint(x, y);
        }
    }
    if (count == 0)
        return QString();
    return QStringLiteral("%1 pixels differ, the first at %2,%3: %4 instead of %5")
            .arg(count)
            .arg(first.x())
            .arg(first.y())
            .arg(actual.pixel(first), 8, 16, QLatin1Char('0'))
            .arg(expected.pixel(first), 8, 16, QLatin1Char('0'));
}

} // namespace

class tst_SchemeTrackLayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void asDrawnInOrder_data();
    void asDrawnInOrder();
};

void tst_SchemeTrackLayer::initTestCase()
{
    ConnectWarnings::install();
}

void tst_SchemeTrackLayer::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_SchemeTrackLayer::asDrawnInOrder_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<double>("pace");
    // A colour with this alpha for every fifth id (255: all opaque).
    QTest::addColumn<int>("alpha");
    // Filled front to back only: a paint draws the areas that changed, not
    // their whole tiles.
    QTest::addColumn<bool>("filled");

    QTest::newRow("RGB32") << int(QImage::Format_RGB32) << 1u << 1.0 << 255 << true;
    QTest::newRow("ARGB32 premultiplied")
            << int(QImage::Format_ARGB32_Premultiplied) << 2u << 1.0 << 255 << true;
    // Slanted pieces, which the painter draws, and tracks made anew often.
    QTest::newRow("fast, weaving") << int(QImage::Format_RGB32) << 3u << 7.0 << 255 << false;
    QTest::newRow("some tracks translucent")
            << int(QImage::Format_RGB32) << 4u << 1.0 << 120 << false;
    // Not a format the fill writes: the painter draws every track.
    QTest::newRow("RGB16") << int(QImage::Format_RGB16) << 5u << 1.0 << 255 << false;
}

void tst_SchemeTrackLayer::asDrawnInOrder()
{
    QFETCH(int, format);
    QFETCH(quint32, seed);
    QFETCH(double, pace);
    QFETCH(int, alpha);
    QFETCH(bool, filled);

    // Long enough for the tracks to reach their limit, then every frame
    // painted and compared.
    constexpr int kFillFrames = SchemeTracks::kMaxTrackPoints + 50;
    constexpr int kComparedFrames = 160;
    const QImage beneath = underlay(QImage::Format(format));
    QImage picture(beneath.size(), beneath.format());
    QImage whole(beneath.size(), beneath.format());
    DenseTraffic traffic(seed, 6, 6, pace);
    SchemeTracks tracks;
    SchemeTrackLayer layer;
    SchemeTrackLayer wholeLayer;
    QMap<quint8, RoadObject> previous;
    QMap<quint8, RoadObject> current;
    QVector<quint8> order;
    QDateTime time = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);
    int partial = 0;
    qint64 plannedArea = 0;
    qint64 drawnArea = 0;
    const auto area = [](const QVector<QRect> &rects) {
        qint64 sum = 0;
        for (const QRect &rect : rects)
            sum += qint64(rect.width()) * rect.height();
        return sum;
    };
    for (int frame = 0; frame < kFillFrames + kComparedFrames; ++frame) {
        time = time.addMSecs(kFrameMs);
        previous.swap(current);
        traffic.step(time, &current, &order);
        tracks.update(previous, current, time, &kMapping);
        if (frame < kFillFrames - 5)
            continue;
        QVector<QColor> colors;
        for (quint8 id : qAsConst(order)) {
            QColor color = QColor::fromHsv((id * 47) % 360, 200, 230);
            if (id % 5 == 0)
                color.setAlpha(alpha);
            colors.append(color);
        }
        layer.setTracks(order, tracks, colors);
        // Now and then the whole picture is asked for.
        const bool wholeAsked = frame % 97 == 0;
        const qint64 planned = area(layer.plan(picture.size(), wholeAsked));
        layer.paint(picture, beneath, wholeAsked);
        const QVector<QRect> &painted = layer.lastPaintedAreas();
        if (!(painted.size() == 1 && painted.first() == picture.rect())) {
            ++partial;
            plannedArea += planned;
            drawnArea += area(painted);
        }
        if (frame < kFillFrames)
            continue;
        QImage expected;
        if (alpha == 255) {
            expected = drawnInOrder(beneath, order, tracks, colors);
        } else {
            wholeLayer.setTracks(order, tracks, colors);
            wholeLayer.paint(whole, beneath, true);
            expected = whole;
        }
        const QString diff = difference(expected, picture);
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("frame %1: %2").arg(frame).arg(diff)));
    }
    // Most frames draw a part of the picture only.
    QVERIFY2(partial > kComparedFrames * 3 / 4, qPrintable(QString::number(partial)));
    if (filled) {
        QVERIFY2(drawnArea * 4 < plannedArea,
                 qPrintable(QStringLiteral("%1 of %2 px").arg(drawnArea).arg(plannedArea)));
    }
}

QTEST_MAIN(tst_SchemeTrackLayer)
#include "tst_schemetracklayer.moc"
