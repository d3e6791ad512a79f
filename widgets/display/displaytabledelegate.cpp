#include "displaytabledelegate.h"

#include <QAbstractItemView>
#include <QPainter>

DisplayTableDelegate::DisplayTableDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

DisplayTableDelegate::~DisplayTableDelegate() = default;

void DisplayTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    // The view paints its cells and grid lines with one painter that has
    // no clip of its own; the style's cell drawing saves and restores the
    // painter around its own clip, so this one stays for the grid lines.
    if (!painter->hasClipping()) {
        if (const auto *view = qobject_cast<const QAbstractItemView *>(option.widget))
            painter->setClipRect(view->viewport()->rect());
    }
    QStyledItemDelegate::paint(painter, option, index);
}
