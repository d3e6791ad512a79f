#include "backdroplabel.h"
#include "collapsiblegroupbox.h"
#include "connectwarnings.h"

#include <QApplication>
#include <QGridLayout>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Counts the paint events a widget receives and keeps the area of the last.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QObject *parent = nullptr)
        : QObject(parent)
    { }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++count;
            lastArea = static_cast<QPaintEvent *>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }

    int count = 0;
    QRegion lastArea;
};

// A window as the main window holds the general information: a group box
// with a panel of captions and right-aligned values that change often. The
// value label is a BackdropLabel or, for the reference, a plain QLabel.
struct Scene
{
    explicit Scene(bool backdrop)
    {
        window.setObjectName(QStringLiteral("window"));
        auto *outer = new QVBoxLayout(&window);
        box = new CollapsibleGroupBox(&window);
        box->setTitle(QStringLiteral("General info   "));
        box->setBacklighted(false);
        outer->addWidget(box);
        outer->addStretch();
        auto *boxLayout = new QHBoxLayout(box);
        panel = new QWidget(box);
        boxLayout->addWidget(panel);
        grid = new QGridLayout(panel);
        grid->setSpacing(8);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("Measure cycle number"), panel), 0, 0);
        value = backdrop ? new BackdropLabel(panel) : new QLabel(panel);
        value->setTextFormat(Qt::PlainText);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(120);
        grid->addWidget(value, 0, 1);
        grid->addWidget(new QLabel(QStringLiteral("Internal time (uptime)"), panel), 1, 0);
        value->installEventFilter(&paints);
        window.resize(360, 140);
    }

    QImage screen() const
    {
        return window.windowHandle()->screen()->grabWindow(window.winId()).toImage();
    }

    QWidget window;
    CollapsibleGroupBox *box = nullptr;
    QWidget *panel = nullptr;
    QGridLayout *grid = nullptr;
    QLabel *value = nullptr;
    PaintCounter paints;
};

using Change = std::function<void(Scene &)>;

// Sets the text of the scene's label, laid out alike with the one before
// where alike is set and it can be; true when it was.
bool setText(Scene &scene, const QString &text, bool alike)
{
    auto *label = qobject_cast<BackdropLabel *>(scene.value);
    if (alike && label && label->setTextLaidOutAlike(text))
        return true;
    scene.value->setText(text);
    return false;
}

// Shows both windows, makes the change to each and waits until the
// layouts have settled and the label paints over its copy again.
void showChanged(Scene &reference, Scene &scene, const Change &change)
{
    auto *label = qobject_cast<BackdropLabel *>(scene.value);
    QVERIFY(label);
    const QString first = QStringLiteral("0");
    reference.value->setText(first);
    scene.value->setText(first);
    reference.window.show();
    scene.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference.window));
    QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
    QTRY_VERIFY(label->hasBackdrop());

    change(reference);
    change(scene);
    // The layouts settle first: a move they make drops the copy again. A
    // change of the window's size hints moves the label once more, when the
    // window takes its new geometry.
    for (int round = 0, still = 0; still < 2 && round < 20; ++round) {
        const QRect where(label->mapTo(&scene.window, QPoint()), label->size());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
        const QRect now(label->mapTo(&scene.window, QPoint()), label->size());
        still = where == now ? still + 1 : 0;
    }
    QTRY_VERIFY(label->hasBackdrop());
}

// Waits for the labels to paint after the counts given (the scene's, unless
// its count is negative) and compares the windows' screens.
void compareScreens(Scene &reference, Scene &scene, int referencePaints, int scenePaints,
                    const QString &text)
{
    QTRY_VERIFY(reference.paints.count > referencePaints);
    if (scenePaints >= 0)
        QTRY_VERIFY(scene.paints.count > scenePaints);
    // The text was painted over the copy, not over a plain repaint.
    QVERIFY(qobject_cast<BackdropLabel *>(scene.value)->hasBackdrop());
    QCoreApplication::processEvents();
    const QImage expected = reference.screen();
    const QImage actual = scene.screen();
    QVERIFY(!expected.isNull());
    QCOMPARE(actual.size(), expected.size());
    QVERIFY2(actual == expected, qPrintable(QStringLiteral("text \"%1\"").arg(text)));
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestBackdropLabel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void paintsAsPlainLabel_data();
    void paintsAsPlainLabel();
    void textsSetBetweenPaints_data();
    void textsSetBetweenPaints();
    void updatesHeldByTheParentStayHeld();

private:
    QFont m_font;
};

void TestBackdropLabel::initTestCase()
{
    ConnectWarnings::install();
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    m_font = QApplication::font();
}

void TestBackdropLabel::cleanup()
{
    QApplication::setFont(m_font);
    QVERIFY2(ConnectWarnings::recorded().isEmpty(),
             qPrintable(ConnectWarnings::recorded().join(QLatin1Char('\n'))));
}

