/*
 * Tests RoadBuilder, which turns a road document (an origin offset, numbered parts across the road
 * and a list of straight and arc sections) into sampled lines, headings and a bounding rectangle
 * sent out by signals. build() connects one lambda per signal, records the emission order and each
 * payload into a RoadOutput, then calls setRoadConfig. The expected values are worked out from the
 * part widths, arc radii and one-metre sampling, so most tests compare lines point by point within
 * kEpsilon. Damaged documents check that counts, lengths, widths and offsets are clamped.
 */
#include "connectwarnings.h"
#include "roadbuilder.h"
#include "roaddocuments.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStringList>
#include <QtTest>

#include <cmath>

namespace {

constexpr double kEpsilon = 1e-9;

// Everything one setRoadConfig emits, and the order of the signals.
struct RoadOutput
{
    // Signal names in emission order, one entry per emission.
    QStringList order;
    QRectF rect;
    QPointF offset;
    QPolygonF axis;
    QList<QPolygonF> laneBorders;
    QList<QPolygonF> roadBorders;
    // Lane centre lines, keyed by part number; only lane parts appear.
    QMap<int, QPolygonF> centres;
    // Lines across the road at each whole metre, keyed by the distance along the road; the keys
    // include the 2 m lead at each end.
    QMap<int, QPolygonF> crossLines;
    // Road heading in radians at each whole metre along the road.
    QMap<int, double> angles;
};

// Passing reuse lets a test inspect the builder afterwards (parts(), originOffset()) or build a
// second document on the same builder.
RoadOutput build(const QJsonObject &config, RoadBuilder *reuse = nullptr)
{
    RoadBuilder local;
    RoadBuilder &builder = reuse ? *reuse : local;
    RoadOutput out;
    // The connections end when context is destroyed on return, so the lambdas, which hold
    // references to this call's out, never run for a later build on the same builder.
    QObject context;
    QObject::connect(&builder, &RoadBuilder::applyingRoadStarted, &context,
                     [&](const QRectF &rect, const QPointF &offset) {
                         out.order << "started";
                         out.rect = rect;
                         out.offset = offset;
                     });
    QObject::connect(&builder, &RoadBuilder::roadAxisLine, &context, [&](const QPolygonF &line) {
        out.order << "axis";
        out.axis = line;
    });
    QObject::connect(&builder, &RoadBuilder::laneBorderLines, &context,
                     [&](const QList<QPolygonF> &lines) {
                         out.order << "laneBorders";
                         out.laneBorders = lines;
                     });
    QObject::connect(&builder, &RoadBuilder::roadBorderLines, &context,
                     [&](const QList<QPolygonF> &lines) {
                         out.order << "roadBorders";
                         out.roadBorders = lines;
                     });
    QObject::connect(&builder, &RoadBuilder::laneCenterLines, &context,
                     [&](const QMap<int, QPolygonF> &lines) {
                         out.order << "centres";
                         out.centres = lines;
                     });
    QObject::connect(&builder, &RoadBuilder::distanceLines, &context,
                     [&](const QMap<int, QPolygonF> &lines) {
                         out.order << "distances";
                         out.crossLines = lines;
                     });
    QObject::connect(&builder, &RoadBuilder::roadTanAngles, &context,
                     [&](const QMap<int, double> &angles) {
                         out.order << "angles";
                         out.angles = angles;
                     });
    QObject::connect(&builder, &RoadBuilder::applyingRoadFinished, &context,
                     [&] { out.order << "finished"; });
    builder.setRoadConfig(config);
    return out;
}

using RoadDocuments::part;

QJsonObject straight(double length)
{
    return RoadDocuments::section(false, 0, length);
}

// A positive radius turns left and a negative one right, as the arcs test checks.
QJsonObject arc(double radius, double length)
{
    return RoadDocuments::section(true, radius, length);
}

// Absolute difference per coordinate, strictly below epsilon.
bool fuzzyEqual(const QPointF &a, const QPointF &b, double epsilon = kEpsilon)
{
    return std::abs(a.x() - b.x()) < epsilon && std::abs(a.y() - b.y()) < epsilon;
}

// A straight line at Y from X `from` to `to`, one point per metre.
QPolygonF horizontal(double y, int from, int to)
{
    // For example horizontal(0, -2, 2) gives the five points (-2, 0) to (2, 0).
    QPolygonF line;
    for (int x = from; x <= to; ++x)
        line << QPointF(x, y);
    return line;
}

void compareLine(const QPolygonF &actual, const QPolygonF &expected)
{
    QCOMPARE(actual.size(), expected.size());
    for (int i = 0; i < actual.size(); ++i) {
        // Reports the first point outside kEpsilon with its index and both coordinates.
        if (!fuzzyEqual(actual.at(i), expected.at(i)))
            QFAIL(qPrintable(QStringLiteral("point %1: (%2, %3) instead of (%4, %5)")
                                     .arg(i)
                                     .arg(actual.at(i).x())
                                     .arg(actual.at(i).y())
                                     .arg(expected.at(i).x())
                                     .arg(expected.at(i).y())));
    }
}

} // namespace

