#include "displaytable.h"

#include <QAbstractItemView>
#include <QFont>
#include <QHeaderView>
#include <QLocale>
#include <QTableWidget>
#include <QTableWidgetItem>

void DisplayTable::setUp(QTableWidget *table)
{
    QHeaderView *header = table->horizontalHeader();
    header->setSectionResizeMode(QHeaderView::Stretch);
    if (table->columnCount() > 0)
        header->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Fitting the first section measures only the rows in view: not up to a
    // thousand rows after every frame, and not the rows out of view, which
    // the objects table leaves as they were.
    header->setResizeContentsPrecision(0);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setVisible(true);
    table->verticalHeader()->setVisible(false);
    // The cells hold numbers and times, whose glyphs the font's shaping
    // (kerning and ligatures, cosmetic in these scripts) leaves where they
    // are; the style lays each cell's text out three times at every paint,
    // so the cells' font asks for none. The headers' words are shaped as
    // usual. Both fonts follow the table's in everything else.
    QFont cells;
    cells.setStyleStrategy(QFont::PreferNoShaping);
    table->setFont(cells);
    QFont words;
    words.setStyleStrategy(QFont::PreferDefault);
    header->setFont(words);
    table->verticalHeader()->setFont(words);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

QTableWidgetItem *DisplayTable::newItem(int column)
{
    auto *item = new QTableWidgetItem(QString());
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setTextAlignment(column == 0 ? int(Qt::AlignHCenter | Qt::AlignVCenter)
                                       : int(Qt::AlignLeft | Qt::AlignVCenter));
    return item;
}

namespace {

const QString &timeFormat()
{
    static const QString format = QStringLiteral("hh:mm:ss.zzz");
    return format;
}

qint64 secondOf(qint64 msecsSinceEpoch)
{
    constexpr qint64 kMsPerSecond = 1000;
    const qint64 second = msecsSinceEpoch / kMsPerSecond;
    return msecsSinceEpoch % kMsPerSecond < 0 ? second - 1 : second;
}

// "hh:mm:ss.zzz" of the time of day of a UTC instant, as QDateTime::toString
// gives it in a locale that writes ASCII digits.
QString timeOfDayText(qint64 msecsSinceEpoch)
{
    constexpr qint64 kMsPerDay = 24 * 3600 * 1000;
    qint64 ms = msecsSinceEpoch % kMsPerDay;
    if (ms < 0)
        ms += kMsPerDay;
    const int fields[] = { int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60) };
    QString text(12, Qt::Uninitialized);
    QChar *out = text.data();
    for (int i = 0; i < 3; ++i) {
        *out++ = QLatin1Char(char('0' + fields[i] / 10));
        *out++ = QLatin1Char(char('0' + fields[i] % 10));
        *out++ = QLatin1Char(i < 2 ? ':' : '.');
    }
    const int milliseconds = int(ms % 1000);
    *out++ = QLatin1Char(char('0' + milliseconds / 100));
    *out++ = QLatin1Char(char('0' + milliseconds / 10 % 10));
    *out = QLatin1Char(char('0' + milliseconds % 10));
    return text;
}

} // namespace

QString DisplayTable::timeText(const QDateTime &dateTime)
{
    return dateTime.toLocalTime().toString(timeFormat());
}

QString DisplayTable::fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

QString DisplayTable::TimeTexts::text(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return timeText(dateTime);
    const qint64 key = dateTime.toMSecsSinceEpoch();
    const auto found = m_texts.constFind(key);
    if (found != m_texts.cend())
        return found.value();
    if (m_texts.size() >= kMaxTexts)
        m_texts.clear();
    const qint64 second = secondOf(key);
    if (!m_offsetKnown || second != m_offsetSecond) {
        const QDateTime local = dateTime.toLocalTime();
        m_offset = local.offsetFromUtc();
        m_offsetSecond = second;
        m_offsetKnown = true;
        return m_texts.insert(key, local.toString(timeFormat())).value();
    }
    // The local time's fields are those of the UTC time moved by the offset.
    qint64 movedKey = 0;
    if (__builtin_add_overflow(key, qint64(m_offset) * 1000, &movedKey))
        return m_texts.insert(key, timeText(dateTime)).value();
    if (QLocale::system().zeroDigit() == QLatin1Char('0'))
        return m_texts.insert(key, timeOfDayText(movedKey)).value();
    const QDateTime moved = QDateTime::fromMSecsSinceEpoch(movedKey, Qt::UTC);
    return m_texts.insert(key, moved.isValid() ? moved.toString(timeFormat()) : timeText(dateTime))
            .value();
}
