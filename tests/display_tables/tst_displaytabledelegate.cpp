// The display tables' delegate: a table painted through it looks exactly
// like one painted by the standard delegate, in whole and in parts, for
// the cells it draws from its cache of laid-out texts and for those it
// leaves to the style, before and after the font, the texts or the sizes
// change.

#include "displaytable.h"
#include "displaytabledelegate.h"

#include "connectwarnings.h"

#include <QHeaderView>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// 120 rows are more than the 400-pixel-high view shows, so the scrolled cases (scroll values 50
// and 73, with cells asked for down to row 80) have rows to scroll to.
constexpr int kRows = 120;
constexpr int kColumns = 8;

// A table set up like the display's, with coloured id cells, a selected
// row, a current cell and a check box.
void fill(QTableWidget &table)
{
    // Columns and their labels are set before DisplayTable::setUp, and rows after it. setUp
    // installs the DisplayTableDelegate (setUpInstallsIt checks this), so every table filled here
    // paints through it unless a test replaces the delegate.
    table.setColumnCount(kColumns);
    table.setHorizontalHeaderLabels({ "id", "X speed, km/h", "Y speed, km/h", "X range, m",
                                      "Y range, m", "Length, m", "Lane", "Updated" });
    DisplayTable::setUp(&table);
    table.setRowCount(kRows);
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            QTableWidgetItem *item = DisplayTable::newItem(column);
            // Ids repeat every 64 rows, so the same texts come again. The other cells get
            // two-decimal numbers that run negative: row 3, column 2 gives 4.11 - 14.2 = -10.09.
            item->setText(column == 0 ? QString::number(row % 64)
                                      : DisplayTable::fixed(row * 1.37 - column * 7.1, 2));
            if (column == 0) {
                // The id cells' colours change from row to row: row 3 gets (111, 120, 197). Text
                // is white on even rows and black on odd rows, so both contrasts are painted.
                item->setBackground(QColor(row * 37 % 256, 120, 200 - row % 100));
                item->setForeground(row % 2 == 0 ? Qt::white : Qt::black);
            }
            table.setItem(row, column, item);
        }
    }
    // The check box sits in row 8, column 2. The data of cellPartsAsTheViewPaintsThem writes this
    // cell as (2, 8) and leaves its repaint to the view.
    table.item(8, 2)->setCheckState(Qt::Checked);
    table.selectRow(5);
    // setCurrentCell comes after selectRow, so the current cell is row 7, column 0.
    // cellPartsAsTheViewPaintsThem refers to it as (0, 7), with its row selected.
    table.setCurrentCell(7, 0);
    table.resize(720, 400);
}

// Texts of the cells of one test table, a row each: numbers and times as
// the display shows them, texts with spaces, other scripts, and texts too
// long for narrow columns.
const QStringList kTexts{ QStringLiteral("12"),
                          QStringLiteral("-37.25"),
                          QString(),
                          QStringLiteral("17:03:12.345"),
                          QStringLiteral("Radial speed, km/h"),
                          QStringLiteral("Azimuth, \u00b0"),
                          QStringLiteral("\u0421\u043a\u043e\u0440\u043e\u0441\u0442\u044c "
                                         "\u043f\u043e X, \u043a\u043c/\u0447"),
                          QStringLiteral("averyveryverylongwordwithoutanybreakatall"),
                          QStringLiteral("   padded   "),
                          QStringLiteral("0.0") };

