/*
 * Tests RoadConfigWidget through its children, found by object name, through its roadConfigChanged
 * signal and through its setRoadConfig slot. Each test builds a window, then drives lane and
 * section buttons, spin boxes, combo boxes or the Apply and Close buttons. It then checks the
 * emitted JSON document, the counts and what is hidden. EchoStore sends the window's signal back
 * into its own slot, to prove that an echo never causes a second emission; one test also puts a
 * RoadBuilder in that loop. ConnectWarnings is installed once, and any warning it has recorded
 * fails the test that just ran.
 */
#include "advancedcombobox.h"
#include "connectwarnings.h"
#include "modalanswerer.h"
#include "roadbuilder.h"
#include "roadconfigwidget.h"
#include "roaddocuments.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

using RoadDocuments::defaultRoad;
using RoadDocuments::part;
using RoadDocuments::section;

// Each entry is section(false, 0, n) for n = 1..count, so every entry differs; a list cut to 20
// equals straights(20) only if its first 20 entries are kept in order.
QJsonArray straights(int count)
{
    QJsonArray sections;
    for (int i = 0; i < count; ++i)
        sections.append(section(false, 0, i + 1));
    return sections;
}

// qFatal ends the whole run instead of failing one check, because QVERIFY cannot be used in a
// function that returns a value; a renamed child therefore stops every later test.
template <typename T> T *child(QWidget *window, const QString &name)
{
    T *widget = window->findChild<T *>(name);
    if (!widget)
        qFatal("no child %s", qPrintable(name));
    return widget;
}

void clickButton(QWidget *window, const QString &name)
{
    child<QToolButton>(window, name)->click();
}

void clickBox(QWidget *window, QDialogButtonBox::StandardButton which)
{
    // The box must hold the requested standard button, since button() gives null for one it lacks.
    child<QDialogButtonBox>(window, "applyConfigButtonBox")->button(which)->click();
}

// The offscreen platform warns once per message box it shows.
void expectMessageBoxWarning()
{
    // ignoreMessage must be registered before the box appears, and an expected message that never
    // arrives fails the test, so it is registered only on the platform that prints it.
    if (QGuiApplication::platformName() == "offscreen")
        QTest::ignoreMessage(QtWarningMsg, "This plugin does not support propagateSizeHints()");
}

// Whether the box is the editor's question before unsaved changes are lost.
bool isLossQuestion(const MessageBoxAnswerer &answerer)
{
    // answered() == 1 requires that this answerer handled exactly one box; last() holds that box's
    // title and text.
    return answerer.answered() == 1 && answerer.last().title == "Warning"
            && answerer.last().text == "All unsaved data will be lost. Continue?";
}

} // namespace

// Stands in for the work-profile store: keeps the document and echoes it.
class EchoStore : public QObject
{
    Q_OBJECT

public:
    explicit EchoStore(QObject *parent = nullptr)
        : QObject(parent)
    { }

    // Every document passed to setRoadConfig, in arrival order, including the first one sent from
    // outside.
    QList<QJsonObject> received;

signals:
    void roadConfigChanged(QJsonObject config);

public slots:
    // With direct connections the receiver's slot runs inside this emit, so a window that answered
    // the echo would call back into this slot recursively.
    void setRoadConfig(QJsonObject config)
    {
        received << config;
        emit roadConfigChanged(config);
    }
};

class tst_RoadConfigWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void constructedFormWritesDefault();
    void emptyDocumentEmitsOnceAndEchoIsIgnored();
    void otherDocumentIsKeptForNextShow();
    void partTitlesAndNames();
    void laneCountsToPartNumbers_data();
    void laneCountsToPartNumbers();
    void buttonLimits();
    void loadAndApply_data();
    void loadAndApply();
    void loadShowsCurvesAndGaps();
    void missingOffsetShowsZero();
    void closeAsksWhenModified();
    void showDiscardsUnappliedEdits();
    void restoredWindowKeepsEdits();
    void emptyProfileGetsDefaultRoad();
    void buttonsAreSquare();
};

