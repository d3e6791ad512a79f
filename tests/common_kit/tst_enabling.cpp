/*
 * Tests how GroupedWidget and MultiEnabledProxyBox switch the group box around them. A
 * GroupedWidget looks for a QGroupBox as its parent or grandparent and enables or disables that
 * box instead of itself. With a proxy box set, its setEnabled casts a vote instead. The proxy box
 * keeps one vote per voter and enables its group box only while no voter's latest vote is false.
 * Setting a proxy box clears the group box, and setting a group box clears the proxy box.
 */
#include "connectwarnings.h"
#include "groupedwidget.h"
#include "multienabledproxybox.h"

#include <QGroupBox>
#include <QtTest>

class TestEnabling : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void findsGroupBox_data();
    void findsGroupBox();
    void withoutBoxEnablesOnlyItself();
    void switchesItsGroupBox();
    void slotHidesQWidgetSetEnabled();
    void setProxyBoxClearsGroupBox();
    void voting_data();
    void voting();
    void unvotedPanelDoesNotCount();
    void directSetEnabledOverridesUntilNextVote();
    void proxyBoxFindsItsGroupBox();
};

void TestEnabling::initTestCase()
{
    ConnectWarnings::install();
}

void TestEnabling::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestEnabling::findsGroupBox_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("found");

    QTest::newRow("parent is the box") << 0 << true;
    QTest::newRow("grandparent is the box") << 1 << true;
    QTest::newRow("great-grandparent is not searched") << 2 << false;
}

void TestEnabling::findsGroupBox()
{
    QFETCH(int, depth);
    QFETCH(bool, found);

    QGroupBox box;
    QWidget *parent = &box;
    // Each pass puts one more plain widget between the box and the panel, so depth 0 makes the box
    // the parent and depth 2 puts it three levels up.
    for (int i = 0; i < depth; ++i)
        parent = new QWidget(parent);
    // The panel is a local declared after box, so it is destroyed first and leaves its parent
    // before box deletes the widgets in between.
    GroupedWidget panel(parent);
    QCOMPARE(panel.groupBox(), found ? &box : nullptr);
    QCOMPARE(panel.proxyBox(), nullptr);
}

void TestEnabling::withoutBoxEnablesOnlyItself()
{
    QWidget grandparent;
    QWidget *parent = new QWidget(&grandparent);
    auto *panel = new GroupedWidget(parent);
    QCOMPARE(panel->groupBox(), nullptr);

    panel->setEnabled(false);
    QVERIFY(!panel->isEnabled());
    QVERIFY(grandparent.isEnabled());
    QVERIFY(parent->isEnabled());
    panel->setEnabled(true);
    QVERIFY(panel->isEnabled());
}

void TestEnabling::switchesItsGroupBox()
{
    QWidget window;
    auto *box = new QGroupBox(&window);
    auto *panel = new GroupedWidget(box);

    panel->setEnabled(false);
    QVERIFY(!box->isEnabled());
    QVERIFY(!panel->isEnabled());
    QVERIFY(window.isEnabled());

    panel->setEnabled(true);
    QVERIFY(box->isEnabled());
    QVERIFY(panel->isEnabled());
}

void TestEnabling::slotHidesQWidgetSetEnabled()
{
    QGroupBox box;
    auto *panel = new GroupedWidget(&box);
    // The wiring reaches the panel by name: the slot must be GroupedWidget's own.
    QVERIFY(QMetaObject::invokeMethod(panel, "setEnabled", Q_ARG(bool, false)));
    QVERIFY(!box.isEnabled());
}

void TestEnabling::setProxyBoxClearsGroupBox()
{
    QGroupBox box;
    auto *panel = new GroupedWidget(&box);
    MultiEnabledProxyBox proxy(nullptr);
    panel->setProxyBox(&proxy);
    QCOMPARE(panel->groupBox(), nullptr);
    QCOMPARE(panel->proxyBox(), &proxy);

    // With a proxy box set, the panel's vote disables the proxy, which has no parent here, while
    // the old group box stays enabled.
    panel->setEnabled(false);
    QVERIFY(box.isEnabled());
    QVERIFY(!proxy.isEnabled());

    panel->setGroupBox(&box);
    QCOMPARE(panel->proxyBox(), nullptr);
    QCOMPARE(panel->groupBox(), &box);
}