class tst_RoadBuilder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void roadPartBorders_data();
    void roadPartBorders();
    void signalOrderAndSpyNames();
    void emptyDocument_data();
    void emptyDocument();
    void defaultRoad_data();
    void defaultRoad();
    void threeLeftTwoRightLanes();
    void arcs_data();
    void arcs();
    void skippedArcs_data();
    void skippedArcs();
    void headingWrapsAround();
    void sampleTolerance_data();
    void sampleTolerance();
    void partsLoop_data();
    void partsLoop();
    void damagedDocumentIsBounded();
    void rebuildReplacesEverything();
};

void tst_RoadBuilder::initTestCase()
{
    ConnectWarnings::install();
}

void tst_RoadBuilder::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_RoadBuilder::roadPartBorders_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("minOffset");
    QTest::addColumn<double>("maxOffset");
    QTest::addColumn<double>("inner");
    QTest::addColumn<double>("outer");

    // Positive parts grow from start upwards and negative parts take a negative width downwards:
    // start -1 and width -3.5 span -4.5 to -1. The inner border is the edge nearer the axis; the
    // median part 0 reports 0 for both borders.
    QTest::newRow("median") << 0 << -1.0 << 2.0 << -1.0 << 1.0 << 0.0 << 0.0;
    QTest::newRow("left") << 1 << 1.0 << 3.5 << 1.0 << 4.5 << 1.0 << 4.5;
    QTest::newRow("right") << -1 << -1.0 << -3.5 << -4.5 << -1.0 << -1.0 << -4.5;
    QTest::newRow("left zero width on axis") << 1 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
}

void tst_RoadBuilder::roadPartBorders()
{
    QFETCH(int, number);
    QFETCH(double, start);
    QFETCH(double, width);
    QFETCH(double, minOffset);
    QFETCH(double, maxOffset);
    QFETCH(double, inner);
    QFETCH(double, outer);

    const RoadPart part(number, start, width, true);
    QCOMPARE(part.minOffset, minOffset);
    QCOMPARE(part.maxOffset, maxOffset);
    QCOMPARE(part.centreOffset, (minOffset + maxOffset) / 2);
    QCOMPARE(part.innerBorder(), inner);
    QCOMPARE(part.outerBorder(), outer);
}

