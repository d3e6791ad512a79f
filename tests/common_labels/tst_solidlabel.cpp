#include "collapsiblegroupbox.h"
#include "connectwarnings.h"
#include "paintcounter.h"
#include "solidlabel.h"
#include "styleinuse.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <QtTest>

namespace {

// The texts a value label shows one after the other, as frames bring them.
const QStringList kTexts = { QStringLiteral("1"), QStringLiteral("201 (20.0 c/s)"),
                             QStringLiteral("9"), QStringLiteral("3 day(s) 04:05:06.007"),
                             QString(), QStringLiteral("4294967295 (99999.9 c/s)") };

// A widget that paints a gradient over all of itself.
class GradientWidget : public QWidget
{
public:
    explicit GradientWidget(QWidget *parent = nullptr)
        : QWidget(parent)
    { }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), 0);
        gradient.setColorAt(0, QColor(200, 220, 240));
        gradient.setColorAt(1, QColor(240, 200, 180));
        painter.fillRect(rect(), gradient);
    }
};

// Where the value label lies.
enum class Beneath { GroupBox, CollapsibleBox, DisabledBox, RightToLeft, Gradient };

// A window with a group box that holds a text label and a value label, as
// the panels of the main window hold them.
struct LabelWindow
{
    explicit LabelWindow(Beneath beneath)
    {
        auto *outer = new QVBoxLayout(&window);
        if (beneath == Beneath::CollapsibleBox) {
            auto *collapsible = new CollapsibleGroupBox(&window);
            collapsible->setTitle(QStringLiteral("General info   "));
            collapsible->setBacklighted(false);
            box = collapsible;
        } else {
            box = new QGroupBox(QStringLiteral("General info"), &window);
        }
        outer->addWidget(box);
        outer->addStretch();
        QWidget *holder = box;
        if (beneath == Beneath::Gradient) {
            auto *boxLayout = new QHBoxLayout(box);
            holder = new GradientWidget(box);
            boxLayout->addWidget(holder);
        }
        auto *layout = new QHBoxLayout(holder);
        layout->addWidget(new QLabel(QStringLiteral("Measure cycle number"), holder));
        value = new SolidLabel(holder);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setFixedWidth(180);
        layout->addWidget(value);
        if (beneath == Beneath::DisabledBox)
            box->setEnabled(false);
        if (beneath == Beneath::RightToLeft)
            window.setLayoutDirection(Qt::RightToLeft);
        window.resize(360, 120);
    }

    bool show()
    {
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        settle();
        return true;
    }

    static void settle()
    {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }

    // What the window's paints so far left on the screen.
    QImage screen() const
    {
        return window.windowHandle()->screen()->grabWindow(window.winId()).toImage();
    }

    QWidget window;
    QGroupBox *box = nullptr;
    SolidLabel *value = nullptr;
};

// The screen of a window built afresh whose value label is a plain label
// showing text.
QImage plainScreen(Beneath beneath, const QString &text)
{
    LabelWindow plain(beneath);
    plain.value->setPaintsBackground(false);
    plain.value->setText(text);
    if (!plain.show())
        return QImage();
    return plain.screen();
}

} // namespace

Q_DECLARE_METATYPE(Beneath)

class tst_SolidLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void looksAsAPlainLabel_data();
    void looksAsAPlainLabel();
    void newTextRepaintsTheLabelAlone_data();
    void newTextRepaintsTheLabelAlone();
    void staysPlainWhereTheBackgroundIsUneven_data();
    void staysPlainWhereTheBackgroundIsUneven();
    void followsAChangeOfThePalette_data();
    void followsAChangeOfThePalette();
    void followsAMoveOfAWidgetAboveIt();
};

void tst_SolidLabel::initTestCase()
{
    ConnectWarnings::install();
}

void tst_SolidLabel::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

void tst_SolidLabel::looksAsAPlainLabel_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<Beneath>("beneath");
    const std::pair<const char *, Beneath> places[] = {
        { "group box", Beneath::GroupBox },
        { "collapsible group box", Beneath::CollapsibleBox },
        { "disabled group box", Beneath::DisabledBox },
        { "right to left", Beneath::RightToLeft },
    };
    for (const char *style : { "Fusion", "Windows" }) {
        for (const auto &place : places)
            QTest::addRow("%s, %s", style, place.first) << QString::fromLatin1(style) << place.second;
    }
}

void tst_SolidLabel::looksAsAPlainLabel()
{
    // After every new text the screen shows what a window with a plain
    // label of that text shows, as the paints of the label alone left it.
    QFETCH(QString, style);
    QFETCH(Beneath, beneath);
    const StyleInUse inUse(style);
    LabelWindow view(beneath);
    QVERIFY(view.show());
    QVERIFY(view.value->isSolid());
    for (const QString &text : kTexts) {
        view.value->setText(text);
        LabelWindow::settle();
        QVERIFY(view.value->isSolid());
        const QImage expected = plainScreen(beneath, text);
        QVERIFY(!expected.isNull());
        QVERIFY2(view.screen() == expected, qPrintable(text));
    }
}

