#pragma once

#include <QStyledItemDelegate>

// The item delegate of the traffic display's tables: paints every cell as
// the standard delegate does, and before the first cell of a repaint clips
// the view's painter to the rectangle of its viewport. That clip changes no
// pixel, but with it the raster engine strokes the table's 1-px grid lines
// as runs instead of clipping every pixel of them against the repainted
// region, which otherwise costs more than the cells themselves. Installed by
// DisplayTable::setUp and the objects table.
class DisplayTableDelegate : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY(DisplayTableDelegate)

public:
    explicit DisplayTableDelegate(QObject *parent = nullptr);
    ~DisplayTableDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};
