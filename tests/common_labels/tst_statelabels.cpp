/*
 * Qt Test suite for StateLabel and its two state-driven subclasses, CmdStateLabel and
 * ParStateLabel. It checks several behaviours: setTextColor writes one colour into both text roles
 * of every colour group, but only when the inherited palette differs; the font-size setters leave
 * an equal inherited font alone; adjustWidth raises the minimum width to the size hint and never
 * lowers it; integer states map to a text, a colour and a visibility; and an eliding label paints
 * exactly what a label showing the elided text paints, while offering the whole text as a tool
 * tip. initTestCase must install ConnectWarnings first, because cleanup fails any test during
 * which a warning was recorded.
 */
#include "cmdstatelabel.h"
#include "connectwarnings.h"
#include "parstatelabel.h"
#include "statelabel.h"

#include <QHelpEvent>
#include <QPalette>
#include <QToolTip>
#include <QtTest>

namespace {

// True only when all six pairs of the Active, Disabled and Inactive groups with the WindowText and
// ButtonText roles equal color; the first mismatch returns false. It reads the resolved palette,
// so a colour inherited from the parent passes too.
bool hasTextColor(const QWidget &widget, const QColor &color)
{
    const QPalette &palette = widget.palette();
    for (QPalette::ColorGroup group :
         { QPalette::Active, QPalette::Disabled, QPalette::Inactive }) {
        for (QPalette::ColorRole role : { QPalette::WindowText, QPalette::ButtonText }) {
            if (palette.color(group, role) != color)
                return false;
        }
    }
    return true;
}

// The label's pixels as it paints itself.
QImage picture(QWidget &widget)
{
    // Converting both grabs to one format lets two labels' images be compared pixel for pixel with
    // ==.
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The rows below expect this text to be elided at 180 px wide and shown whole at 1000 px; the tool
// tip test expects it back unchanged.
const QString kLongText =
        QStringLiteral("[Connected to ws://192.168.100.200:7578/radar?site=4&lane=all]");

} // namespace

class tst_StateLabels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void setTextColorSetsSixColours();
    void setTextColorLeavesEqualPaletteAlone();
    void setTextColorChangesPartlyEqualPalette();
    void fontSizes();
    void adjustWidthNeverShrinks();
    void adjustWidthFollowsTheLook();
    void cmdStateLabel_data();
    void cmdStateLabel();
    void cmdStateLabelStartsAtZero();
    void parStateLabel_data();
    void parStateLabel();
    void elidedTextPaintsAsItsElision_data();
    void elidedTextPaintsAsItsElision();
    void elidedTextShowsWholeInToolTip();
};

void tst_StateLabels::initTestCase()
{
    ConnectWarnings::install();
}

void tst_StateLabels::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void tst_StateLabels::setTextColorSetsSixColours()
{
    StateLabel label;
    const QColor color(12, 34, 56);
    label.setTextColor(color);
    QVERIFY(hasTextColor(label, color));
    // Beyond the colour, the Inactive ButtonText brush must be a plain solid one.
    QCOMPARE(label.palette().brush(QPalette::Inactive, QPalette::ButtonText).style(),
             Qt::SolidPattern);
    // WA_SetPalette shows that the label now holds a palette of its own instead of following its
    // parent's.
    QVERIFY(label.testAttribute(Qt::WA_SetPalette));
}

void tst_StateLabels::setTextColorLeavesEqualPaletteAlone()
{
    // The label inherits the colour from its parent: setting the same colour
    // must not give the label a palette of its own.
    QWidget parent;
    // The parent gives both roles the same colour in all groups, so the child passes hasTextColor
    // before any call.
    QPalette palette = parent.palette();
    const QColor color = StateLabel::greenTextColor();
    palette.setColor(QPalette::All, QPalette::WindowText, color);
    palette.setColor(QPalette::All, QPalette::ButtonText, color);
    parent.setPalette(palette);
    StateLabel label(&parent);
    QVERIFY(hasTextColor(label, color));
    QVERIFY(!label.testAttribute(Qt::WA_SetPalette));

    label.setTextColor(color);
    // Setting an already inherited colour must leave the label following later palette changes of
    // its parent.
    QVERIFY(!label.testAttribute(Qt::WA_SetPalette));

    label.setTextColor(StateLabel::redTextColor());
    QVERIFY(label.testAttribute(Qt::WA_SetPalette));
    QVERIFY(hasTextColor(label, StateLabel::redTextColor()));
}