void tst_RoadConfigWidget::initTestCase()
{
    ConnectWarnings::install();
}

void tst_RoadConfigWidget::cleanup()
{
    // Fails the test during which any connection warning was recorded, and prints what was
    // recorded.
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_RoadConfigWidget::constructedFormWritesDefault()
{
    RoadConfigWidget window;
    QSignalSpy spy(&window, SIGNAL(roadConfigChanged(QJsonObject)));
    QVERIFY(window.isHidden());
    // Apply works on a window that was never shown: it writes the form as constructed, which must
    // equal defaultRoad, and leaves it unmodified.
    clickBox(&window, QDialogButtonBox::Apply);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toJsonObject(), defaultRoad());
    QCOMPARE(window.roadConfig(), defaultRoad());
    QVERIFY(!window.isModified());
}

void tst_RoadConfigWidget::emptyDocumentEmitsOnceAndEchoIsIgnored()
{
    RoadConfigWidget window;
    EchoStore store;
    // Direct connections run the whole loop inside store.setRoadConfig, so the counts can be
    // checked right after it without an event loop.
    QVERIFY(QObject::connect(&window, SIGNAL(roadConfigChanged(QJsonObject)), &store,
                             SLOT(setRoadConfig(QJsonObject)), Qt::DirectConnection));
    QVERIFY(QObject::connect(&store, SIGNAL(roadConfigChanged(QJsonObject)), &window,
                             SLOT(setRoadConfig(QJsonObject)), Qt::DirectConnection));
    QSignalSpy spy(&window, SIGNAL(roadConfigChanged(QJsonObject)));

    // Trace: the store records {} and emits it; the window answers the empty document by emitting
    // defaultRoad; the store records that and echoes it back; the window must not emit again, so
    // there is one spy entry and two received documents.
    store.setRoadConfig(QJsonObject());

    QCOMPARE(spy.count(), 1);
    QCOMPARE(store.received, (QList<QJsonObject>{ QJsonObject(), defaultRoad() }));
    QCOMPARE(window.roadConfig(), defaultRoad());
}

void tst_RoadConfigWidget::otherDocumentIsKeptForNextShow()
{
    RoadConfigWidget window;
    QSignalSpy spy(&window, SIGNAL(roadConfigChanged(QJsonObject)));
    QJsonObject config = defaultRoad();
    config["origin_offset"] = 2.5;
    // A hidden window keeps the document without loading it into the form: roadConfig returns it
    // as given, and the offset spin stays at 0 until show loads 2.5.
    window.setRoadConfig(config);
    QCOMPARE(spy.count(), 0);
    QCOMPARE(window.roadConfig(), config);
    QCOMPARE(child<QDoubleSpinBox>(&window, "roadAxisYOffsetSpin")->value(), 0.0);

    window.show();
    QCOMPARE(child<QDoubleSpinBox>(&window, "roadAxisYOffsetSpin")->value(), 2.5);
    QVERIFY(!window.isModified());
}

void tst_RoadConfigWidget::partTitlesAndNames()
{
    RoadConfigWidget window;
    // The number in an object name is the row, not the lane in the title: left rows 1..10 carry
    // L10..L1, and right rows -1..-10 carry R10..R1.
    QCOMPARE(child<QLabel>(&window, "part10TitleLabel")->text(), QString("Lane L1"));
    QCOMPARE(child<QLabel>(&window, "part1TitleLabel")->text(), QString("Lane L10"));
    QCOMPARE(child<QLabel>(&window, "part-1TitleLabel")->text(), QString("Lane R10"));
    QCOMPARE(child<QLabel>(&window, "part-10TitleLabel")->text(), QString("Lane R1"));
    QCOMPARE(child<QLabel>(&window, "section19TitleLabel")->text(), QString("Section 20"));

    // Roadsides and the median strip all carry the number 0.
    QStringList titles;
    // All three labels share one name; they are sorted so that the check does not depend on the
    // order of findChildren.
    for (QLabel *label : window.findChildren<QLabel *>("part0TitleLabel"))
        titles << label->text();
    titles.sort();
    QCOMPARE(titles, (QStringList{ "Median strip", "Roadside", "Roadside" }));

    auto *combo = child<AdvancedComboBox>(&window, "section0TypeCombo");
    QCOMPARE(combo->count(), 3);
    QCOMPARE(combo->itemText(2), QString("right curve"));
    QCOMPARE(combo->itemData(2).toInt(), 2);
    auto *radius = child<QDoubleSpinBox>(&window, "section0RadiusSpin");
    QCOMPARE(radius->minimum(), 10.0);
    QCOMPARE(radius->maximum(), 10000.0);
    QVERIFY(radius->isHidden());
}