// A table of the texts in three columns: the first coloured as the id
// column, the second aligned as the case asks, the third left-aligned.
void fillCells(QTableWidget &table, int alignment, int shift)
{
    table.setColumnCount(3);
    table.setRowCount(kTexts.size());
    for (int row = 0; row < kTexts.size(); ++row) {
        // shift rotates the texts through the rows. With shift 3 and ten texts, row 0 gets
        // "17:03:12.345" and row 9 gets the empty text, since (9 + 3) % 10 = 2.
        const QString &text = kTexts.at((row + shift) % kTexts.size());
        for (int column = 0; column < 3; ++column) {
            // One text fills all three columns of a row, so the same string is drawn with three
            // alignments and three widths.
            auto *item = new QTableWidgetItem(text);
            if (column == 0) {
                item->setTextAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
                // Row 2 gets (106, 140, 104). Over the ten rows the third component goes up to 90
                // + 63 = 153, so every component stays within 0 to 255.
                item->setBackground(QColor(row * 53 % 256, 140, 90 + row * 7));
                item->setForeground(row % 2 == 0 ? Qt::white : Qt::black);
            } else {
                // Only column 1 takes the case's alignment. Column 2 stays left-aligned as a fixed
                // comparison.
                item->setTextAlignment(column == 1 ? alignment
                                                   : int(Qt::AlignLeft | Qt::AlignVCenter));
            }
            table.setItem(row, column, item);
        }
    }
}

// A view that paints through its delegate's cells where the delegate can,
// as the objects table does, and counts the paints so taken.
class CellsView : public QTableWidget
{
public:
    // Counts the paint events that DisplayTableDelegate::paintCells took over.
    // cellPartsAsTheViewPaintsThem expects 1 when the delegate paints and 0 when it leaves the
    // region to the view.
    int cellPaints = 0;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const auto *delegate = qobject_cast<const DisplayTableDelegate *>(itemDelegate());
        // If the delegate is not a DisplayTableDelegate, or paintCells returns false,
        // QTableWidget's own paintEvent paints the region.
        if (delegate && delegate->paintCells(this, viewOptions(), event->region()))
            ++cellPaints;
        else
            QTableWidget::paintEvent(event);
    }
};

QImage paintViewport(QTableWidget &table, const QRegion &region)
{
    QWidget *viewport = table.viewport();
    // The image starts transparent, so pixels outside the region stay transparent in both
    // pictures. This way the comparison covers only what was repainted.
    QImage image(viewport->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // A null region makes render paint the whole viewport. DrawWindowBackground is passed without
    // DrawChildren, so the background is painted and child widgets are not.
    viewport->render(&image, QPoint(), region, QWidget::DrawWindowBackground);
    return image;
}

} // namespace

// Each slot compares pixels or size hints from DisplayTableDelegate against QStyledItemDelegate on
// tables that are otherwise the same.
class tst_DisplayTableDelegate : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void setUpInstallsIt();
    void samePixels_data();
    void samePixels();
    void cellsAsTheStyleDrawsThem_data();
    void cellsAsTheStyleDrawsThem();
    void focusedAndHoveredCells();
    void cellPartsAsTheViewPaintsThem_data();
    void cellPartsAsTheViewPaintsThem();
    void cacheStaysBounded();
    void sizeHintsAsTheStyleMeasures_data();
    void sizeHintsAsTheStyleMeasures();
};

void tst_DisplayTableDelegate::initTestCase()
{
    // The warnings are collected from here on. cleanup fails any test function during which one
    // was recorded.
    ConnectWarnings::install();
}

void tst_DisplayTableDelegate::cleanup()
{
    // take returns the warnings recorded during the test that just ran. They are joined into the
    // failure message.
    const QStringList warnings = ConnectWarnings::take();
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
}

void tst_DisplayTableDelegate::setUpInstallsIt()
{
    QTableWidget table;
    DisplayTable::setUp(&table);
    QVERIFY(qobject_cast<DisplayTableDelegate *>(table.itemDelegate()));
}

