/*
 * Tests two QGroupBox subclasses. While backlighted, BacklightedGroupBox fills its background; on
 * Enter it replaces the active Window and Button colors of its parent's palette with shifted
 * colors, and on Leave it puts the parent's colors back. CollapsibleGroupBox puts a collapse sign
 * in front of its shown title. On first show it moves its own layout and children into a content
 * widget below a hidden hint label. A click on its title switches between content and hint,
 * changing its vertical size policy and layout margins. Small helpers send hover events, record
 * the box's signals and build a window holding a form-filled box.
 */
#include "backlightedgroupbox.h"
#include "collapsiblegroupbox.h"
#include "connectwarnings.h"
#include "ui_collapsibleform.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// Sends the event straight to the widget, with no window or mouse, so the hover reaction can be
// checked at once.
void sendEnter(QWidget *widget)
{
    QEvent event(QEvent::Enter);
    QCoreApplication::sendEvent(widget, &event);
}

void sendLeave(QWidget *widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// Records the signals of a box in the order they come.
struct BoxRecorder
{
    // Signals are logged as text with the bool as 0 or 1, so a test can compare the order of
    // clicked and toggled in one list.
    explicit BoxRecorder(CollapsibleGroupBox *box)
    {
        QObject::connect(box, &CollapsibleGroupBox::clicked, [this](bool collapsed) {
            events << QStringLiteral("clicked(%1)").arg(collapsed);
        });
        QObject::connect(box, &CollapsibleGroupBox::toggled, [this](bool collapsed) {
            events << QStringLiteral("toggled(%1)").arg(collapsed);
        });
    }
    QStringList events;
};

// A window with a collapsible box that a form has filled with a layout and a button.
struct FormFixture
{
    // The layout and button are given to the box directly, as a generated form would do, before
    // the box has arranged its content. The title keeps its trailing spaces so tests can see that
    // title() returns them unchanged.
    FormFixture()
    {
        auto *windowLayout = new QVBoxLayout(&window);
        box = new CollapsibleGroupBox(&window);
        windowLayout->addWidget(box);
        formLayout = new QHBoxLayout(box);
        button = new QPushButton(QStringLiteral("Set to radar"), box);
        formLayout->addWidget(button);
        box->setTitle(QStringLiteral("Fine tuning   "));
    }

    bool show()
    {
        window.resize(300, 200);
        window.show();
        // The box rearranges its content on first show, so tests call this before looking at
        // contentWidget().
        return QTest::qWaitForWindowExposed(&window);
    }

    QWidget window;
    CollapsibleGroupBox *box = nullptr;
    QHBoxLayout *formLayout = nullptr;
    QPushButton *button = nullptr;
};

} // namespace

class TestGroupBoxes : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void backlightColor_data();
    void backlightColor();
    void backlightOnEnterAndLeave();
    void noBacklightWhenSwitchedOff();
    void noBacklightWithoutParent();
    void backlightedProperty();

    void titleSigns();
    void constructionHidesBothChildren();
    void firstShowMovesFormContent();
    void designerFormMovesIntoContent();
    void setCollapsedSameStateEmitsNothing();
    void collapseAndExpandSizePolicy();
    void collapsedProperty();
    void clickOnTitle();
    void clickOnTitleWhileCollapsed();
    void clicksThatDoNothing_data();
    void clicksThatDoNothing();
};

void TestGroupBoxes::initTestCase()
{
    ConnectWarnings::install();
}

void TestGroupBoxes::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

// The expected colors imply that each channel below 160 gains 32 and each channel of 160 or more
// loses 32. So 159 becomes 191, 160 becomes 128, 0 becomes 32 and 255 becomes 223, and alpha
// becomes 255.
void TestGroupBoxes::backlightColor_data()
{
    QTest::addColumn<QColor>("source");
    QTest::addColumn<QColor>("expected");

    QTest::newRow("mixed") << QColor(200, 150, 160) << QColor(168, 182, 128);
    QTest::newRow("threshold edges") << QColor(159, 160, 0) << QColor(191, 128, 32);
    QTest::newRow("extremes") << QColor(255, 0, 255) << QColor(223, 32, 223);
    QTest::newRow("alpha made opaque") << QColor(10, 20, 30, 100) << QColor(42, 52, 62, 255);
}

void TestGroupBoxes::backlightColor()
{
    QFETCH(QColor, source);
    QFETCH(QColor, expected);
    const QColor result = BacklightedGroupBox::backlightColor(source);
    QCOMPARE(result, expected);
    QCOMPARE(result.alpha(), 255);
}

