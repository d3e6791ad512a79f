// The display tables' delegate: a table painted through it looks exactly
// like one painted by the standard delegate, in whole and in parts.

#include "displaytable.h"
#include "displaytabledelegate.h"

#include "connectwarnings.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QtTest>

namespace {

// There are far more rows than a 400-pixel-high viewport shows, so the scrolled rows in samePixels
// have room to move.
constexpr int kRows = 120;
constexpr int kColumns = 8;

// A table set up like the display's, with coloured id cells, a selected
// row and a current cell.
void fill(QTableWidget &table)
{
    table.setColumnCount(kColumns);
    table.setHorizontalHeaderLabels({ "id", "X speed, km/h", "Y speed, km/h", "X range, m",
                                      "Y range, m", "Length, m", "Lane", "Updated" });
    // setUp runs after the header labels are set and before any row exists; setUpInstallsIt shows
    // that this call is what installs DisplayTableDelegate.
    DisplayTable::setUp(&table);
    table.setRowCount(kRows);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            QTableWidgetItem *item = DisplayTable::newItem(column);
            // Id cells show row % 64, so ids repeat after 64 rows. The other cells get row·1.37 −
            // column·7.1 to two decimals, which is negative for early rows: row 0, column 3 gives
            // −21.3.
            item->setText(column == 0 ? QString::number(row % 64)
                                      : DisplayTable::fixed(row * 1.37 - column * 7.1, 2));
            if (column == 0) {
                // Each row gets its own id background. For example, row 3 gives red 3·37 % 256 =
                // 111, green 120 and blue 200 − 3 = 197. The foreground alternates between white
                // and black by row parity.
                item->setBackground(QColor(row * 37 % 256, 120, 200 - row % 100));
                item->setForeground(row % 2 == 0 ? Qt::white : Qt::black);
            }
            table.setItem(row, column, item);
        }
    }
    // A selected row 5 and a current cell on row 7 bring selection and focus drawing into the
    // compared pictures.
    table.selectRow(5);
    table.setCurrentCell(7, 0);
    table.resize(720, 400);
}

// Renders only the given region of the viewport, with the window background, into a transparent
// image the size of the viewport. Pixels outside the region stay transparent, so the two pictures
// must also agree on which pixels were painted.
QImage paintViewport(QTableWidget &table, const QRegion &region)
{
    QWidget *viewport = table.viewport();
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    viewport->render(&image, QPoint(), region, QWidget::DrawWindowBackground);
    return image;
}

} // namespace

class tst_DisplayTableDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void setUpInstallsIt();
    void samePixels_data();
    void samePixels();
};

void tst_DisplayTableDelegate::initTestCase()
{
    ConnectWarnings::install();
}

void tst_DisplayTableDelegate::cleanup()
{
    // Fails the test function on any warning that ConnectWarnings collected, and prints those
    // warnings.
    const QStringList warnings = ConnectWarnings::take();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void tst_DisplayTableDelegate::setUpInstallsIt()
{
    QTableWidget table;
    DisplayTable::setUp(&table);
    // setUp alone must leave a DisplayTableDelegate as the table's item delegate.
    QVERIFY(qobject_cast<DisplayTableDelegate *>(table.itemDelegate()));
}

void tst_DisplayTableDelegate::samePixels_data()
{
    QTest::addColumn<QRegion>("region");
    QTest::addColumn<int>("scroll");
    // An empty QRegion makes render draw the whole viewport.
    QTest::newRow("whole viewport") << QRegion() << 0;
    QTest::newRow("one rectangle") << QRegion(40, 30, 300, 90) << 0;
    QTest::newRow("two rectangles") << (QRegion(0, 0, 200, 40) + QRegion(250, 120, 300, 60)) << 0;
    QTest::newRow("scrolled, whole viewport") << QRegion() << 50;
    // A region whose edges fall inside cells, with the view scrolled, so partly drawn cells and
    // grid lines are compared.
    QTest::newRow("scrolled, cut through cells") << QRegion(13, 17, 411, 93) << 73;
}

void tst_DisplayTableDelegate::samePixels()
{
    QFETCH(QRegion, region);
    QFETCH(int, scroll);
    QTableWidget reference;
    QTableWidget table;
    fill(reference);
    fill(table);
    // The reference replaces the delegate that setUp installed with the standard one; the table
    // under test keeps DisplayTableDelegate.
    reference.setItemDelegate(new QStyledItemDelegate(&reference));
    QVERIFY(qobject_cast<DisplayTableDelegate *>(table.itemDelegate()));
    reference.show();
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    reference.verticalScrollBar()->setValue(scroll);
    table.verticalScrollBar()->setValue(scroll);
    // Both views are scrolled by the same amount, and events are processed so that the scrolled
    // rows are laid out before rendering.
    QCoreApplication::processEvents();

    const QImage expected = paintViewport(reference, region);
    const QImage actual = paintViewport(table, region);
    // The picture holds cells and grid lines, not only the background.
    QVERIFY(expected.pixel(5, 5) != expected.pixel(expected.width() / 2, 5)
            || expected.pixel(5, 5) != expected.pixel(5, expected.height() / 2));
    // Whole-image equality: every pixel, including the transparent ones outside the region, must
    // match.
    QVERIFY(actual == expected);
}

QTEST_MAIN(tst_DisplayTableDelegate)
#include "tst_displaytabledelegate.moc"