void tst_DisplayTableDelegate::samePixels_data()
{
    QTest::addColumn<QRegion>("region");
    QTest::addColumn<int>("scroll");
    // A null QRegion makes paintViewport render the whole viewport.
    QTest::newRow("whole viewport") << QRegion() << 0;
    QTest::newRow("one rectangle") << QRegion(40, 30, 300, 90) << 0;
    QTest::newRow("two rectangles") << (QRegion(0, 0, 200, 40) + QRegion(250, 120, 300, 60)) << 0;
    QTest::newRow("scrolled, whole viewport") << QRegion() << 50;
    // Odd coordinates and an odd scroll value make the region's edges cut through cells and grid
    // lines, not fall on them.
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
    // Only the reference is switched to the standard delegate. The table keeps the
    // DisplayTableDelegate that DisplayTable::setUp installed, as the next check confirms.
    reference.setItemDelegate(new QStyledItemDelegate(&reference));
    QVERIFY(qobject_cast<DisplayTableDelegate *>(table.itemDelegate()));
    reference.show();
    table.show();
    QVERIFY(QTest::qWaitForWindowExposed(&reference));
    QVERIFY(QTest::qWaitForWindowExposed(&table));
    // Both views are scrolled alike and the events are processed before rendering, so the same
    // rows lie under the region.
    reference.verticalScrollBar()->setValue(scroll);
    table.verticalScrollBar()->setValue(scroll);
    QCoreApplication::processEvents();

    const QImage expected = paintViewport(reference, region);
    // Before comparing, the next check makes sure the expected picture is not one flat colour.
    // Otherwise two empty backgrounds could pass as equal.
    const QImage actual = paintViewport(table, region);
    // The picture holds cells and grid lines, not only the background.
    QVERIFY(expected.pixel(5, 5) != expected.pixel(expected.width() / 2, 5)
            || expected.pixel(5, 5) != expected.pixel(5, expected.height() / 2));
    QVERIFY(actual == expected);
}

void tst_DisplayTableDelegate::cellsAsTheStyleDrawsThem_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("rowHeight");
    QTest::addColumn<int>("elideMode");
    QTest::addColumn<bool>("wordWrap");
    QTest::addColumn<bool>("rightToLeft");
    QTest::addColumn<bool>("enabled");

    // Alignments are kept as ints, because the data column is an int and QFETCH needs exactly that
    // type.
    const int leftV = Qt::AlignLeft | Qt::AlignVCenter;
    const int centre = Qt::AlignHCenter | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const int top = Qt::AlignLeft | Qt::AlignTop;
    const int bottom = Qt::AlignRight | Qt::AlignBottom;
    const int elideRight = Qt::ElideRight;
    for (const QString &style : { QStringLiteral("Fusion"), QStringLiteral("Windows") }) {
        // Widths and row heights such as 160 and 161 or 30 and 31 differ by one pixel, so odd and
        // even space around the centred text are both tried.
        QTest::newRow(qPrintable(style + ", left, wide"))
                << style << leftV << 160 << 30 << elideRight << true << false << true;
        QTest::newRow(qPrintable(style + ", centred, wide"))
                << style << centre << 161 << 31 << elideRight << true << false << true;
        QTest::newRow(qPrintable(style + ", right, narrow"))
                << style << right << 47 << 24 << elideRight << true << false << true;
        QTest::newRow(qPrintable(style + ", top, narrow"))
                << style << top << 52 << 40 << elideRight << true << false << true;
        QTest::newRow(qPrintable(style + ", bottom, narrow"))
                << style << bottom << 33 << 41 << elideRight << true << false << true;
        // Rows 9 pixels high are lower than the text, and the 4-by-3 cells at the end leave almost
        // no room at all. The delegate must clip and elide as the style does.
        QTest::newRow(qPrintable(style + ", centred, low rows"))
                << style << centre << 90 << 9 << elideRight << true << false << true;
        QTest::newRow(qPrintable(style + ", elide left"))
                << style << leftV << 45 << 27 << int(Qt::ElideLeft) << true << false << true;
        QTest::newRow(qPrintable(style + ", elide middle"))
                << style << centre << 61 << 27 << int(Qt::ElideMiddle) << true << false << true;
        QTest::newRow(qPrintable(style + ", no eliding"))
                << style << right << 40 << 27 << int(Qt::ElideNone) << true << false << true;
        QTest::newRow(qPrintable(style + ", no word wrap"))
                << style << leftV << 50 << 30 << elideRight << false << false << true;
        QTest::newRow(qPrintable(style + ", wrapped into lines"))
                << style << leftV << 70 << 60 << elideRight << true << false << true;
        QTest::newRow(qPrintable(style + ", right to left"))
                << style << leftV << 58 << 30 << elideRight << true << true << true;
        QTest::newRow(qPrintable(style + ", disabled"))
                << style << centre << 80 << 30 << elideRight << true << false << false;
        QTest::newRow(qPrintable(style + ", tiny cells"))
                << style << leftV << 4 << 3 << elideRight << true << false << true;
    }
}