// On Enter only the Active Window and Button colors change, each shifted from the parent's
// palette; for example (200,150,160) becomes (168,182,128). Inactive colors and other roles such
// as Text stay as the parent's. On Leave both roles return to the parent's colors, including the
// original alpha of 100.
void TestGroupBoxes::backlightOnEnterAndLeave()
{
    QWidget parent;
    QPalette parentPalette = parent.palette();
    parentPalette.setColor(QPalette::Active, QPalette::Window, QColor(200, 150, 160));
    parentPalette.setColor(QPalette::Active, QPalette::Button, QColor(10, 20, 30, 100));
    parentPalette.setColor(QPalette::Inactive, QPalette::Window, QColor(1, 2, 3));
    parent.setPalette(parentPalette);
    auto *box = new BacklightedGroupBox(&parent);
    QVERIFY(box->autoFillBackground());

    sendEnter(box);
    const QPalette lit = box->palette();
    QCOMPARE(lit.color(QPalette::Active, QPalette::Window), QColor(168, 182, 128));
    QCOMPARE(lit.color(QPalette::Active, QPalette::Button), QColor(42, 52, 62, 255));
    QCOMPARE(lit.color(QPalette::Inactive, QPalette::Window), QColor(1, 2, 3));
    QCOMPARE(lit.color(QPalette::Active, QPalette::Text),
             parentPalette.color(QPalette::Active, QPalette::Text));

    sendLeave(box);
    QCOMPARE(box->palette().color(QPalette::Active, QPalette::Window), QColor(200, 150, 160));
    QCOMPARE(box->palette().color(QPalette::Active, QPalette::Button), QColor(10, 20, 30, 100));
}

// With backlighting off, autoFillBackground is off and the box's own palette comes through Enter
// and Leave untouched.
void TestGroupBoxes::noBacklightWhenSwitchedOff()
{
    QWidget parent;
    QPalette parentPalette = parent.palette();
    parentPalette.setColor(QPalette::Active, QPalette::Window, QColor(200, 150, 160));
    parent.setPalette(parentPalette);
    auto *box = new BacklightedGroupBox(&parent);
    box->setBacklighted(false);
    QVERIFY(!box->autoFillBackground());

    QPalette own = box->palette();
    own.setColor(QPalette::Active, QPalette::Window, QColor(5, 6, 7));
    box->setPalette(own);
    sendEnter(box);
    QCOMPARE(box->palette().color(QPalette::Active, QPalette::Window), QColor(5, 6, 7));
    sendLeave(box);
    QCOMPARE(box->palette().color(QPalette::Active, QPalette::Window), QColor(5, 6, 7));
}

// Without a parent, Enter leaves the box's own Window color unchanged.
void TestGroupBoxes::noBacklightWithoutParent()
{
    BacklightedGroupBox box(nullptr);
    QPalette own = box.palette();
    own.setColor(QPalette::Active, QPalette::Window, QColor(200, 150, 160));
    box.setPalette(own);
    sendEnter(&box);
    QCOMPARE(box.palette().color(QPalette::Active, QPalette::Window), QColor(200, 150, 160));
}

// backlighted is a declared property, since setProperty succeeds on it. It is true by default, and
// its value drives autoFillBackground.
void TestGroupBoxes::backlightedProperty()
{
    BacklightedGroupBox box(nullptr);
    QCOMPARE(box.property("backlighted").toBool(), true);
    QVERIFY(box.setProperty("backlighted", false));
    QVERIFY(!box.isBacklighted());
    QVERIFY(!box.autoFillBackground());
    box.setBacklighted(true);
    QVERIFY(box.autoFillBackground());
}

// title() returns the text as set, while QGroupBox::title() holds the shown text, prefixed with "
// V  " when expanded or " >  " when collapsed. A new title set while collapsed keeps the collapsed
// sign.
void TestGroupBoxes::titleSigns()
{
    CollapsibleGroupBox box(nullptr);
    box.setTitle(QStringLiteral("Fine tuning   "));
    QCOMPARE(box.title(), QStringLiteral("Fine tuning   "));
    QCOMPARE(box.QGroupBox::title(), QStringLiteral(" V  Fine tuning   "));

    box.setCollapsed(true);
    QCOMPARE(box.QGroupBox::title(), QStringLiteral(" >  Fine tuning   "));
    QCOMPARE(box.title(), QStringLiteral("Fine tuning   "));

    box.setTitle(QStringLiteral("Send commands   "));
    QCOMPARE(box.QGroupBox::title(), QStringLiteral(" >  Send commands   "));
}