void tst_RoadConfigWidget::laneCountsToPartNumbers_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("3 left, 2 right") << 3 << 2;
    QTest::newRow("no lanes") << 0 << 0;
    QTest::newRow("10 each") << 10 << 10;
    QTest::newRow("right only") << 0 << 4;
}

void tst_RoadConfigWidget::laneCountsToPartNumbers()
{
    QFETCH(int, left);
    QFETCH(int, right);

    RoadConfigWidget window;
    QSignalSpy spy(&window, SIGNAL(roadConfigChanged(QJsonObject)));
    // The form starts with one lane on each side, so n lanes take n - 1 appends and zero lanes
    // take one removal; for example, left 3 makes two appends.
    for (int i = 1; i < left; ++i)
        clickButton(&window, "appendLeftLaneButton");
    if (left == 0)
        clickButton(&window, "removeLeftLaneButton");
    for (int i = 1; i < right; ++i)
        clickButton(&window, "appendRightLaneButton");
    if (right == 0)
        clickButton(&window, "removeRightLaneButton");
    QCOMPARE(window.leftLanesCount(), left);
    QCOMPARE(window.rightLanesCount(), right);
    // Adding and removing lanes does not mark the form modified.
    QVERIFY(!window.isModified());

    // The right buttons follow the top of the shown right lanes.
    auto *grid = child<QGridLayout>(&window, "roadPartsBoxLayout");
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(child<QToolButton>(&window, "appendRightLaneButton")), &row,
                          &column, &rowSpan, &columnSpan);
    // The button row rises with the right lane count: right 2 gives row 24, right 10 gives row 16
    // and right 0 gives row 26.
    QCOMPARE(row, 26 - right);
    QCOMPARE(column, 2);

    clickBox(&window, QDialogButtonBox::Apply);
    QCOMPARE(spy.count(), 1);
    const QJsonObject parts = spy.at(0).at(0).toJsonObject().value("parts").toObject();
    // The lanes plus two roadsides plus the median 0: for example, 3 left and 2 right give 8
    // parts, with keys -3 to 4.
    QCOMPARE(parts.size(), left + right + 3);
    for (int number = -(right + 1); number <= left + 1; ++number) {
        const QJsonObject p = parts.value(QString::number(number)).toObject();
        const bool roadside = number == -(right + 1) || number == left + 1;
        const bool lane = !roadside && number != 0;
        QVERIFY2(!p.isEmpty(), qPrintable(QString::number(number)));
        QCOMPARE(p.value("is_lane").toBool(), lane);
        // Default widths: 2.0 for a roadside, 3.5 for a lane and 0.0 for the median.
        QCOMPARE(p.value("width").toDouble(), roadside ? 2.0 : lane ? 3.5 : 0.0);
    }
}