void tst_DisplayTableDelegate::cellsAsTheStyleDrawsThem()
{
    QFETCH(QString, style);
    QFETCH(int, alignment);
    QFETCH(int, width);
    QFETCH(int, rowHeight);
    QFETCH(int, elideMode);
    QFETCH(bool, wordWrap);
    QFETCH(bool, rightToLeft);
    QFETCH(bool, enabled);

    // QWidget::setStyle does not take ownership, so the unique_ptr owns the style. It is declared
    // before the table, so it is destroyed after it.
    const std::unique_ptr<QStyle> theStyle(QStyleFactory::create(style));
    QVERIFY(theStyle);
    QTableWidget table;
    table.setStyle(theStyle.get());
    table.setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    table.setTextElideMode(Qt::TextElideMode(elideMode));
    table.setWordWrap(wordWrap);
    table.setEnabled(enabled);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.verticalHeader()->setVisible(false);
    // The minimum section size is lowered to 1 first, so default row heights of 9 and 3 pixels are
    // allowed.
    table.verticalHeader()->setMinimumSectionSize(1);
    table.verticalHeader()->setDefaultSectionSize(rowHeight);
    fillCells(table, alignment, 0);
    for (int column = 0; column < 3; ++column)
        table.setColumnWidth(column, width + column * 9);
    // The window is sized to show all columns and rows with no scroll bars: width 160 and rows 30
    // high give 540 pixels across and the header plus 300 + 10 pixels down.
    table.resize(3 * width + 60,
                 table.horizontalHeader()->height() + kTexts.size() * rowHeight + 10);
    table.selectRow(3);

    // Both delegates are parented to the table and stay alive while compare swaps them in and out.
    auto *standard = new QStyledItemDelegate(&table);
    auto *delegate = new DisplayTableDelegate(&table);
    // The standard and the display's delegate paint the same table in turn,
    // the second time from the cache.
    const auto compare = [&table, standard, delegate](const char *step) {
        table.setItemDelegate(standard);
        const QImage expected = table.grab().toImage();
        // The display's delegate paints twice. The first pass fills its cache and the second is
        // drawn from it, and both must match the standard picture.
        for (int pass = 0; pass < 2; ++pass) {
            table.setItemDelegate(delegate);
            const QImage actual = table.grab().toImage();
            if (actual != expected) {
                // On a mismatch, both pictures are saved to the working directory so the
                // difference can be inspected.
                expected.save(QStringLiteral("expected.png"));
                actual.save(QStringLiteral("actual.png"));
            }
            QVERIFY2(actual == expected, step);
        }
    };
    compare("first paint");
    // QVERIFY2 inside the lambda returns only from the lambda. The failure is checked here so that
    // later steps do not run on top of a failed one.
    if (QTest::currentTestFailed())
        return;
    // Most cells come from the cache, the others from the style; the
    // numbers of a left-to-right table are laid out from glyphs.
    QVERIFY(delegate->replayedCells() > 0);
    // glyphTexts must be above zero for left-to-right tables and exactly zero for right-to-left
    // ones.
    QCOMPARE(delegate->glyphTexts() > 0, !rightToLeft);

    QFont font = table.font();
    // The size is raised by 3 points and the font made italic, so laid-out texts kept from the
    // previous font no longer fit the cells.
    font.setPointSize(font.pointSize() + 3);
    font.setItalic(true);
    table.setFont(font);
    compare("larger font");
    if (QTest::currentTestFailed())
        return;

    // Shift 3 puts different texts in every row, and the selection moves to row 6.
    fillCells(table, alignment, 3);
    table.selectRow(6);
    compare("other texts, other selection");
    if (QTest::currentTestFailed())
        return;

    // The column widths now shrink by 5 per column (width + 13, + 8, + 3) and the rows grow by 5
    // pixels, so the cells change both ways.
    for (int column = 0; column < 3; ++column)
        table.setColumnWidth(column, width + 13 - column * 5);
    table.verticalHeader()->setDefaultSectionSize(rowHeight + 5);
    compare("other sizes");
}