void tst_SolidLabel::newTextRepaintsTheLabelAlone_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("paintsBackground");
    for (const char *style : { "Fusion", "Windows" }) {
        QTest::addRow("%s, opaque", style) << QString::fromLatin1(style) << true;
        QTest::addRow("%s, plain", style) << QString::fromLatin1(style) << false;
    }
}

void tst_SolidLabel::newTextRepaintsTheLabelAlone()
{
    QFETCH(QString, style);
    QFETCH(bool, paintsBackground);
    const StyleInUse inUse(style);
    LabelWindow view(Beneath::GroupBox);
    view.value->setPaintsBackground(paintsBackground);
    QVERIFY(view.show());
    QCOMPARE(view.value->isSolid(), paintsBackground);
    const PaintCounter box(view.box);
    const PaintCounter label(view.value);
    for (const QString &text : kTexts) {
        view.value->setText(text);
        LabelWindow::settle();
    }
    QCOMPARE(label.paints, kTexts.size());
    // A plain label's new text repaints the group box beneath it too.
    QCOMPARE(box.paints, paintsBackground ? 0 : kTexts.size());
}

void tst_SolidLabel::staysPlainWhereTheBackgroundIsUneven_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<bool>("onTheFrame");
    for (const char *style : { "Fusion", "Windows" }) {
        QTest::addRow("%s, gradient", style) << QString::fromLatin1(style) << false;
        QTest::addRow("%s, across the frame", style) << QString::fromLatin1(style) << true;
    }
}

void tst_SolidLabel::staysPlainWhereTheBackgroundIsUneven()
{
    QFETCH(QString, style);
    QFETCH(bool, onTheFrame);
    const StyleInUse inUse(style);
    const Beneath beneath = onTheFrame ? Beneath::GroupBox : Beneath::Gradient;
    LabelWindow view(beneath);
    QVERIFY(view.show());
    if (onTheFrame) {
        // Out of the layout, over the box's left edge and its title.
        view.box->layout()->removeWidget(view.value);
        view.value->setGeometry(-4, -2, 100, 30);
        LabelWindow::settle();
    }
    view.value->setText(kTexts.at(1));
    LabelWindow::settle();
    QVERIFY(!view.value->isSolid());
    QVERIFY(!view.value->testAttribute(Qt::WA_OpaquePaintEvent));
}

void tst_SolidLabel::followsAChangeOfThePalette_data()
{
    QTest::addColumn<QString>("style");
    for (const char *style : { "Fusion", "Windows" })
        QTest::newRow(style) << QString::fromLatin1(style);
}

void tst_SolidLabel::followsAChangeOfThePalette()
{
    // The group box lit as a backlighted box is under the mouse: the label
    // takes the new colour beneath it.
    QFETCH(QString, style);
    const StyleInUse inUse(style);
    LabelWindow view(Beneath::GroupBox);
    QVERIFY(view.show());
    QVERIFY(view.value->isSolid());
    const QColor before = view.value->backgroundColor();
    QPalette lit = view.box->palette();
    lit.setColor(QPalette::Window, QColor(255, 230, 160));
    view.box->setPalette(lit);
    view.box->setAutoFillBackground(true);
    view.value->setText(kTexts.at(3));
    LabelWindow::settle();
    QVERIFY(view.value->isSolid());
    QVERIFY(view.value->backgroundColor() != before);

    LabelWindow plain(Beneath::GroupBox);
    plain.value->setPaintsBackground(false);
    plain.box->setPalette(lit);
    plain.box->setAutoFillBackground(true);
    plain.value->setText(kTexts.at(3));
    QVERIFY(plain.show());
    QVERIFY(view.screen() == plain.screen());
}

void tst_SolidLabel::followsAMoveOfAWidgetAboveIt()
{
    // The group box moves onto a part of the window of another colour; the
    // label itself gets no event of it, as it keeps its place in the box.
    const StyleInUse inUse(QStringLiteral("Fusion"));
    QWidget window;
    window.resize(400, 200);
    auto *lit = new QWidget(&window);
    lit->setGeometry(200, 0, 200, 200);
    QPalette palette = lit->palette();
    palette.setColor(QPalette::Window, QColor(180, 210, 250));
    lit->setPalette(palette);
    lit->setAutoFillBackground(true);
    auto *holder = new QWidget(&window);
    holder->setGeometry(10, 10, 150, 40);
    auto *value = new SolidLabel(holder);
    value->setGeometry(0, 0, 150, 40);
    value->setText(kTexts.at(1));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    LabelWindow::settle();
    QVERIFY(value->isSolid());
    const QColor before = value->backgroundColor();

    holder->raise();
    holder->move(220, 10);
    value->setText(kTexts.at(2));
    LabelWindow::settle();
    QVERIFY(value->isSolid());
    QCOMPARE(value->backgroundColor(), QColor(180, 210, 250));
    QVERIFY(value->backgroundColor() != before);
    // What the screen shows is what a plain label shows there.
    const QImage shown = window.windowHandle()->screen()->grabWindow(window.winId()).toImage();
    value->setPaintsBackground(false);
    value->repaint();
    LabelWindow::settle();
    QVERIFY(!value->isSolid());
    QVERIFY(shown == window.windowHandle()->screen()->grabWindow(window.winId()).toImage());
}

QTEST_MAIN(tst_SolidLabel)
#include "tst_solidlabel.moc"