// A new box is expanded with a Preferred/Preferred GroupBox policy, yet both its hint label and
// its content widget start hidden.
void TestGroupBoxes::constructionHidesBothChildren()
{
    CollapsibleGroupBox box(nullptr);
    QVERIFY(!box.isCollapsed());
    QCOMPARE(box.sizePolicy(),
             QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred, QSizePolicy::GroupBox));
    QLabel *hint = box.findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    QVERIFY(hint);
    QCOMPARE(hint->text(), QStringLiteral("Click the title to expand"));
    QCOMPARE(hint->alignment(), Qt::Alignment(Qt::AlignCenter));
    QVERIFY(hint->isHidden());
    QCOMPARE(box.hintLabel(), hint);
    QVERIFY(box.contentWidget()->isHidden());
}

// Before show the button is still the box's child. After the first show, the button and the form's
// layout belong to the content widget, and the box has a new layout holding the hint label at
// index 0 and the content at index 1.
void TestGroupBoxes::firstShowMovesFormContent()
{
    FormFixture form;
    QCOMPARE(form.button->parentWidget(), form.box);
    QVERIFY(form.show());

    QWidget *content = form.box->contentWidget();
    QCOMPARE(form.button->parentWidget(), content);
    QCOMPARE(content->layout(), form.formLayout);
    QVERIFY(form.box->layout() != form.formLayout);
    QCOMPARE(form.box->layout()->indexOf(form.box->hintLabel()), 0);
    QCOMPARE(form.box->layout()->indexOf(content), 1);
    QVERIFY(content->isVisible());
    QVERIFY(form.button->isVisible());
    QVERIFY(!form.box->hintLabel()->isVisible());

    // A widget added to the box later is moved by the next arrangement too.
    auto *late = new QLabel(QStringLiteral("late"), form.box);
    form.box->arrangeContent();
    QCOMPARE(late->parentWidget(), content);
}

// The generated form fills the box the same way FormFixture does. After show, its layout and both
// buttons are inside the content widget, and collapsing swaps the buttons for the hint label.
void TestGroupBoxes::designerFormMovesIntoContent()
{
    QWidget window;
    Ui::CollapsibleForm ui;
    ui.setupUi(&window);
    QCOMPARE(ui.radarTuningBox->title(), QStringLiteral("Fine tuning   "));
    QCOMPARE(ui.radarTuningBox->QGroupBox::title(), QStringLiteral(" V  Fine tuning   "));

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QWidget *content = ui.radarTuningBox->contentWidget();
    QCOMPARE(content->layout(), ui.radarTuningBoxLayout);
    QCOMPARE(ui.getButton->parentWidget(), content);
    QCOMPARE(ui.setButton->parentWidget(), content);
    QVERIFY(ui.setButton->isVisible());

    ui.radarTuningBox->setCollapsed(true);
    QVERIFY(!ui.setButton->isVisible());
    QVERIFY(ui.radarTuningBox->hintLabel()->isVisible());
    ui.radarTuningBox->setCollapsed(false);
    QVERIFY(ui.setButton->isVisible());
}

// Collapsing an already collapsed box emits neither signal and leaves the size policy, hint and
// content as they were.
void TestGroupBoxes::setCollapsedSameStateEmitsNothing()
{
    FormFixture form;
    QVERIFY(form.show());
    form.box->setCollapsed(true);
    const QSizePolicy collapsedPolicy = form.box->sizePolicy();
    BoxRecorder recorder(form.box);

    form.box->setCollapsed(true);
    QVERIFY(recorder.events.isEmpty());
    QCOMPARE(form.box->sizePolicy(), collapsedPolicy);
    QVERIFY(form.box->hintLabel()->isVisible());
    QVERIFY(!form.box->contentWidget()->isVisible());
}

