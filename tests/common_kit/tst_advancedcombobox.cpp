/*
 * Tests AdvancedComboBox::setCurrentIndexByData, which searches the items' data in the given role,
 * selects the first match and returns true, or returns false and keeps the current index. A
 * data-driven test covers UserRole lookups, and a second test searches DisplayRole.
 */
#include "advancedcombobox.h"
#include "connectwarnings.h"

#include <QtTest>

class TestAdvancedComboBox : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void setCurrentIndexByData_data();
    void setCurrentIndexByData();
    void otherRoleIsSearched();
};

void TestAdvancedComboBox::initTestCase()
{
    ConnectWarnings::install();
}

void TestAdvancedComboBox::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestAdvancedComboBox::setCurrentIndexByData_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("expectedIndex");

    // Items carry 10, 20, 30, 20; the current index starts at 2.
    QTest::newRow("first item") << QVariant(10) << true << 0;
    QTest::newRow("carried twice selects the first") << QVariant(20) << true << 1;
    QTest::newRow("current item") << QVariant(30) << true << 2;
    QTest::newRow("missing keeps the index") << QVariant(99) << false << 2;
    QTest::newRow("invalid variant") << QVariant() << false << 2;
}

// The spy is attached after setCurrentIndex(2), so it counts only the change made by
// setCurrentIndexByData. That is one signal when the index moves, and none when the match is
// already the current item or nothing matches.
void TestAdvancedComboBox::setCurrentIndexByData()
{
    QFETCH(QVariant, value);
    QFETCH(bool, found);
    QFETCH(int, expectedIndex);

    AdvancedComboBox box(nullptr);
    box.addItem(QStringLiteral("ten"), 10);
    box.addItem(QStringLiteral("twenty"), 20);
    box.addItem(QStringLiteral("thirty"), 30);
    box.addItem(QStringLiteral("twenty again"), 20);
    box.setCurrentIndex(2);

    QSignalSpy spy(&box, SIGNAL(currentIndexChanged(int)));
    QCOMPARE(box.setCurrentIndexByData(value, Qt::UserRole), found);
    QCOMPARE(box.currentIndex(), expectedIndex);
    QCOMPARE(spy.count(), expectedIndex == 2 ? 0 : 1);
}

void TestAdvancedComboBox::otherRoleIsSearched()
{
    AdvancedComboBox box(nullptr);
    box.addItem(QStringLiteral("a"), 1);
    box.addItem(QStringLiteral("b"), 2);
    QVERIFY(box.setCurrentIndexByData(QStringLiteral("b"), Qt::DisplayRole));
    QCOMPARE(box.currentIndex(), 1);
    // The integer 1 matches neither display text "a" nor "b", so the search fails and index 1
    // stays.
    QVERIFY(!box.setCurrentIndexByData(1, Qt::DisplayRole));
    QCOMPARE(box.currentIndex(), 1);
}

QTEST_MAIN(TestAdvancedComboBox)
#include "tst_advancedcombobox.moc"