void tst_RoadBuilder::signalOrderAndSpyNames()
{
    RoadBuilder builder;
    // The main window connects by these very signatures.
    QSignalSpy started(&builder, SIGNAL(applyingRoadStarted(QRectF, QPointF)));
    QSignalSpy axis(&builder, SIGNAL(roadAxisLine(QPolygonF)));
    QSignalSpy laneBorders(&builder, SIGNAL(laneBorderLines(QList<QPolygonF>)));
    QSignalSpy roadBorders(&builder, SIGNAL(roadBorderLines(QList<QPolygonF>)));
    QSignalSpy centres(&builder, SIGNAL(laneCenterLines(QMap<int, QPolygonF>)));
    QSignalSpy distances(&builder, SIGNAL(distanceLines(QMap<int, QPolygonF>)));
    QSignalSpy angles(&builder, SIGNAL(roadTanAngles(QMap<int, double>)));
    QSignalSpy finished(&builder, SIGNAL(applyingRoadFinished()));
    for (const QSignalSpy *spy :
         { &started, &axis, &laneBorders, &roadBorders, &centres, &distances, &angles, &finished })
        QVERIFY(spy->isValid());

    const RoadOutput out = build(RoadDocuments::defaultRoad(), &builder);
    QCOMPARE(out.order,
             (QStringList{ "started", "axis", "laneBorders", "roadBorders", "centres", "distances",
                           "angles", "finished" }));
    for (const QSignalSpy *spy :
         { &started, &axis, &laneBorders, &roadBorders, &centres, &distances, &angles, &finished })
        QCOMPARE(spy->count(), 1);
    // The default road has lanes -1 and 1 only, so parts -2, 0 and 2 get no centre line.
    const auto lines = centres.at(0).at(0).value<QMap<int, QPolygonF>>();
    QCOMPARE(lines.keys(), (QList<int>{ -1, 1 }));
}

void tst_RoadBuilder::emptyDocument_data()
{
    QTest::addColumn<QJsonObject>("config");
    QTest::newRow("empty object") << QJsonObject();
    // Values of the wrong JSON type count as absent, so these build the same as an empty document.
    QTest::newRow("values of other types") << QJsonObject{ { "origin_offset", "3" },
                                                           { "parts", QJsonArray{ 1, 2 } },
                                                           { "sections", 7 } };
    QTest::newRow("part 0 only, not an object")
            << QJsonObject{ { "parts", QJsonObject{ { "0", 4 } } } };
}

void tst_RoadBuilder::emptyDocument()
{
    QFETCH(QJsonObject, config);
    const RoadOutput out = build(config);

    // Without sections the axis still gets the 2 m lead on both sides of 0, five points; part 0
    // alone gives no borders, so each cross line is empty.
    compareLine(out.axis, horizontal(0, -2, 2));
    QVERIFY(out.laneBorders.isEmpty());
    QVERIFY(out.roadBorders.isEmpty());
    QVERIFY(out.centres.isEmpty());
    QCOMPARE(out.crossLines.keys(), (QList<int>{ -2, -1, 0, 1, 2 }));
    for (const QPolygonF &line : qAsConst(out.crossLines))
        QVERIFY(line.isEmpty());
    QVERIFY(out.angles.isEmpty());
    QCOMPARE(out.rect, QRectF(0, 0, 0, 0));
    QCOMPARE(out.offset, QPointF(0, 0));
}

void tst_RoadBuilder::defaultRoad_data()
{
    QTest::addColumn<double>("originOffset");
    QTest::newRow("no offset") << 0.0;
    QTest::newRow("offset 1.5") << 1.5;
    QTest::newRow("offset -50") << -50.0;
}