void tst_RoadConfigWidget::buttonLimits()
{
    RoadConfigWidget window;
    auto *appendLeft = child<QToolButton>(&window, "appendLeftLaneButton");
    auto *removeLeft = child<QToolButton>(&window, "removeLeftLaneButton");
    // Fifteen clicks pass the limit of 10; click() does nothing on a disabled button, so the extra
    // clicks change nothing.
    for (int i = 0; i < 15; ++i)
        clickButton(&window, "appendLeftLaneButton");
    QCOMPARE(window.leftLanesCount(), 10);
    QVERIFY(!appendLeft->isEnabled());
    // The loop ends once the remove button hides at zero lanes; the bound of 15 only keeps it
    // finite if that never happens.
    for (int i = 0; i < 15 && !removeLeft->isHidden(); ++i)
        clickButton(&window, "removeLeftLaneButton");
    QCOMPARE(window.leftLanesCount(), 0);
    QVERIFY(appendLeft->isEnabled());
    QVERIFY(removeLeft->isHidden());
    QVERIFY(!child<QDoubleSpinBox>(&window, "part0WidthSpin")->isHidden());

    auto *appendSection = child<QToolButton>(&window, "appendSectionButton");
    auto *removeSection = child<QToolButton>(&window, "removeSectionButton");
    // With one section the remove button is hidden, so at least one section always remains.
    QVERIFY(removeSection->isHidden());
    // Twenty-five clicks against a limit of 20 sections.
    for (int i = 0; i < 25; ++i)
        clickButton(&window, "appendSectionButton");
    QCOMPARE(window.sectionsCount(), 20);
    QVERIFY(!appendSection->isEnabled());
    QVERIFY(!child<QLabel>(&window, "section19TitleLabel")->isHidden());
    clickButton(&window, "removeSectionButton");
    QCOMPARE(window.sectionsCount(), 19);
    // Removing a section hides its row again; row 19 is the twentieth section.
    QVERIFY(child<QLabel>(&window, "section19TitleLabel")->isHidden());
    QVERIFY(!window.isModified());
}

void tst_RoadConfigWidget::loadAndApply_data()
{
    QTest::addColumn<QJsonObject>("config");
    QTest::addColumn<QJsonObject>("written");

    // Each row gives a document to load and the document Apply must then write.
    QTest::newRow("default road") << defaultRoad() << defaultRoad();

    QJsonObject curves = defaultRoad();
    curves["origin_offset"] = -12.25;
    curves["sections"] =
            QJsonArray{ section(true, -250, 40), section(false, 0, 0.5), section(true, 1200, 500) };
    QTest::newRow("curves and offset") << curves << curves;

    QJsonObject tight = defaultRoad();
    // Radii below the spin minimum of 10 are raised to 10 with their sign kept: 5 becomes 10 and
    // -5 becomes -10.
    tight["sections"] = QJsonArray{ section(true, 5, 30), section(true, -5, 30) };
    QJsonObject tightWritten = tight;
    tightWritten["sections"] = QJsonArray{ section(true, 10, 30), section(true, -10, 30) };
    QTest::newRow("radius 5 becomes 10") << tight << tightWritten;

    QJsonObject many = defaultRoad();
    // Only the first 20 of the 25 sections are kept.
    many["sections"] = straights(25);
    QJsonObject manyWritten = defaultRoad();
    manyWritten["sections"] = straights(20);
    QTest::newRow("25 sections") << many << manyWritten;

    QJsonObject none = defaultRoad();
    none.remove("sections");
    // With no sections key the form keeps its own sections, which gives exactly defaultRoad.
    QTest::newRow("no sections") << none << defaultRoad();

    // Left lanes 1 and 3 with no 2, and roadside 4: the missing part 2 is written as a lane of the
    // default width 3.5.
    const QJsonObject gap{ { "origin_offset", 0 },
                           { "parts",
                             QJsonObject{ { "-1", part(2.5, false) },
                                          { "0", part(1, false) },
                                          { "1", part(3, true) },
                                          { "3", part(3.25, true) },
                                          { "4", part(1.5, false) } } },
                           { "sections", QJsonArray{ section(false, 0, 100) } } };
    const QJsonObject gapWritten{ { "origin_offset", 0 },
                                  { "parts",
                                    QJsonObject{ { "-1", part(2.5, false) },
                                                 { "0", part(1, false) },
                                                 { "1", part(3, true) },
                                                 { "2", part(3.5, true) },
                                                 { "3", part(3.25, true) },
                                                 { "4", part(1.5, false) } } },
                                  { "sections", QJsonArray{ section(false, 0, 100) } } };
    QTest::newRow("left lanes 1 and 3") << gap << gapWritten;

    // Values beyond the spin ranges are clipped: lane width 25 becomes 10, roadside width -3
    // becomes 0, and offset 80 becomes 50.
    QJsonObject wide = defaultRoad();
    QJsonObject wideParts = wide["parts"].toObject();
    wideParts["1"] = part(25, true);
    wideParts["2"] = part(-3, false);
    wide["parts"] = wideParts;
    wide["origin_offset"] = 80;
    QJsonObject wideWritten = wide;
    wideParts["1"] = part(10, true);
    wideParts["2"] = part(0, false);
    wideWritten["parts"] = wideParts;
    wideWritten["origin_offset"] = 50;
    QTest::newRow("values clipped to the spin boxes") << wide << wideWritten;

    // Keys at the ends of the int range (a sanitizer build reports any
    // overflow in the range test).
    QJsonObject extremeLanes = defaultRoad();
    QJsonObject extremeLaneParts = extremeLanes["parts"].toObject();
    // Lane keys at INT_MIN and INT_MAX are outside the lane rows, so they are dropped and the
    // default road is written.
    extremeLaneParts["-2147483648"] = part(4, true);
    extremeLaneParts["2147483647"] = part(4, true);
    extremeLanes["parts"] = extremeLaneParts;
    QTest::newRow("lanes with extreme keys are skipped") << extremeLanes << defaultRoad();

    QJsonObject extremeSide = defaultRoad();
    QJsonObject extremeSideParts = extremeSide["parts"].toObject();
    // A part at INT_MIN that is not a lane is taken as the right roadside and written at -(right +
    // 1), which is -2 here, with its width of 1.25.
    extremeSideParts["-2147483648"] = part(1.25, false);
    extremeSide["parts"] = extremeSideParts;
    QJsonObject extremeSideWritten = defaultRoad();
    QJsonObject extremeSideWrittenParts = extremeSideWritten["parts"].toObject();
    extremeSideWrittenParts["-2"] = part(1.25, false);
    extremeSideWritten["parts"] = extremeSideWrittenParts;
    QTest::newRow("other part with the smallest key is a roadside")
            << extremeSide << extremeSideWritten;
}