void TestBackdropLabel::paintsAsPlainLabel_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QStringList>("texts");
    // Texts set with setTextLaidOutAlike where they lay out as the one
    // before, repainting the label where they differ.
    QTest::addColumn<bool>("alike");

    // Each after "0", with successions that lay out alike.
    const QStringList counts = { QStringLiteral("1"),
                                 QStringLiteral("7"),
                                 QStringLiteral("201 (20.0 c/s)"),
                                 QStringLiteral("202 (20.0 c/s)"),
                                 QStringLiteral("219 (20.0 c/s)"),
                                 QString(),
                                 QStringLiteral("99999999 (19.9 c/s)"),
                                 QStringLiteral("99999990 (19.9 c/s)") };
    const QStringList uptimes = {
        QStringLiteral("3 day(s) 04:05:06.007"),   QStringLiteral("3 day(s) 04:05:06.057"),
        QStringLiteral("3 day(s) 04:05:59.957"),   QStringLiteral("3 day(s) 04:06:00.007"),
        QStringLiteral("412 day(s) 23:59:59.999"), QStringLiteral("413 day(s) 00:00:00.049")
    };
    const struct
    {
        const char *name;
        Change change;
        QStringList texts;
    } rows[] = {
        { "unchanged", [](Scene &) {}, counts },
        { "disabled", [](Scene &s) { s.box->setEnabled(false); }, counts },
        { "disabled and enabled again",
          [](Scene &s) {
              s.box->setEnabled(false);
              QCoreApplication::processEvents();
              s.box->setEnabled(true);
          },
          uptimes },
        { "window resized", [](Scene &s) { s.window.resize(520, 260); }, uptimes },
        { "window narrowed", [](Scene &s) { s.window.resize(300, 100); }, counts },
        { "moved by the layout", [](Scene &s) { s.grid->setContentsMargins(13, 7, 5, 3); },
          counts },
        { "group box palette",
          [](Scene &s) {
              QPalette palette = s.box->palette();
              palette.setColor(QPalette::Window, QColor(200, 220, 240));
              palette.setColor(QPalette::WindowText, QColor(120, 0, 0));
              s.box->setPalette(palette);
          },
          uptimes },
        { "window palette",
          [](Scene &s) {
              QPalette palette = s.window.palette();
              palette.setColor(QPalette::Window, QColor(60, 70, 80));
              s.window.setPalette(palette);
          },
          counts },
        { "group box style sheet",
          [](Scene &s) {
              s.box->setStyleSheet(QStringLiteral(
                      "QGroupBox { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, "
                      "stop:0 #fafad2, stop:1 #4682b4); border: 2px solid #800; "
                      "margin-top: 14px; }"));
          },
          uptimes },
        { "windows style",
          [](Scene &s) {
              QStyle *style = QStyleFactory::create(QStringLiteral("Windows"));
              style->setParent(&s.window);
              s.box->setStyle(style);
          },
          counts },
        { "group box font",
          [](Scene &s) {
              QFont font = s.box->font();
              font.setPointSize(font.pointSize() + 6);
              s.box->setFont(font);
          },
          uptimes },
        { "application font",
          [](Scene &) {
              QFont font = QApplication::font();
              font.setPointSize(font.pointSize() + 3);
              QApplication::setFont(font);
          },
          counts },
        // Glyphs that reach beyond their places.
        { "large italic label font",
          [](Scene &s) {
              QFont font = s.value->font();
              font.setItalic(true);
              font.setPointSize(font.pointSize() + 9);
              s.value->setFont(font);
          },
          uptimes },
        { "unhinted bold italic serif label font",
          [](Scene &s) {
              QFont font(QStringLiteral("DejaVu Serif"));
              font.setPointSizeF(s.value->font().pointSizeF() + 2.5);
              font.setBold(true);
              font.setItalic(true);
              font.setHintingPreference(QFont::PreferNoHinting);
              s.value->setFont(font);
          },
          uptimes },
        { "underlined and struck out label font",
          [](Scene &s) {
              QFont font = s.value->font();
              font.setUnderline(true);
              font.setStrikeOut(true);
              s.value->setFont(font);
          },
          counts },
        { "label margin and alignment",
          [](Scene &s) {
              s.value->setMargin(3);
              s.value->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
              s.value->setMinimumWidth(240);
          },
          uptimes },
        { "label too narrow for its text",
          [](Scene &s) {
              s.value->setMinimumWidth(0);
              s.value->setMaximumWidth(110);
              s.value->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
          },
          uptimes },
        // Shown by QLabel's own paint last.
        { "selectable, then not",
          [](Scene &s) {
              s.value->setTextInteractionFlags(Qt::TextSelectableByMouse);
              s.value->setText(QStringLiteral("8"));
              QCoreApplication::processEvents();
              s.value->setTextInteractionFlags(Qt::NoTextInteraction);
          },
          counts },
        { "collapsed and expanded",
          [](Scene &s) {
              s.box->setCollapsed(true);
              QCoreApplication::processEvents();
              s.box->setCollapsed(false);
          },
          counts },
        { "right to left", [](Scene &s) { s.window.setLayoutDirection(Qt::RightToLeft); },
          uptimes },
    };
    for (const auto &row : rows) {
        for (const bool alike : { false, true }) {
            QTest::addRow("%s%s", row.name, alike ? ", alike texts" : "")
                    << row.change << row.texts << alike;
        }
    }
}