void tst_StateLabels::setTextColorChangesPartlyEqualPalette()
{
    QWidget parent;
    QPalette palette = parent.palette();
    const QColor color = StateLabel::tealTextColor();
    palette.setColor(QPalette::All, QPalette::WindowText, color);
    palette.setColor(QPalette::All, QPalette::ButtonText, color);
    // Only one of the six colours now differs, so setTextColor must still give the label its own
    // palette; all six pairs are compared, not just the active window text.
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
    parent.setPalette(palette);
    StateLabel label(&parent);

    label.setTextColor(color);
    QVERIFY(label.testAttribute(Qt::WA_SetPalette));
    QVERIFY(hasTextColor(label, color));
}

void tst_StateLabels::fontSizes()
{
    StateLabel label;
    label.setFontPointSize(31);
    QCOMPARE(label.font().pointSize(), 31);
    QVERIFY(label.testAttribute(Qt::WA_SetFont));

    label.setFontPixelSize(17);
    // A pixel size set after a point size replaces it.
    QCOMPARE(label.font().pixelSize(), 17);

    // The same size again leaves the font as it is.
    QWidget parent;
    QFont font = parent.font();
    font.setPointSize(23);
    parent.setFont(font);
    StateLabel child(&parent);
    // A point size equal to the inherited one must not mark the font as the label's own.
    child.setFontPointSize(23);
    QVERIFY(!child.testAttribute(Qt::WA_SetFont));
    child.setFontPointSize(24);
    QVERIFY(child.testAttribute(Qt::WA_SetFont));
    QCOMPARE(child.font().pointSize(), 24);
}

void tst_StateLabels::adjustWidthNeverShrinks()
{
    StateLabel label;
    label.setText(QStringLiteral("a rather long text of a state label"));
    label.adjustWidth();
    const int longWidth = label.minimumWidth();
    // adjustWidth sets the minimum width to the current size hint.
    QCOMPARE(longWidth, label.sizeHint().width());
    QVERIFY(longWidth > 0);

    label.setText(QStringLiteral("x"));
    label.adjustWidth();
    // A shorter text afterwards keeps the wider minimum: 'x' does not undo the width of the long
    // text.
    QCOMPARE(label.minimumWidth(), longWidth);
}

// Texts met before are measured again once the font or the margins change.
void tst_StateLabels::adjustWidthFollowsTheLook()
{
    StateLabel label;
    const QString text = QStringLiteral("Reading");
    label.setFontPixelSize(10);
    label.setText(text);
    label.adjustWidth();
    QCOMPARE(label.minimumWidth(), label.sizeHint().width());
    // Switching to another text and back means 'Reading' is met a second time at the larger font
    // below.
    label.setText(QStringLiteral("OK"));
    label.adjustWidth();

    label.setFontPixelSize(30);
    label.setText(text);
    label.adjustWidth();
    // At 30 px 'Reading' is wider than at 10 px, so a width remembered from the first pass would
    // fail this comparison.
    QCOMPARE(label.minimumWidth(), label.sizeHint().width());
    const int bigWidth = label.minimumWidth();

    // Only the margin changes here, with no new text, yet the minimum must still grow to the new
    // hint.
    label.setMargin(20);
    label.adjustWidth();
    QCOMPARE(label.minimumWidth(), label.sizeHint().width());
    QVERIFY(label.minimumWidth() > bigWidth);
}

