// The cell picture delegate paints a table exactly as the style's own
// delegate paints a plain table of the same cells, under the Fusion and the
// Windows style, while it keeps and draws pictures of the looks that come
// again: cells selected and not, the current cell with the focus, and after
// the view's palette, font or style changed under kept pictures; a cell of a
// gradient keeps no picture.

#include "cellpicturedelegate.h"
#include "connectwarnings.h"
#include "displaytable.h"
#include "styleinuse.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPalette>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QtTest>

namespace {

constexpr int kRows = 12;
constexpr int kColumns = 4;

void settle()
{
    for (int pass = 0; pass < 10; ++pass)
        QCoreApplication::processEvents();
}

// Cells that repeat their texts down the columns and across them: a time
// in every row, a few speeds, an id.
QString cellText(int row, int column)
{
    switch (column) {
    case 0: return QString::number(row);
    case 1: return QStringLiteral("%1.0").arg(row % 3 * 10);
    case 2: return QStringLiteral("0.00");
    default: return QStringLiteral("10:00:00.050");
    }
}

void fill(QTableWidget *table)
{
    table->setColumnCount(kColumns);
    table->setHorizontalHeaderLabels(
            { QStringLiteral("id"), QStringLiteral("Speed"), QStringLiteral("Range"),
              QStringLiteral("Updated") });
    DisplayTable::setUp(table);
    table->setRowCount(kRows);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            QTableWidgetItem *item = DisplayTable::newItem(column);
            item->setText(cellText(row, column));
            table->setItem(row, column, item);
        }
        table->item(row, 0)->setBackground(QColor(row % 2 ? Qt::yellow : Qt::white));
    }
    table->resize(420, 360);
}

QImage onScreen(QWidget *window)
{
    return window->screen()
            ->grabWindow(window->winId())
            .toImage()
            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage grabbed(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TestCellPictureDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void paintsAsThePlainDelegate_data();
    void paintsAsThePlainDelegate();
};

void TestCellPictureDelegate::initTestCase()
{
    ConnectWarnings::install();
}

void TestCellPictureDelegate::cleanup()
{
    QVERIFY2(ConnectWarnings::recorded().isEmpty(), qPrintable(ConnectWarnings::text()));
}

void TestCellPictureDelegate::paintsAsThePlainDelegate_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("change");
    for (const char *style : { "Fusion", "Windows" }) {
        for (const char *change : { "none", "selection", "focus", "palette", "font", "style",
                                    "gradient" })
            QTest::addRow("%s, %s", style, change)
                    << QString::fromLatin1(style) << QString::fromLatin1(change);
    }
}

void TestCellPictureDelegate::paintsAsThePlainDelegate()
{
    QFETCH(QString, style);
    QFETCH(QString, change);
    const StyleInUse styleInUse(style);

    QTableWidget kept;
    auto *delegate = new CellPictureDelegate(&kept);
    kept.setItemDelegate(delegate);
    QTableWidget plain;
    for (QTableWidget *table : { &kept, &plain }) {
        fill(table);
        table->setFocusPolicy(change == QLatin1String("focus") ? Qt::StrongFocus : Qt::NoFocus);
    }
    plain.setAttribute(Qt::WA_DontShowOnScreen);
    plain.show();
    kept.show();
    QVERIFY(QTest::qWaitForWindowExposed(&kept));
    // Painted thrice: every repeated look has its picture by the last time.
    for (int pass = 0; pass < 3; ++pass) {
        kept.viewport()->update();
        settle();
    }
    const int keptBefore = delegate->keptPictures();
    QVERIFY(keptBefore > 0);

    const auto changeBoth = [&](const std::function<void(QTableWidget *)> &apply) {
        for (QTableWidget *table : { &kept, &plain })
            apply(table);
    };
    if (change == QLatin1String("selection")) {
        changeBoth([](QTableWidget *table) { table->selectRow(4); });
    } else if (change == QLatin1String("focus")) {
        changeBoth([](QTableWidget *table) {
            table->setCurrentCell(5, 3);
            table->activateWindow();
            table->setFocus();
        });
        QTRY_VERIFY(kept.hasFocus());
    } else if (change == QLatin1String("palette")) {
        changeBoth([](QTableWidget *table) {
            QPalette palette = table->palette();
            palette.setColor(QPalette::Base, QColor(220, 235, 255));
            palette.setColor(QPalette::Text, QColor(0, 0, 127));
            table->setPalette(palette);
        });
    } else if (change == QLatin1String("font")) {
        changeBoth([](QTableWidget *table) {
            QFont font = table->font();
            font.setPointSize(font.pointSize() + 3);
            table->setFont(font);
        });
    } else if (change == QLatin1String("style")) {
        QApplication::setStyle(style == QLatin1String("Fusion") ? QStringLiteral("Windows")
                                                                : QStringLiteral("Fusion"));
    } else if (change == QLatin1String("gradient")) {
        changeBoth([](QTableWidget *table) {
            QLinearGradient gradient(0, 0, 300, 0);
            gradient.setColorAt(0, Qt::white);
            gradient.setColorAt(1, Qt::darkCyan);
            for (int row = 0; row < kRows; ++row)
                table->item(row, 3)->setBackground(gradient);
        });
    }
    for (int pass = 0; pass < 3; ++pass) {
        kept.viewport()->update();
        settle();
    }
    if (change == QLatin1String("focus"))
        QVERIFY(kept.hasFocus());

    // What the screen shows, what the table paints afresh with its pictures
    // and without them, and (but with the focus, which one window has) what
    // the plain table paints.
    const QImage painted = grabbed(&kept);
    QVERIFY2(onScreen(&kept) == painted, "on screen");
    const int keptAfter = delegate->keptPictures();
    delegate->setKeepsPictures(false);
    QVERIFY2(grabbed(&kept) == painted, "painted by the style's delegate");
    if (change != QLatin1String("focus")) {
        const QImage expected = grabbed(&plain);
        QCOMPARE(painted.size(), expected.size());
        QVERIFY2(painted == expected, "painted as the plain table");
    }
    if (change == QLatin1String("gradient")) {
        // The gradient's cells were painted by the style every time.
        QVERIFY(keptAfter <= keptBefore);
    } else {
        QVERIFY(keptAfter > 0);
    }
}

QTEST_MAIN(TestCellPictureDelegate)
#include "tst_cellpicturedelegate.moc"