void tst_RoadBuilder::defaultRoad()
{
    QFETCH(double, originOffset);
    QJsonObject config = RoadDocuments::defaultRoad();
    config["origin_offset"] = originOffset;

    RoadBuilder builder;
    const RoadOutput out = build(config, &builder);

    QCOMPARE(builder.parts().keys(), (QList<int>{ -2, -1, 0, 1, 2 }));
    // Median width 0, lanes of 3.5 m and roadsides of 2 m, each part starting at its inner
    // neighbour's outer edge.
    const QMap<int, QPair<double, double>> edges = { { -2, { -5.5, -3.5 } },
                                                     { -1, { -3.5, 0 } },
                                                     { 0, { 0, 0 } },
                                                     { 1, { 0, 3.5 } },
                                                     { 2, { 3.5, 5.5 } } };
    for (auto it = edges.cbegin(); it != edges.cend(); ++it) {
        QCOMPARE(builder.parts().value(it.key()).minOffset, it->first);
        QCOMPARE(builder.parts().value(it.key()).maxOffset, it->second);
    }

    QCOMPARE(out.offset, QPointF(0, originOffset));
    // Rectangle: 100 m long, Y from -5.5 to 5.5, shifted by the origin offset.
    QCOMPARE(out.rect, QRectF(0, -5.5 + originOffset, 100, 11));
    // Samples at -2 to 102 in 1 m steps, the 100 m road plus 2 m of lead at each end.
    QCOMPARE(out.axis.size(), 105);
    compareLine(out.axis, horizontal(originOffset, -2, 102));

    QVERIFY(out.laneBorders.isEmpty());
    // Road borders are the inner borders of parts -2, -1, 1 and 2; no lane lies next to another
    // lane on the same side, so there are no lane borders.
    QCOMPARE(out.roadBorders.size(), 4);
    const double borderY[] = { -3.5, 0, 0, 3.5 };
    for (int i = 0; i < 4; ++i)
        compareLine(out.roadBorders.at(i), horizontal(borderY[i] + originOffset, 0, 100));

    QCOMPARE(out.centres.keys(), (QList<int>{ -1, 1 }));
    compareLine(out.centres.value(-1), horizontal(-1.75 + originOffset, 0, 100));
    compareLine(out.centres.value(1), horizontal(1.75 + originOffset, 0, 100));

    QCOMPARE(out.crossLines.firstKey(), -2);
    // Cross lines have a key for every axis sample, but only keys 0 to 100, on the road, hold
    // points.
    QCOMPARE(out.crossLines.lastKey(), 102);
    for (auto it = out.crossLines.cbegin(); it != out.crossLines.cend(); ++it) {
        if (it.key() < 0 || it.key() > 100) {
            QVERIFY2(it->isEmpty(), qPrintable(QString::number(it.key())));
            continue;
        }
        // Inner borders of parts -2, -1, 1, 2 in ascending part number.
        QPolygonF expected;
        for (double y : { -3.5, 0.0, 0.0, 3.5 })
            expected << QPointF(it.key(), y + originOffset);
        compareLine(*it, expected);
    }

    QCOMPARE(out.angles.size(), 101);
    QCOMPARE(out.angles.firstKey(), 0);
    QCOMPARE(out.angles.lastKey(), 100);
    for (double angle : qAsConst(out.angles))
        QCOMPARE(angle, 0.0);
}

void tst_RoadBuilder::threeLeftTwoRightLanes()
{
    // As the editor numbers them: roadsides -3 and 4, lanes -2, -1, 1, 2, 3.
    const QJsonObject config{ { "parts",
                                QJsonObject{ { "-3", part(2, false) },
                                             { "-2", part(3, true) },
                                             { "-1", part(3.5, true) },
                                             { "0", part(1, false) },
                                             { "1", part(3.5, true) },
                                             { "2", part(3.25, true) },
                                             { "3", part(3, true) },
                                             { "4", part(1.5, false) } } },
                              { "sections", QJsonArray{ straight(10) } } };
    RoadBuilder builder;
    const RoadOutput out = build(config, &builder);

    // Worked widths: median -0.5..0.5, -1 -4..-0.5, -2 -7..-4, -3 -9..-7; on the left 1 0.5..4, 2
    // 4..7.25, 3 7.25..10.25, 4 10.25..11.75, giving a height of 11.75 + 9 = 20.75.
    QCOMPARE(builder.parts().value(-3).minOffset, -9.0);
    QCOMPARE(builder.parts().value(4).maxOffset, 11.75);
    QCOMPARE(out.rect, QRectF(0, -9, 10, 20.75));

    // Road borders: parts -3, -1, 1, 4; lane borders: -2, 2, 3.
    QCOMPARE(out.roadBorders.size(), 4);
    const double roadY[] = { -7, -0.5, 0.5, 10.25 };
    for (int i = 0; i < 4; ++i)
        compareLine(out.roadBorders.at(i), horizontal(roadY[i], 0, 10));
    QCOMPARE(out.laneBorders.size(), 3);
    const double laneY[] = { -4, 4, 7.25 };
    for (int i = 0; i < 3; ++i)
        compareLine(out.laneBorders.at(i), horizontal(laneY[i], 0, 10));

    QCOMPARE(out.centres.keys(), (QList<int>{ -2, -1, 1, 2, 3 }));
    compareLine(out.centres.value(-2), horizontal(-5.5, 0, 10));
    compareLine(out.centres.value(3), horizontal(8.75, 0, 10));
    // At each metre a cross line holds one point per border, 4 road borders plus 3 lane borders.
    QCOMPARE(out.crossLines.value(5).size(), 7);
}

