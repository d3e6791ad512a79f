/*
 * Static helpers for the display's tables: setUp fixes a QTableWidget's headers, selection, scroll
 * bars and delegate, newItem makes a read-only cell item, and timeText and fixed format values.
 * TimeTexts caches time strings by milliseconds since the epoch.
 */
#include "displaytable.h"

#include "displaytabledelegate.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableWidget>
#include <QTableWidgetItem>

void DisplayTable::setUp(QTableWidget *table)
{
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    // A table without columns has no section 0 to fit.
    if (table->columnCount() > 0)
        header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Fitting the first section measures only the rows in view, not up to a
    // thousand rows after every frame.
    header->setResizeContentsPrecision(0);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setVisible(true);
    table->verticalHeader()->setVisible(false);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setItemDelegate(new DisplayTableDelegate(table));
}

QTableWidgetItem *DisplayTable::newItem(int column)
{
    auto *item = new QTableWidgetItem(QString());
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    // Column 0 is centred; every other column is left-aligned.
    item->setTextAlignment(column == 0 ? int(Qt::AlignHCenter | Qt::AlignVCenter)
                                       : int(Qt::AlignLeft | Qt::AlignVCenter));
    return item;
}

QString DisplayTable::timeText(const QDateTime &dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString DisplayTable::fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString DisplayTable::TimeTexts::text(const QDateTime &dateTime)
{
    // Invalid times are formatted but never cached.
    if (!dateTime.isValid())
        return timeText(dateTime);
    const qint64 key = dateTime.toMSecsSinceEpoch();
    const auto found = m_texts.constFind(key);
    if (found != m_texts.cend())
        return found.value();
    // At kMaxTexts the whole cache is dropped rather than one entry.
    if (m_texts.size() >= kMaxTexts)
        m_texts.clear();
    return m_texts.insert(key, timeText(dateTime)).value();
}