void tst_DisplayTableDelegate::focusedAndHoveredCells()
{
    // The current cell of a focused view has the style's focus frame, and
    // the cell under the mouse may look hovered.
    QTableWidget table;
    fillCells(table, Qt::AlignHCenter | Qt::AlignVCenter, 0);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.resize(400, 400);
    table.show();
    // The window must be active for setFocus to give the view focus. The focus frame is drawn only
    // then.
    table.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&table));
    table.setFocus();
    table.setCurrentCell(4, 1);
    QVERIFY(table.hasFocus());
    const QRect hovered = table.visualRect(table.model()->index(6, 2));
    // The mouse is moved to the centre of row 6, column 2, so that cell may be drawn hovered.
    QTest::mouseMove(table.viewport(), hovered.center());
    QCoreApplication::processEvents();

    // The delegate is created before the reference grab but installed only afterwards, so the
    // reference picture comes from the standard delegate alone.
    auto *delegate = new DisplayTableDelegate(&table);
    table.setItemDelegate(new QStyledItemDelegate(&table));
    const QImage expected = table.grab().toImage();
    table.setItemDelegate(delegate);
    QVERIFY(table.grab().toImage() == expected);
    QVERIFY(delegate->replayedCells() > 0);
}

void tst_DisplayTableDelegate::cellPartsAsTheViewPaintsThem_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QList<QPoint>>("cells");
    QTest::addColumn<int>("part");
    QTest::addColumn<bool>("viewPaints");
    QTest::addColumn<int>("scroll");
    QTest::addColumn<bool>("focused");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("disabledRow");
    QTest::addColumn<bool>("hovered");

    // Cells as (column, row); their parts: 0 the whole cell, 1 a part
    // inside it, 2 two parts of it. Cell (0, 7) is current, its row
    // selected, cell (2, 8) has a check box; a hovered view has had the
    // mouse dragged from cell (2, 3) to cell (4, 4), which it then shows
    // hovered. Where the view paints, the delegate leaving it the region,
    // whole cells are repainted with the first one's right half reaching
    // across the grid line into its neighbour.
    const QList<QPoint> scattered{ { 1, 0 }, { 3, 2 }, { 4, 2 }, { 7, 6 }, { 0, 9 }, { 2, 4 } };
    // Each style gets the same cases. As the data's own comment says, the two last rows leave
    // painting to the view.
    for (const QString &style : { QStringLiteral("Fusion"), QStringLiteral("Windows") }) {
        // newRow returns a QTestData reference. The lambda returns its address after streaming the
        // style, and each row dereferences that address to stream the remaining columns.
        const auto row = [&style](const char *name) {
            return &(QTest::newRow(qPrintable(style + QStringLiteral(", ") + QLatin1String(name)))
                     << style);
        };
        *row("one cell") << QList<QPoint>{ { 3, 2 } } << 0 << false << 0 << false << true << -1
                         << false;
        *row("cells") << scattered << 0 << false << 0 << false << true << -1 << false;
        *row("parts of cells") << scattered << 1 << false << 0 << false << true << -1 << false;
        *row("two parts of cells") << scattered << 2 << false << 0 << false << true << -1 << false;
        *row("selected row") << QList<QPoint>{ { 0, 7 }, { 3, 7 }, { 7, 7 }, { 3, 6 } } << 1
                             << false << 0 << false << true << -1 << false;
        *row("current cell of a focused view") << QList<QPoint>{ { 0, 7 }, { 1, 7 }, { 0, 5 } }
                                               << 0 << false << 0 << true << true << -1 << false;
        *row("disabled items") << scattered << 1 << false << 0 << false << true << 2 << false;
        *row("disabled view") << scattered << 2 << false << 0 << false << false << -1 << false;
        *row("scrolled, a cell out of view")
                << QList<QPoint>{ { 2, 75 }, { 5, 76 }, { 6, 80 }, { 3, 4 } } << 1 << false << 73
                << false << true << -1 << false;
        *row("hovered cell") << QList<QPoint>{ { 4, 4 }, { 1, 4 }, { 4, 3 }, { 0, 4 } } << 1
                             << false << 0 << true << true << -1 << true;
        // Left to the view.
        *row("across a grid line") << scattered << 0 << true << 0 << false << true << -1
                                   << false;
        *row("check box") << QList<QPoint>{ { 3, 8 }, { 2, 8 } } << 1 << true << 0 << false
                          << true << -1 << false;
    }
}