void tst_StateLabels::cmdStateLabel_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("visible");

    // Expected colours as RGB values, compared against all six palette entries by hasTextColor.
    const QColor teal(0, 191, 191);
    const QColor magenta(191, 0, 191);
    const QColor green(0, 191, 0);
    const QColor red(191, 0, 0);

    // States 1 to 4 each set a text and a colour. State 0 hides the label and keeps both. Other
    // values keep both and show the label: previous 2 then 5 leaves 'in progress' in magenta,
    // visible.
    QTest::newRow("queued") << 0 << 1 << "queued" << teal << true;
    QTest::newRow("in progress") << 1 << 2 << "in progress" << magenta << true;
    QTest::newRow("command received") << 2 << 3 << "command received" << green << true;
    QTest::newRow("error occurred") << 2 << 4 << "error occurred" << red << true;
    QTest::newRow("hidden keeps text") << 3 << 0 << "command received" << green << false;
    QTest::newRow("shown again") << 0 << 4 << "error occurred" << red << true;
    QTest::newRow("unknown keeps text, shown") << 2 << 5 << "in progress" << magenta << true;
    QTest::newRow("negative keeps text, shown") << 4 << -1 << "error occurred" << red << true;
}

void tst_StateLabels::cmdStateLabel()
{
    QFETCH(int, previous);
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(QColor, color);
    QFETCH(bool, visible);

    QWidget parent;
    CmdStateLabel label(&parent);
    // The previous state is reached from a hidden label with another text.
    label.setState(4);
    label.setState(0);
    // With previous 0 (row 'shown again') the label is still hidden and holds the text of state 4,
    // so only the final state can show it again.
    label.setState(previous);
    label.setState(state);

    // state() returns the raw value even for out-of-table values such as 5 or -1.
    QCOMPARE(label.state(), state);
    QCOMPARE(label.text(), text);
    QVERIFY(hasTextColor(label, color));
    // isVisibleTo checks the label's own shown or hidden state without showing the parent.
    QCOMPARE(label.isVisibleTo(&parent), visible);
}

void tst_StateLabels::cmdStateLabelStartsAtZero()
{
    // Both subclasses start at state 0 before any setState call.
    CmdStateLabel cmdLabel;
    QCOMPARE(cmdLabel.state(), 0);
    ParStateLabel parLabel;
    QCOMPARE(parLabel.state(), 0);
}

void tst_StateLabels::parStateLabel_data()
{
    QTest::addColumn<int>("previous");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");

    const QColor darkBlue(0, 0, 127);
    const QColor teal(0, 191, 191);
    const QColor magenta(191, 0, 191);
    const QColor green(0, 191, 0);
    const QColor red(191, 0, 0);

    // States 1 to 7 each set a text and a colour. State 0 and any other value empty the text but
    // keep the previous colour: previous 6 (green) then 8 gives an empty text in green.
    QTest::newRow("value changed") << 0 << 1 << "value changed" << darkBlue;
    QTest::newRow("queued") << 1 << 2 << "queued" << teal;
    QTest::newRow("in progress") << 2 << 3 << "in progress" << magenta;
    QTest::newRow("command received") << 3 << 4 << "command received" << green;
    QTest::newRow("waiting for data") << 3 << 5 << "waiting for data" << magenta;
    QTest::newRow("received from radar") << 5 << 6 << "received from radar" << green;
    QTest::newRow("error occurred") << 5 << 7 << "error occurred" << red;
    // Emptying keeps the colour of the previous state.
    QTest::newRow("empty after error") << 7 << 0 << "" << red;
    QTest::newRow("empty after value changed") << 1 << 0 << "" << darkBlue;
    QTest::newRow("unknown empties") << 6 << 8 << "" << green;
    QTest::newRow("negative empties") << 2 << -3 << "" << teal;
}

void tst_StateLabels::parStateLabel()
{
    QFETCH(int, previous);
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(QColor, color);

    QWidget parent;
    ParStateLabel label(&parent);
    label.setState(previous);
    label.setState(state);

    QCOMPARE(label.state(), state);
    QCOMPARE(label.text(), text);
    QVERIFY(hasTextColor(label, color));
    // No state hides a parameter label.
    QVERIFY(label.isVisibleTo(&parent));
}