void tst_RoadBuilder::arcs_data()
{
    QTest::addColumn<double>("radius");
    QTest::addColumn<QPointF>("end");
    QTest::addColumn<double>("endHeading");

    QTest::newRow("left") << 50.0 << QPointF(50, 50) << M_PI / 2;
    QTest::newRow("right") << -50.0 << QPointF(50, -50) << -M_PI / 2;
}

void tst_RoadBuilder::arcs()
{
    QFETCH(double, radius);
    QFETCH(QPointF, end);
    QFETCH(double, endHeading);

    // A quarter circle of radius 50, about 78.54 m, ending at metre 78.54 with the heading turned
    // by a quarter turn.
    const double arcLength = 50 * M_PI / 2;
    const QJsonObject config{ { "parts", QJsonObject{ { "1", part(3, true) } } },
                              { "sections", QJsonArray{ arc(radius, arcLength), straight(10) } } };
    const RoadOutput out = build(config);

    // Samples inside the arc lie on the circle and head along its tangent.
    const QPointF centre(0, radius);
    // The axis starts at -2, so metre n is at index n + 2; u = n / radius is the turned angle and
    // is negative for a right turn.
    for (int n = 0; n <= 78; ++n) {
        const double u = n / radius;
        QVERIFY(fuzzyEqual(
                out.axis.at(n + 2),
                QPointF(centre.x() + radius * std::sin(u), centre.y() - radius * std::cos(u))));
        QVERIFY(std::abs(out.angles.value(n) - u) < kEpsilon);
    }
    // The straight that follows starts at the arc's end with its end heading.
    for (int n = 79; n <= 88; ++n) {
        // Distance already run on the straight, e.g. 0.46 m at n = 79, so the left case expects
        // (50, 50.46).
        const double along = n - arcLength;
        const QPointF expected = end + along * QPointF(std::cos(endHeading), std::sin(endHeading));
        QVERIFY(fuzzyEqual(out.axis.at(n + 2), expected));
        QVERIFY(std::abs(out.angles.value(n) - endHeading) < kEpsilon);
    }
    // The lane centre line lies 1.5 m to the left of the axis.
    const QPointF axis80 = out.axis.at(82);
    const QPointF centre80 = out.centres.value(1).at(80);
    QVERIFY(fuzzyEqual(centre80 - axis80,
                       QPointF(-std::sin(endHeading) * 1.5, std::cos(endHeading) * 1.5)));
}

void tst_RoadBuilder::skippedArcs_data()
{
    QTest::addColumn<QJsonObject>("skipped");
    // Arcs with a radius under 10 in size, a zero radius, or a length over half their circle (here
    // a turn of pi + 0.05 rad) are dropped, so two 10 m straights around them equal one 20 m
    // straight.
    QTest::newRow("radius 5") << arc(5, 5);
    QTest::newRow("radius -9.99") << arc(-9.99, 5);
    QTest::newRow("radius 0") << arc(0, 5);
    QTest::newRow("more than half a circle") << arc(10, 10 * M_PI + 0.5);
    QTest::newRow("right, more than half a circle") << arc(-20, 20 * M_PI + 0.5);
}

void tst_RoadBuilder::skippedArcs()
{
    QFETCH(QJsonObject, skipped);
    const RoadOutput withSkip =
            build(QJsonObject{ { "sections", QJsonArray{ straight(10), skipped, straight(10) } } });
    const RoadOutput without = build(QJsonObject{ { "sections", QJsonArray{ straight(20) } } });

    compareLine(withSkip.axis, without.axis);
    QCOMPARE(withSkip.angles, without.angles);
    QCOMPARE(withSkip.rect, without.rect);
}