void tst_DisplayTableDelegate::cellPartsAsTheViewPaintsThem()
{
    QFETCH(QString, style);
    QFETCH(QList<QPoint>, cells);
    QFETCH(int, part);
    QFETCH(bool, viewPaints);
    QFETCH(int, scroll);
    QFETCH(bool, focused);
    QFETCH(bool, enabled);
    QFETCH(int, disabledRow);
    QFETCH(bool, hovered);

    // A frame repaints parts of cells: painted by the delegate, they look
    // as the view paints them with the standard delegate. The parts of cells
    // out of view, which a region to render may hold, are not painted.
    const std::unique_ptr<QStyle> theStyle(QStyleFactory::create(style));
    QVERIFY(theStyle);
    QTableWidget reference;
    CellsView table;
    // The region is shared by both calls. It is built on the reference's first call, when it is
    // empty, and reused unchanged for the table.
    QRegion region;
    const auto picture = [&](QTableWidget &view, bool standard) {
        view.setStyle(theStyle.get());
        fill(view);
        // Only the reference gets the standard delegate. The CellsView keeps the
        // DisplayTableDelegate installed by fill's DisplayTable::setUp.
        if (standard)
            view.setItemDelegate(new QStyledItemDelegate(&view));
        view.setEnabled(enabled);
        // A disabledRow of -1 leaves every item enabled. Otherwise each cell of that row loses
        // ItemIsEnabled, which is row 2 in the data.
        if (disabledRow >= 0) {
            for (int column = 0; column < kColumns; ++column) {
                QTableWidgetItem *item = view.item(disabledRow, column);
                item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
            }
        }
        view.show();
        // A null image marks a failed wait. A null expected image fails the check after both
        // calls, and a null actual image fails the final comparison.
        if (!QTest::qWaitForWindowExposed(&view))
            return QImage();
        // One window is active at a time: the view's while it paints.
        view.activateWindow();
        if (!QTest::qWaitForWindowActive(&view))
            return QImage();
        if (focused)
            view.setFocus();
        else
            view.clearFocus();
        view.verticalScrollBar()->setValue(scroll);
        QCoreApplication::processEvents();
        if (hovered) {
            // The view hovers the cell the mouse is dragged to, and tells so.
            QSignalSpy entered(&view, SIGNAL(entered(QModelIndex)));
            const QModelIndex from = view.model()->index(3, 2);
            const QModelIndex to = view.model()->index(4, 4);
            QWidget *viewport = view.viewport();
            QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier,
                              view.visualRect(from).center());
            QMouseEvent move(QEvent::MouseMove, view.visualRect(to).center(), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier,
                                view.visualRect(to).center());
            QCoreApplication::processEvents();
            if (entered.isEmpty() || entered.last().at(0).toModelIndex() != to)
                return QImage();
        }
        if (region.isEmpty()) {
            for (const QPoint &cell : qAsConst(cells)) {
                const QRect rect = view.visualRect(view.model()->index(cell.y(), cell.x()));
                // The inner part starts 5 pixels right and 2 down and covers a third of the width.
                // For a 100-by-30 cell at (0, 0) it is (5, 2, 33, 25), and part 2 adds it again at
                // (55, 3).
                const QRect inside(rect.x() + 5, rect.y() + 2, rect.width() / 3,
                                   rect.height() - 5);
                if (part == 0)
                    region += rect;
                else if (part == 1)
                    region += inside;
                else
                    region += QRegion(inside) + inside.translated(rect.width() / 2, 1);
                // Only for the first cell: the extra rectangle is shifted half a cell right, so it
                // spans that cell's right half, the grid line and the neighbour's left half.
                if (viewPaints && part == 0 && cell == cells.first())
                    region += rect.adjusted(rect.width() / 2, 0, rect.width() / 2, 0);
            }
        }
        return paintViewport(view, region);
    };
    const QImage expected = picture(reference, true);
    const QImage actual = picture(table, false);
    QVERIFY(!expected.isNull());
    QVERIFY(!region.isEmpty());
    // This checks that the table's focus ended as the case asked.
    QCOMPARE(table.hasFocus(), focused);
    // Exactly one paint must go through paintCells where the delegate paints, and none where the
    // view does.
    QCOMPARE(table.cellPaints, viewPaints ? 0 : 1);
    if (actual != expected) {
        expected.save(QStringLiteral("expected.png"));
        actual.save(QStringLiteral("actual.png"));
    }
    QVERIFY(actual == expected);
}