void tst_RoadConfigWidget::loadAndApply()
{
    QFETCH(QJsonObject, config);
    QFETCH(QJsonObject, written);

    RoadConfigWidget window;
    window.setRoadConfig(config);
    // show loads the kept document into the form; Apply then writes the form.
    window.show();
    QVERIFY(!window.isModified());
    QSignalSpy spy(&window, SIGNAL(roadConfigChanged(QJsonObject)));
    clickBox(&window, QDialogButtonBox::Apply);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toJsonObject(), written);

    // What was written loads back to the same form.
    window.hide();
    window.show();
    clickBox(&window, QDialogButtonBox::Apply);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toJsonObject(), written);
}

void tst_RoadConfigWidget::loadShowsCurvesAndGaps()
{
    QJsonObject config = defaultRoad();
    // A negative radius shows as "right curve" with radius 250. The straight section's radius of 7
    // is not used: its combo data is 0 and its radius is hidden.
    config["sections"] = QJsonArray{ section(true, -250, 40), section(false, 7, 20) };
    QJsonObject parts = config["parts"].toObject();
    // Part 2 is removed while lanes 1 and 3 and roadside 4 remain, so three left lanes are shown
    // and the missing lane shows the default width 3.5.
    parts.remove("2");
    parts["1"] = part(3, true);
    parts["3"] = part(3.25, true);
    parts["4"] = part(1.5, false);
    config["parts"] = parts;

    RoadConfigWidget window;
    window.setRoadConfig(config);
    window.show();

    QCOMPARE(window.sectionsCount(), 2);
    QCOMPARE(child<AdvancedComboBox>(&window, "section0TypeCombo")->currentText(),
             QString("right curve"));
    QCOMPARE(child<QDoubleSpinBox>(&window, "section0RadiusSpin")->value(), 250.0);
    QVERIFY(!child<QDoubleSpinBox>(&window, "section0RadiusSpin")->isHidden());
    QCOMPARE(child<AdvancedComboBox>(&window, "section1TypeCombo")->currentData().toInt(), 0);
    QVERIFY(child<QDoubleSpinBox>(&window, "section1RadiusSpin")->isHidden());
    QVERIFY(child<QLabel>(&window, "section2TitleLabel")->isHidden());

    // Three left lanes: lane 1 in row 8, lane 3 in row 10, row 9 at its default.
    QCOMPARE(window.leftLanesCount(), 3);
    QCOMPARE(child<QDoubleSpinBox>(&window, "part8WidthSpin")->value(), 3.0);
    QCOMPARE(child<QDoubleSpinBox>(&window, "part9WidthSpin")->value(), 3.5);
    QCOMPARE(child<QDoubleSpinBox>(&window, "part10WidthSpin")->value(), 3.25);
    // With three left lanes only rows 8 to 10 are shown, so row 7 is hidden.
    QVERIFY(child<QDoubleSpinBox>(&window, "part7WidthSpin")->isHidden());

    // Choosing a curve shows the radius.
    child<AdvancedComboBox>(&window, "section1TypeCombo")->setCurrentIndex(1);
    QVERIFY(!child<QDoubleSpinBox>(&window, "section1RadiusSpin")->isHidden());
    QVERIFY(window.isModified());
}