void tst_RoadBuilder::headingWrapsAround()
{
    // Radius 10 is the tightest accepted; half a circle is the most an arc turns.
    const double quarter = 10 * M_PI / 2;
    // The total turn is about 2.5 pi, so the heading passes pi and must wrap; all arcs turn left
    // at radius 10, so the unwrapped heading at metre k is k / 10.
    const RoadOutput out =
            build(QJsonObject{ { "sections",
                                 QJsonArray{ arc(10, quarter), arc(10, quarter), arc(10, quarter),
                                             arc(10, 10 * M_PI - 0.01) } } });

    QVERIFY(out.angles.size() > 70);
    for (auto it = out.angles.cbegin(); it != out.angles.cend(); ++it) {
        QVERIFY2(*it >= -M_PI && *it <= M_PI, qPrintable(QString::number(it.key())));
        // The stored heading is the growing heading brought back by whole turns.
        const double turns = (it.key() / 10.0 - *it) / (2 * M_PI);
        QVERIFY2(std::abs(turns - std::round(turns)) < 1e-9, qPrintable(QString::number(it.key())));
    }
    // After three quarter turns the road heads along -Y.
    QVERIFY(std::abs(out.angles.value(50) - (5.0 - 2 * M_PI)) < kEpsilon);
    QVERIFY(out.angles.value(50) < 0);
}

void tst_RoadBuilder::sampleTolerance_data()
{
    QTest::addColumn<double>("firstLength");
    QTest::addColumn<bool>("arcSamplesTen");

    // A whole distance 0.005 m past the end still belongs to the section,
    // and to the next section, whose sample replaces it.
    QTest::newRow("10.005") << 10.005 << true;
    QTest::newRow("10.02") << 10.02 << false;
    // With 9.995 or 9.98, metre 10 is past the straight's end and lies in the arc.
    QTest::newRow("9.995") << 9.995 << true;
    QTest::newRow("9.98") << 9.98 << true;
}

void tst_RoadBuilder::sampleTolerance()
{
    QFETCH(double, firstLength);
    QFETCH(bool, arcSamplesTen);

    const double radius = 100;
    const RoadOutput out = build(
            QJsonObject{ { "sections", QJsonArray{ straight(firstLength), arc(radius, 20) } } });

    for (int n = 0; n <= 9; ++n)
        QCOMPARE(out.angles.value(n), 0.0);
    QVERIFY(out.angles.contains(10));
    if (arcSamplesTen)
        QVERIFY(std::abs(out.angles.value(10) - (10 - firstLength) / radius) < kEpsilon);
    else
        QCOMPARE(out.angles.value(10), 0.0);
    // Metre 11 always lies inside the arc, at 11 - firstLength metres of arc.
    QVERIFY(std::abs(out.angles.value(11) - (11 - firstLength) / radius) < kEpsilon);
}

void tst_RoadBuilder::partsLoop_data()
{
    QTest::addColumn<QJsonObject>("parts");
    QTest::addColumn<QList<int>>("numbers");
    QTest::addColumn<QList<double>>("minOffsets");

    // Parts are read outward from 1 and stop when both i and -i are absent: at i = 2 both are
    // missing, so -3 is never read.
    QTest::newRow("stops at the first pair missing") << QJsonObject{
        { "0", part(1, false) }, { "1", part(3, true) }, { "-3", part(3, true) }
    } << QList<int>{ 0, 1 } << QList<double>{ -0.5, 0.5 };
    // Part 2 is absent but -2 exists, so reading goes on and part 3 starts at part 1's outer edge
    // 3; absent part 0 has width 0.
    QTest::newRow("gap on one side is bridged")
            << QJsonObject{ { "1", part(3, true) },
                            { "3", part(2, false) },
                            { "-1", part(3, true) },
                            { "-2", part(2, false) } }
            << QList<int>{ -2, -1, 0, 1, 3 } << QList<double>{ -5, -3, 0, 0, 3 };
    // Parts 1 and -1 count as absent, so reading stops at i = 1 and only part 0 remains, with zero
    // width.
    QTest::newRow("empty object and non-object count as missing")
            << QJsonObject{ { "1", QJsonObject() }, { "-1", 4 }, { "2", part(3, true) } }
            << QList<int>{ 0 } << QList<double>{ 0 };
    // Part 0 is kept as the median even when the document marks it as a lane, and gets no centre
    // line.
    QTest::newRow("part 0 is never a lane")
            << QJsonObject{ { "0", part(2, true) }, { "1", part(3, true) } } << QList<int>{ 0, 1 }
            << QList<double>{ -1, 1 };
}