void tst_StateLabels::elidedTextPaintsAsItsElision_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("margin");
    QTest::addColumn<bool>("framed");
    QTest::addColumn<bool>("elided");
    // The alignment is kept as an int column and cast back to Qt::Alignment in setUp.
    const int left = int(Qt::AlignLeft | Qt::AlignVCenter);
    QTest::newRow("wide enough") << 1000 << left << 0 << false << false;
    QTest::newRow("narrow") << 180 << left << 0 << false << true;
    QTest::newRow("narrow, centred") << 180 << int(Qt::AlignCenter) << 0 << false << true;
    QTest::newRow("narrow, right")
            << 180 << int(Qt::AlignRight | Qt::AlignVCenter) << 0 << false << true;
    QTest::newRow("narrow, margin") << 180 << left << 5 << false << true;
    QTest::newRow("narrow, framed") << 180 << left << 0 << true << true;
    QTest::newRow("narrow, framed, margin") << 180 << left << 3 << true << true;
}

// An eliding label too narrow for its text paints what a label showing the
// elided text paints, and keeps its whole text.
void tst_StateLabels::elidedTextPaintsAsItsElision()
{
    QFETCH(int, width);
    QFETCH(int, alignment);
    QFETCH(int, margin);
    QFETCH(bool, framed);
    QFETCH(bool, elided);

    // Applies the same format, alignment, margin, frame, colour and size to both labels, so the
    // only difference between them is the text they are given.
    const auto setUp = [&](StateLabel &label, const QString &text) {
        label.setTextFormat(Qt::PlainText);
        label.setAlignment(Qt::Alignment(alignment));
        label.setMargin(margin);
        if (framed)
            label.setFrameStyle(QFrame::Box | QFrame::Plain);
        label.setText(text);
        label.setTextColor(QColor(191, 0, 0));
        label.resize(width, 30);
    };
    StateLabel label;
    setUp(label, kLongText);
    label.setElidesText(true);
    QVERIFY(label.elidesText());
    QCOMPARE(label.text(), kLongText);
    // shownText differs from text exactly when the row expects eliding.
    QCOMPARE(label.shownText() != kLongText, elided);
    if (elided) {
        // U+2026 is the ellipsis character; the elided text must fit within the label's width.
        QVERIFY(label.shownText().contains(QChar(0x2026)));
        QVERIFY(label.fontMetrics().horizontalAdvance(label.shownText()) <= width);
    }
    StateLabel reference;
    // The reference is given the elided text as its whole text; equal pixels show that eliding
    // changes nothing but the characters painted.
    setUp(reference, label.shownText());
    QCOMPARE(picture(label), picture(reference));

    // Without eliding the text is cut, as any label's.
    label.setElidesText(false);
    QCOMPARE(label.shownText(), kLongText);
    // Without eliding, a narrow label paints the long text cut off and so differs from the
    // reference. A wide one paints the same whole text as the reference.
    QCOMPARE(picture(label) == picture(reference), !elided);
}

void tst_StateLabels::elidedTextShowsWholeInToolTip()
{
    QWidget window;
    // The label sits in a shown window so that mapToGlobal gives the real screen point carried by
    // the help event.
    auto *label = new StateLabel(&window);
    label->setTextFormat(Qt::PlainText);
    label->setElidesText(true);
    label->setText(kLongText);
    label->resize(180, 30);
    window.resize(1100, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The tool tip the label shows when asked, none when it lets the event go.
    const auto askToolTip = [label]() {
        QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), label->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(label, &help);
        // The tip counts only if the label accepted the event, so a tip still visible from an
        // earlier call is not mistaken for a new one.
        return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(askToolTip(), kLongText);
    // Whole, it has no tool tip; one of its own stays.
    label->resize(1000, 30);
    // At 1000 px the text fits, so the label gives no tip.
    QCOMPARE(askToolTip(), QString());
    label->resize(180, 30);
    label->setToolTip(QStringLiteral("Own"));
    // A tool tip set on the label wins over the whole text even while the label is elided.
    QCOMPARE(askToolTip(), QStringLiteral("Own"));
    // Hides the tip so that it does not remain visible after this test.
    QToolTip::hideText();
}

QTEST_MAIN(tst_StateLabels)
#include "tst_statelabels.moc"