void tst_RoadConfigWidget::missingOffsetShowsZero()
{
    RoadConfigWidget window;
    QJsonObject config = defaultRoad();
    config["origin_offset"] = 7.5;
    window.setRoadConfig(config);
    window.show();
    auto *offset = child<QDoubleSpinBox>(&window, "roadAxisYOffsetSpin");
    QCOMPARE(offset->value(), 7.5);
    window.hide();

    config.remove("origin_offset");
    // The new document has no offset, so show sets the spin to 0 instead of keeping the 7.5 from
    // the previous load.
    window.setRoadConfig(config);
    window.show();
    QCOMPARE(offset->value(), 0.0);
}

void tst_RoadConfigWidget::closeAsksWhenModified()
{
    RoadConfigWidget window;
    window.show();
    auto *width = child<QDoubleSpinBox>(&window, "part10WidthSpin");
    width->setValue(4.25);
    QVERIFY(window.isModified());

    expectMessageBoxWarning();
    // Answering No keeps the window open with its edit and its modified state; the later Yes
    // closes it, emits aboutToClose once and clears the modified state.
    auto answerer = std::make_unique<MessageBoxAnswerer>(QMessageBox::No);
    clickBox(&window, QDialogButtonBox::Close);
    QVERIFY(isLossQuestion(*answerer));
    QVERIFY(window.isVisible());
    QCOMPARE(width->value(), 4.25);
    QVERIFY(window.isModified());

    QSignalSpy closing(&window, SIGNAL(aboutToClose()));
    expectMessageBoxWarning();
    answerer = std::make_unique<MessageBoxAnswerer>(QMessageBox::Yes);
    clickBox(&window, QDialogButtonBox::Close);
    QVERIFY(isLossQuestion(*answerer));
    QVERIFY(!window.isVisible());
    QCOMPARE(closing.count(), 1);
    QVERIFY(!window.isModified());

    // The next show displays the last applied document again.
    window.show();
    // Nothing was applied, so show reverts the width to the default 3.5 instead of the discarded
    // 4.25.
    QCOMPARE(width->value(), 3.5);

    // Unmodified, Close closes without asking.
    clickBox(&window, QDialogButtonBox::Close);
    QVERIFY(!window.isVisible());
}

void tst_RoadConfigWidget::showDiscardsUnappliedEdits()
{
    RoadConfigWidget window;
    window.setRoadConfig(defaultRoad());
    window.show();
    child<QDoubleSpinBox>(&window, "section0LengthSpin")->setValue(250);
    clickButton(&window, "appendSectionButton");
    window.hide();
    window.show();
    // Showing again discards both edits: the length returns to 100 and the appended section is
    // removed.
    QCOMPARE(child<QDoubleSpinBox>(&window, "section0LengthSpin")->value(), 100.0);
    QCOMPARE(window.sectionsCount(), 1);
    QVERIFY(!window.isModified());
}