void tst_RoadBuilder::partsLoop()
{
    QFETCH(QJsonObject, parts);
    QFETCH(QList<int>, numbers);
    QFETCH(QList<double>, minOffsets);

    RoadBuilder builder;
    const RoadOutput out = build(
            QJsonObject{ { "parts", parts }, { "sections", QJsonArray{ straight(5) } } }, &builder);
    QCOMPARE(builder.parts().keys(), numbers);
    for (int i = 0; i < numbers.size(); ++i)
        QCOMPARE(builder.parts().value(numbers.at(i)).minOffset, minOffsets.at(i));
    QVERIFY(!builder.parts().value(0).isLane);
    QVERIFY(!out.centres.contains(0));
}

void tst_RoadBuilder::damagedDocumentIsBounded()
{
    QJsonArray sections;
    for (int i = 0; i < 1000; ++i)
        sections.append(straight(1e12));
    QJsonObject parts{ { "0", part(-4, false) } };
    for (int i = 1; i <= 50; ++i) {
        parts[QString::number(i)] = part(1e9, true);
        parts[QString::number(-i)] = part(3, true);
    }
    const QJsonObject config{ { "origin_offset", 1e9 },
                              { "parts", parts },
                              { "sections", sections } };

    RoadBuilder builder;
    const RoadOutput out = build(config, &builder);

    // 20 sections of 500 m, 2 m of lead at each end.
    QCOMPARE(out.axis.size(), 10005);
    QCOMPARE(out.axis.last(), QPointF(10002, 50));
    QCOMPARE(builder.originOffset(), 50.0);
    // Only 11 parts per side are kept; part 0's width of -4 becomes 0 and the lane width 1e9
    // becomes 10, so part 11 ends at 110 and part -11 starts at -33, giving a height of 143.
    QCOMPARE(builder.parts().firstKey(), -11);
    QCOMPARE(builder.parts().lastKey(), 11);
    QCOMPARE(builder.parts().value(0).maxOffset, 0.0);
    QCOMPARE(builder.parts().value(11).maxOffset, 110.0);
    QCOMPARE(out.rect, QRectF(0, -33 + 50, 10000, 143));

    // A too short section counts as the shortest one the editor writes.
    const RoadOutput shortRoad = build(
            QJsonObject{ { "sections", QJsonArray{ straight(-30), straight(0), arc(1e7, 3) } } });
    // Each too short straight becomes 0.1 m, so the road is 3.2 m long: headings at metres 0 to 3
    // and axis points from -2 to 5.
    QCOMPARE(shortRoad.angles.keys(), (QList<int>{ 0, 1, 2, 3 }));
    QCOMPARE(shortRoad.axis.size(), 8);
    // The radius is clamped to 10 km: 2.8 m of arc turn 2.8e-4 rad.
    QVERIFY(std::abs(shortRoad.angles.value(3) - 2.8 / 10000) < 1e-12);
}

void tst_RoadBuilder::rebuildReplacesEverything()
{
    RoadBuilder builder;
    build(RoadDocuments::defaultRoad(), &builder);
    // The second document builds exactly like an empty one, with nothing left from the default
    // road.
    const RoadOutput out = build(QJsonObject(), &builder);
    QCOMPARE(builder.parts().keys(), (QList<int>{ 0 }));
    QCOMPARE(out.axis.size(), 5);
    QVERIFY(out.angles.isEmpty());
    QCOMPARE(out.rect, QRectF(0, 0, 0, 0));
}

// RoadBuilder needs only a core application, so no GUI is created.
QTEST_GUILESS_MAIN(tst_RoadBuilder)
#include "tst_roadbuilder.moc"