void TestBackdropLabel::paintsAsPlainLabel()
{
    QFETCH(Change, change);
    QFETCH(QStringList, texts);
    QFETCH(bool, alike);

    Scene reference(false);
    Scene scene(true);
    showChanged(reference, scene, change);
    if (QTest::currentTestFailed())
        return;

    // Paints after texts laid out alike, and those of a part of the label.
    int alikePaints = 0;
    int partPaints = 0;
    for (const QString &text : texts) {
        const int referencePaints = reference.paints.count;
        const int scenePaints = scene.paints.count;
        reference.value->setText(text);
        // A text laid out alike repaints the label where the glyphs
        // changed, if they show.
        const bool partly = setText(scene, text, alike);
        compareScreens(reference, scene, referencePaints, partly ? -1 : scenePaints, text);
        if (QTest::currentTestFailed())
            return;
        if (partly && scene.paints.count > scenePaints) {
            ++alikePaints;
            if (!scene.paints.lastArea.boundingRect().contains(scene.value->rect()))
                ++partPaints;
        }
    }
    QVERIFY(alikePaints == 0 || partPaints > 0);
}

void TestBackdropLabel::textsSetBetweenPaints_data()
{
    // Texts set one after the other before the label paints; the first
    // after "0" as a plain text.
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("frames of a busy event loop")
            << QStringList{ "3 day(s) 04:05:06.007", "3 day(s) 04:05:06.057",
                            "3 day(s) 04:05:06.107", "3 day(s) 04:05:06.157" };
    QTest::newRow("changed and changed back in part")
            << QStringList{ "100 (20.0 c/s)", "999 (20.0 c/s)", "101 (20.0 c/s)" };
    QTest::newRow("far apart") << QStringList{ "100 (20.0 c/s)", "900 (20.0 c/s)",
                                               "900 (20.9 c/s)" };
    QTest::newRow("laid out otherwise between")
            << QStringList{ "100 (20.0 c/s)", "101 (20.0 c/s)", "101", "102 (20.0 c/s)",
                            "103 (20.0 c/s)" };
}

void TestBackdropLabel::textsSetBetweenPaints()
{
    QFETCH(QStringList, texts);

    Scene reference(false);
    Scene scene(true);
    showChanged(reference, scene, [](Scene &) {});
    if (QTest::currentTestFailed())
        return;
    int referencePaints = reference.paints.count;
    int scenePaints = scene.paints.count;
    reference.value->setText(texts.first());
    scene.value->setText(texts.first());
    compareScreens(reference, scene, referencePaints, scenePaints, texts.first());
    if (QTest::currentTestFailed())
        return;

    referencePaints = reference.paints.count;
    scenePaints = scene.paints.count;
    for (const QString &text : texts.mid(1)) {
        reference.value->setText(text);
        setText(scene, text, true);
    }
    compareScreens(reference, scene, referencePaints, scenePaints, texts.last());
    if (QTest::currentTestFailed())
        return;
    // All in one paint, of one rectangle.
    QCOMPARE(scene.paints.count, scenePaints + 1);
    QCOMPARE(scene.paints.lastArea.rectCount(), 1);
}

void TestBackdropLabel::updatesHeldByTheParentStayHeld()
{
    // A text laid out alike set while the enclosing panel's updates are
    // disabled leaves the label's updates disabled with them; the label
    // repaints once they are enabled again.
    Scene reference(false);
    Scene scene(true);
    showChanged(reference, scene, [](Scene &) {});
    if (QTest::currentTestFailed())
        return;
    const int referencePaints = reference.paints.count;
    const int scenePaints = scene.paints.count;
    reference.panel->setUpdatesEnabled(false);
    scene.panel->setUpdatesEnabled(false);
    const QString text = QStringLiteral("1");
    reference.value->setText(text);
    QVERIFY(setText(scene, text, true));
    QVERIFY(!scene.value->updatesEnabled());
    QCoreApplication::processEvents();
    QCOMPARE(scene.paints.count, scenePaints);

    reference.panel->setUpdatesEnabled(true);
    scene.panel->setUpdatesEnabled(true);
    QVERIFY(scene.value->updatesEnabled());
    compareScreens(reference, scene, referencePaints, scenePaints, text);
}

QTEST_MAIN(TestBackdropLabel)
#include "tst_backdroplabel.moc"