void tst_DisplayTableDelegate::cacheStaysBounded()
{
    // There are 40 rows of 4 columns, 160 texts per frame. A text is frame * 1000 + row * 10 +
    // column, so frame 3, row 12, column 1 gives 3121, and no text repeats across frames.
    QTableWidget table;
    table.setColumnCount(4);
    table.setRowCount(40);
    table.resize(500, 1400);
    auto *delegate = new DisplayTableDelegate(&table);
    table.setItemDelegate(delegate);
    auto *standard = new QStyledItemDelegate(&table);
    // Frames of new texts far more than the cache holds.
    for (int frame = 0; frame < 12; ++frame) {
        for (int row = 0; row < table.rowCount(); ++row) {
            for (int column = 0; column < table.columnCount(); ++column)
                table.setItem(
                        row, column,
                        new QTableWidgetItem(QString::number(frame * 1000 + row * 10 + column)));
        }
        // The delegate is set again at the start of every frame, because the frame before ended
        // with the standard delegate.
        table.setItemDelegate(delegate);
        const QImage actual = table.grab().toImage();
        table.setItemDelegate(standard);
        QVERIFY(actual == table.grab().toImage());
    }
    // More texts went through preparation than the cache may hold, yet the cache has not grown
    // past kMaxTexts.
    QVERIFY(delegate->preparedTexts() > DisplayTableDelegate::kMaxTexts);
    QVERIFY(delegate->cachedTexts() <= DisplayTableDelegate::kMaxTexts);
}