// voters[i] is the index of the panel that casts votes[i]. Only each panel's latest vote counts,
// and one false vote among them keeps the box off. For example, panel 0 voting false and panel 1
// voting true twice still leaves it disabled.
void TestEnabling::voting_data()
{
    QTest::addColumn<QList<int>>("voters");
    QTest::addColumn<QList<bool>>("votes");
    QTest::addColumn<bool>("enabled");

    QTest::newRow("true true false")
            << QList<int>{ 0, 1, 2 } << QList<bool>{ true, true, false } << false;
    QTest::newRow("third then votes true")
            << QList<int>{ 0, 1, 2, 2 } << QList<bool>{ true, true, false, true } << true;
    QTest::newRow("first false in the middle")
            << QList<int>{ 0, 1, 2 } << QList<bool>{ true, false, true } << false;
    QTest::newRow("latest vote counts")
            << QList<int>{ 0, 0, 0 } << QList<bool>{ false, true, true } << true;
    QTest::newRow("a true vote does not clear another's false")
            << QList<int>{ 0, 1, 1 } << QList<bool>{ false, true, true } << false;
}

void TestEnabling::voting()
{
    QFETCH(QList<int>, voters);
    QFETCH(QList<bool>, votes);
    QFETCH(bool, enabled);

    QWidget window;
    auto *box = new QGroupBox(&window);
    auto *proxy = new MultiEnabledProxyBox(box);
    QCOMPARE(proxy->groupBox(), box);
    QList<GroupedWidget *> panels;
    for (int i = 0; i < 3; ++i) {
        auto *panel = new GroupedWidget(proxy);
        panel->setProxyBox(proxy);
        panels.append(panel);
    }

    for (int i = 0; i < voters.size(); ++i)
        panels.at(voters.at(i))->setEnabled(votes.at(i));

    // The proxy is a child of the box, so both report the same state, and the window above the box
    // must stay enabled.
    QCOMPARE(proxy->isEnabled(), enabled);
    QCOMPARE(box->isEnabled(), enabled);
    QVERIFY(window.isEnabled());
}

void TestEnabling::unvotedPanelDoesNotCount()
{
    QGroupBox box;
    auto *proxy = new MultiEnabledProxyBox(&box);
    QList<GroupedWidget *> panels;
    for (int i = 0; i < 3; ++i) {
        auto *panel = new GroupedWidget(proxy);
        panel->setProxyBox(proxy);
        panels.append(panel);
    }
    // A direct setEnabled without a voter disables the box before any vote exists.
    proxy->setEnabled(false);
    QVERIFY(!box.isEnabled());

    // The third panel never votes.
    panels.at(0)->setEnabled(true);
    panels.at(1)->setEnabled(true);
    QVERIFY(box.isEnabled());
    QVERIFY(proxy->isEnabled());
    // Panel 2 never voted, so it does not block the result, and as a child of the enabled proxy it
    // reports enabled too.
    QVERIFY(panels.at(2)->isEnabled());
}

void TestEnabling::directSetEnabledOverridesUntilNextVote()
{
    QGroupBox box;
    auto *proxy = new MultiEnabledProxyBox(&box);
    QWidget first;
    QWidget second;
    // first and second are unparented widgets used only as voter keys. Because first votes false,
    // second's true vote cannot enable the box.
    proxy->setEnabled(false, &first);
    proxy->setEnabled(true, &second);
    QVERIFY(!box.isEnabled());

    proxy->setEnabled(true);
    QVERIFY(box.isEnabled());
    QVERIFY(proxy->isEnabled());

    // The votes were kept: the next vote decides again.
    proxy->setEnabled(true, &second);
    QVERIFY(!box.isEnabled());
    QVERIFY(!proxy->isEnabled());
}

void TestEnabling::proxyBoxFindsItsGroupBox()
{
    QGroupBox box;
    auto *container = new QWidget(&box);
    // The proxy's parent is a plain widget inside the box, so its group box is found at the
    // grandparent.
    auto *proxy = new MultiEnabledProxyBox(container);
    QCOMPARE(proxy->groupBox(), &box);

    QWidget plain;
    // With no group box above it, the proxy disables only itself and leaves its parent enabled.
    auto *orphan = new MultiEnabledProxyBox(&plain);
    QCOMPARE(orphan->groupBox(), nullptr);
    orphan->setEnabled(false);
    QVERIFY(plain.isEnabled());
    QVERIFY(!orphan->isEnabled());
    orphan->setGroupBox(&box);
    QCOMPARE(orphan->groupBox(), &box);
}

QTEST_MAIN(TestEnabling)
#include "tst_enabling.moc"