void tst_RoadConfigWidget::restoredWindowKeepsEdits()
{
    RoadConfigWidget window;
    window.setRoadConfig(defaultRoad());
    window.show();
    auto *length = child<QDoubleSpinBox>(&window, "section0LengthSpin");
    length->setValue(250);

    // What the window system sends when a minimised window comes back.
    QShowEvent restored;
    QSpontaneKeyEvent::setSpontaneous(&restored);
    // sendEvent would clear the spontaneous mark; deliver it directly.
    static_cast<QObject &>(window).event(&restored);
    QVERIFY(restored.spontaneous());

    // Unlike the hide and show in showDiscardsUnappliedEdits, a spontaneous show keeps the
    // unapplied edit and the modified state.
    QCOMPARE(length->value(), 250.0);
    QVERIFY(window.isModified());
}

void tst_RoadConfigWidget::emptyProfileGetsDefaultRoad()
{
    // As the main window wires them: the store feeds the builder first.
    RoadConfigWidget window;
    // The builder is connected to the store before the window, so it handles each document before
    // the window answers it.
    RoadBuilder builder;
    EchoStore store;
    QVERIFY(QObject::connect(&window, SIGNAL(roadConfigChanged(QJsonObject)), &store,
                             SLOT(setRoadConfig(QJsonObject)), Qt::DirectConnection));
    QVERIFY(QObject::connect(&store, SIGNAL(roadConfigChanged(QJsonObject)), &builder,
                             SLOT(setRoadConfig(QJsonObject)), Qt::DirectConnection));
    QVERIFY(QObject::connect(&store, SIGNAL(roadConfigChanged(QJsonObject)), &window,
                             SLOT(setRoadConfig(QJsonObject)), Qt::DirectConnection));
    QSignalSpy started(&builder, SIGNAL(applyingRoadStarted(QRectF, QPointF)));

    // Trace: the builder draws {}, the window emits defaultRoad, the store echoes it, the builder
    // draws it, and the window ignores the echo.
    store.setRoadConfig(QJsonObject());

    // The builder drew the empty road, then the editor's default.
    QCOMPARE(started.count(), 2);
    QCOMPARE(started.at(0).at(0).toRectF(), QRectF(0, 0, 0, 0));
    // The height 11 equals the default widths 2 + 3.5 + 0 + 3.5 + 2, and the length 100 equals the
    // default section length.
    QCOMPARE(started.at(1).at(0).toRectF(), QRectF(0, -5.5, 100, 11));
    QCOMPARE(builder.parts().keys(), (QList<int>{ -2, -1, 0, 1, 2 }));
    QVERIFY(builder.parts().value(1).isLane);
    QVERIFY(!builder.parts().value(2).isLane);
}

void tst_RoadConfigWidget::buttonsAreSquare()
{
    RoadConfigWidget window;
    window.show();
    window.resize(1000, 700);
    // A resize may be applied later by the window system, so QTRY_COMPARE waits for the width to
    // change.
    QTRY_COMPARE(window.width(), 1000);

    // Every lane and section button must be a square whose side is the height of a width spin's
    // minimum size hint.
    const int side = child<QDoubleSpinBox>(&window, "part0WidthSpin")->minimumSizeHint().height();
    for (const char *name :
         { "appendLeftLaneButton", "removeLeftLaneButton", "appendRightLaneButton",
           "removeRightLaneButton", "appendSectionButton", "removeSectionButton" }) {
        auto *button = child<QToolButton>(&window, name);
        QCOMPARE(button->size(), QSize(side, side));
        // Integer scaling by 6/5 truncates: 9 pt gives 10 and 10 pt gives 12.
        QCOMPARE(button->font().pointSize(), window.font().pointSize() * 6 / 5);
    }
}

QTEST_MAIN(tst_RoadConfigWidget)
#include "tst_roadconfigwidget.moc"
