/*
 * Tests objectColor and objectTextColor, which map a one-byte object id to a fill colour and a
 * text colour from a table of 25 pairs. Ids wrap around the table, and every colour returned is
 * fully opaque. Both look-ups return references into the shared lists that objectColors and
 * objectTextColors expose.
 */
#include "connectwarnings.h"
#include "objectpalettes.h"

#include <QtTest>

class tst_ObjectPalettes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void lookUp_data();
    void lookUp();
    void palettesAreOpaqueAndComplete();
};

void tst_ObjectPalettes::initTestCase()
{
    ConnectWarnings::install();
}

void tst_ObjectPalettes::cleanup()
{
    // A test fails here if any connection warning was recorded while it ran.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_ObjectPalettes::lookUp_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QColor>("fill");
    QTest::addColumn<QColor>("text");

    // Expected pairs for ids 0 to 24; dark fills pair with white text and light fills with black.
    const QColor black(0, 0, 0);
    const QColor white(255, 255, 255);
    const QList<QPair<QColor, QColor>> palette = {
        { QColor(255, 255, 255), black }, { QColor(255, 255, 0), black },
        { QColor(255, 0, 255), black },   { QColor(0, 255, 255), black },
        { QColor(255, 0, 0), white },     { QColor(0, 255, 0), black },
        { QColor(0, 0, 255), white },     { QColor(255, 255, 127), black },
        { QColor(255, 127, 255), black }, { QColor(127, 255, 255), black },
        { QColor(255, 127, 127), black }, { QColor(127, 255, 127), black },
        { QColor(127, 127, 255), white }, { QColor(255, 127, 0), black },
        { QColor(255, 0, 127), white },   { QColor(0, 255, 127), black },
        { QColor(0, 127, 255), white },   { QColor(127, 0, 255), white },
        { QColor(127, 255, 0), black },   { QColor(159, 159, 159), black },
        { QColor(127, 127, 0), white },   { QColor(127, 0, 127), white },
        { QColor(0, 127, 127), white },   { QColor(127, 0, 0), white },
        { QColor(0, 127, 0), white },
    };
    for (int i = 0; i < palette.size(); ++i)
        QTest::addRow("id %d", i) << i << palette.at(i).first << palette.at(i).second;
    // Ids repeat the palette every 25.
    QTest::newRow("id 25") << 25 << palette.at(0).first << palette.at(0).second;
    QTest::newRow("id 50") << 50 << palette.at(0).first << palette.at(0).second;
    // 63 is 2×25+13, so it maps to entry 13, orange on black; 127 maps to entry 2 and 255 maps to
    // entry 5.
    QTest::newRow("id 63") << 63 << QColor(255, 127, 0) << black;
    QTest::newRow("id 127") << 127 << QColor(255, 0, 255) << black;
    QTest::newRow("id 255") << 255 << palette.at(5).first << palette.at(5).second;
}

void tst_ObjectPalettes::lookUp()
{
    QFETCH(int, id);
    QFETCH(QColor, fill);
    QFETCH(QColor, text);

    // The id is cast to quint8 to match the functions' one-byte parameter, so every id in the
    // table fits.
    QCOMPARE(objectColor(quint8(id)), fill);
    QCOMPARE(objectTextColor(quint8(id)), text);
    QCOMPARE(objectColor(quint8(id)).alpha(), 255);
    QCOMPARE(objectTextColor(quint8(id)).alpha(), 255);
}

void tst_ObjectPalettes::palettesAreOpaqueAndComplete()
{
    QCOMPARE(objectColors().size(), kObjectPaletteSize);
    QCOMPARE(objectTextColors().size(), kObjectPaletteSize);
    // Every look-up refers into the one list built before main().
    QCOMPARE(&objectColor(30), &objectColors().at(5));
    QCOMPARE(&objectTextColor(49), &objectTextColors().at(24));
}

QTEST_GUILESS_MAIN(tst_ObjectPalettes)
#include "tst_objectpalettes.moc"