// Collapsing changes only the vertical policy, to Maximum, and keeps the horizontal policy, the
// stretches and height-for-width. It also sets the box layout's margins to 2 on each side.
// Expanding restores the original policy exactly and sets the margins back to 0.
void TestGroupBoxes::collapseAndExpandSizePolicy()
{
    FormFixture form;
    QSizePolicy original(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding,
                         QSizePolicy::GroupBox);
    original.setHorizontalStretch(3);
    original.setVerticalStretch(2);
    original.setHeightForWidth(true);
    form.box->setSizePolicy(original);
    QVERIFY(form.show());
    BoxRecorder recorder(form.box);

    form.box->setCollapsed(true);
    QCOMPARE(recorder.events, QStringList{ QStringLiteral("toggled(1)") });
    QSizePolicy expected = original;
    expected.setVerticalPolicy(QSizePolicy::Maximum);
    QCOMPARE(form.box->sizePolicy(), expected);
    QCOMPARE(form.box->layout()->contentsMargins(), QMargins(2, 2, 2, 2));
    QVERIFY(form.box->hintLabel()->isVisible());
    QVERIFY(!form.box->contentWidget()->isVisible());

    form.box->setCollapsed(false);
    QCOMPARE(recorder.events,
             (QStringList{ QStringLiteral("toggled(1)"), QStringLiteral("toggled(0)") }));
    QCOMPARE(form.box->sizePolicy(), original);
    QCOMPARE(form.box->layout()->contentsMargins(), QMargins(0, 0, 0, 0));
    QVERIFY(!form.box->hintLabel()->isVisible());
    QVERIFY(form.button->isVisible());
}

// Setting collapsed through setProperty succeeds, collapses the box and emits toggled once.
void TestGroupBoxes::collapsedProperty()
{
    CollapsibleGroupBox box(nullptr);
    QSignalSpy spy(&box, SIGNAL(toggled(bool)));
    QVERIFY(box.setProperty("collapsed", true));
    QVERIFY(box.isCollapsed());
    QCOMPARE(box.property("collapsed").toBool(), true);
    QCOMPARE(spy.count(), 1);
}

void TestGroupBoxes::clickOnTitle()
{
    FormFixture form;
    QVERIFY(form.show());
    BoxRecorder recorder(form.box);

    // A left click one pixel below the top edge, halfway across, lands on the title. clicked
    // carries the new collapsed state and comes before toggled.
    QTest::mouseClick(form.box, Qt::LeftButton, Qt::NoModifier, QPoint(form.box->width() / 2, 1));
    QCOMPARE(recorder.events,
             (QStringList{ QStringLiteral("clicked(1)"), QStringLiteral("toggled(1)") }));
    QVERIFY(form.box->isCollapsed());
    QCOMPARE(form.box->QGroupBox::title(), QStringLiteral(" >  Fine tuning   "));
}

void TestGroupBoxes::clickOnTitleWhileCollapsed()
{
    FormFixture form;
    form.box->setCollapsed(true);
    QVERIFY(form.show());
    QVERIFY(form.box->hintLabel()->isVisible());
    BoxRecorder recorder(form.box);

    // The title area ends just above the hint label, less the layout's margin.
    const int bottom = form.box->hintLabel()->y() - 2;
    QVERIFY(bottom > 0);
    // A click at x 0 on that lowest title row still counts as the title; it expands the box and
    // emits clicked(0) before toggled(0).
    QTest::mouseClick(form.box, Qt::LeftButton, Qt::NoModifier, QPoint(0, bottom));
    QCOMPARE(recorder.events,
             (QStringList{ QStringLiteral("clicked(0)"), QStringLiteral("toggled(0)") }));
    QVERIFY(!form.box->isCollapsed());
}

// The button is stored as an int and cast back to Qt::MouseButton in the test, since the column
// type is int.
void TestGroupBoxes::clicksThatDoNothing_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("onContent");

    QTest::newRow("left on content") << int(Qt::LeftButton) << true;
    QTest::newRow("right on title") << int(Qt::RightButton) << false;
    QTest::newRow("middle on title") << int(Qt::MiddleButton) << false;
}

void TestGroupBoxes::clicksThatDoNothing()
{
    QFETCH(int, button);
    QFETCH(bool, onContent);

    FormFixture form;
    QVERIFY(form.show());
    BoxRecorder recorder(form.box);

    QWidget *content = form.box->contentWidget();
    // The centre of the content widget is mapped into the box's coordinates because the click is
    // sent to the box itself.
    const QPoint position = onContent
            ? content->mapTo(form.box, QPoint(content->width() / 2, content->height() / 2))
            : QPoint(form.box->width() / 2, 1);
    QTest::mouseClick(form.box, Qt::MouseButton(button), Qt::NoModifier, position);
    QVERIFY(recorder.events.isEmpty());
    QVERIFY(!form.box->isCollapsed());
}

QTEST_MAIN(TestGroupBoxes)
#include "tst_groupboxes.moc"
