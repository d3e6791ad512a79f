#pragma once

#include <QPoint>
#include <QVector>

// How often each point occurs in a track: an open-addressing table with
// linear probing, whose lookups mostly read one slot where a node-based hash
// reads a bucket and a node. A track asks for a few counts at every frame,
// so this is mostly a cache miss per lookup.
class PointCounts
{
public:
    // The count of point, 0 when it does not occur.
    int value(const QPoint &point) const;
    // Adds delta to the count of point; a point whose count falls to 0 or
    // below goes, and a point not counted is added only for a positive delta.
    void add(const QPoint &point, int delta);
    void clear();
    int size() const { return m_size; }
    // Makes room for count points without growing again.
    void reserve(int count);

private:
    struct Slot
    {
        qint32 x = 0;
        qint32 y = 0;
        // 0 for an empty slot.
        qint32 count = 0;
    };
    int home(const QPoint &point) const;
    int home(const Slot &slot) const { return home(QPoint(slot.x, slot.y)); }
    // The slot of point, or the empty one where it would go.
    int find(const QPoint &point) const;
    void rehash(int capacity);
    void remove(int slot);

    QVector<Slot> m_slots;
    int m_size = 0;
};
