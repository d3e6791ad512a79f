#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

class QTableWidget;
class QTableWidgetItem;

// The setup shared by the tables of the traffic display (objects, history,
// polygon statistics): header sections stretched except the first, which
// fits the contents of the rows in view; sections neither movable nor
// clickable; no vertical header, no editing, single selection of whole rows,
// no horizontal scroll bar. The style's own delegate paints the cells, in a
// font that asks for no shaping (they hold numbers and times); the headers'
// font is shaped as usual.
class DisplayTable
{
public:
    static void setUp(QTableWidget *table);
    // An item with empty text, not editable; column 0 centred, the others
    // left-aligned, all vertically centred.
    static QTableWidgetItem *newItem(int column);
    // A frame time in local time, "hh:mm:ss.zzz".
    static QString timeText(const QDateTime &dateTime);
    // A number in fixed notation with the given decimals.
    static QString fixed(double value, int decimals);

    // The time texts of the last frames by their instant: the objects of a
    // frame share a few times, and the local-time conversion is costly (the
    // C library looks up the system's time zone every time). Texts are the
    // same as timeText's; the zone's offset from UTC is looked up once for
    // each second of the times given, since a zone changes its offset only
    // at whole seconds. In a locale of ASCII digits the texts are written
    // out directly.
    class TimeTexts
    {
    public:
        QString text(const QDateTime &dateTime);

    private:
        // More distinct times than the client keeps in its caches.
        static constexpr int kMaxTexts = 256;
        QHash<qint64, QString> m_texts;
        // The local offset from UTC, s, within the UTC second m_offsetSecond.
        qint64 m_offsetSecond = 0;
        int m_offset = 0;
        bool m_offsetKnown = false;
    };
};