void tst_DisplayTableDelegate::sizeHintsAsTheStyleMeasures_data()
{
    QTest::addColumn<QFont>("font");
    QTest::addColumn<bool>("wordWrap");
    QTest::newRow("table font") << QFont() << false;
    // If this family is not installed, the font database substitutes another. Both delegates then
    // measure the same substitute.
    QTest::newRow("large bold") << QFont(QStringLiteral("DejaVu Serif"), 17, QFont::Bold) << false;
    QTest::newRow("word wrap") << QFont() << true;
}

void tst_DisplayTableDelegate::sizeHintsAsTheStyleMeasures()
{
    QFETCH(QFont, font);
    QFETCH(bool, wordWrap);
    // A fitted column asks every cell in view for its size hint: ids, and
    // numbers that change at every frame.
    QTableWidget table;
    table.setFont(font);
    table.setWordWrap(wordWrap);
    fillCells(table, Qt::AlignHCenter | Qt::AlignVCenter, 0);
    // Forty rows are added under the ten texts, so there are 50 rows of 3 columns.
    table.setRowCount(table.rowCount() + 40);
    for (int row = kTexts.size(); row < table.rowCount(); ++row) {
        table.setItem(row, 0, new QTableWidgetItem(QString::number(row * 7 % 100)));
        table.setItem(row, 1, new QTableWidgetItem(DisplayTable::fixed(row * -3.7, 2)));
        // Times are built from the row: row 13 gives "13:06:58.169", since 13 % 10 = 3, 13 % 7 = 6
        // and 13 * 13 = 169.
        table.setItem(row, 2,
                      new QTableWidgetItem(QStringLiteral("1%1:0%2:58.%3")
                                                   .arg(row % 10)
                                                   .arg(row % 7)
                                                   .arg(row * 13 % 1000, 3, 10, QLatin1Char('0'))));
    }
    table.resize(500, 500);
    auto *delegate = new DisplayTableDelegate(&table);
    table.setItemDelegate(delegate);
    // The standard delegate is an unparented local. It is used both to measure directly and as the
    // table's delegate below.
    QStyledItemDelegate standard;
    QStyleOptionViewItem option;
    // initFrom copies the palette, state and direction of the table. The font and widget are set
    // by hand, and WrapText is added to match the table's word wrap.
    option.initFrom(&table);
    option.font = table.font();
    option.widget = &table;
    if (wordWrap)
        option.features |= QStyleOptionViewItem::WrapText;
    // Cells as wide as their texts, and narrower than the longer ones: the
    // texts that wrap measure otherwise.
    for (const int width : { 300, 90, 40, 300 }) {
        option.rect = QRect(0, 0, width, 30);
        for (int row = 0; row < table.rowCount(); ++row) {
            for (int column = 0; column < table.columnCount(); ++column) {
                const QModelIndex index = table.model()->index(row, column);
                // After the four passes, which ask for 4 * 150 = 600 hints, the next check
                // requires fewer than 200 hints to have been measured.
                QCOMPARE(delegate->sizeHint(option, index), standard.sizeHint(option, index));
            }
        }
    }
    // Numbers laid out alike are measured once.
    QVERIFY(delegate->measuredSizeHints() * 3 < 4 * table.rowCount() * table.columnCount());

    // Columns fitted to their contents as by the standard delegate.
    QVector<int> widths;
    // The delegate's widths are recorded first. The columns are then fitted again with the
    // standard delegate, and each width must come out the same.
    for (int column = 0; column < table.columnCount(); ++column) {
        table.resizeColumnToContents(column);
        widths.append(table.columnWidth(column));
    }
    table.setItemDelegate(&standard);
    for (int column = 0; column < table.columnCount(); ++column) {
        table.resizeColumnToContents(column);
        QCOMPARE(table.columnWidth(column), widths.at(column));
    }
    // The standard delegate is a local declared after the table and destroyed before it, so the
    // table is given back its own delegate before the function returns.
    table.setItemDelegate(delegate);
}

QTEST_MAIN(tst_DisplayTableDelegate)
#include "tst_displaytabledelegate.moc"
