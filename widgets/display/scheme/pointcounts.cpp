#include "pointcounts.h"

namespace {

constexpr int kMinCapacity = 16;

} // namespace

int PointCounts::home(const QPoint &point) const
{
    // Fibonacci hashing of both coordinates: neighbouring points spread.
    const quint64 key = (quint64(quint32(point.x())) << 32) | quint32(point.y());
    const quint64 mixed = (key ^ (key >> 29)) * Q_UINT64_C(0x9E3779B97F4A7C15);
    return int((mixed >> 32) & quint64(m_slots.size() - 1));
}

int PointCounts::find(const QPoint &point) const
{
    const int mask = m_slots.size() - 1;
    const Slot *slots = m_slots.constData();
    for (int i = home(point);; i = (i + 1) & mask) {
        const Slot &slot = slots[i];
        if (slot.count == 0 || (slot.x == point.x() && slot.y == point.y()))
            return i;
    }
}

int PointCounts::value(const QPoint &point) const
{
    if (m_size == 0)
        return 0;
    return m_slots.at(find(point)).count;
}

void PointCounts::add(const QPoint &point, int delta)
{
    if (m_slots.isEmpty()) {
        if (delta <= 0)
            return;
        rehash(kMinCapacity);
    }
    const int i = find(point);
    Slot &slot = m_slots[i];
    if (slot.count == 0) {
        if (delta <= 0)
            return;
        // At most half full, so that probes stay short.
        if (2 * (m_size + 1) > m_slots.size()) {
            rehash(2 * m_slots.size());
            add(point, delta);
            return;
        }
        slot.x = point.x();
        slot.y = point.y();
        slot.count = delta;
        ++m_size;
        return;
    }
    slot.count += delta;
    if (slot.count <= 0)
        remove(i);
}

void PointCounts::remove(int slot)
{
    // Backward-shift deletion: the slots after it that probed past it move
    // up, so that no lookup stops at the hole.
    const int mask = m_slots.size() - 1;
    Slot *slots = m_slots.data();
    int hole = slot;
    for (int j = (hole + 1) & mask; slots[j].count != 0; j = (j + 1) & mask) {
        const int k = home(slots[j]);
        // Moves when its home is not within (hole, j], cyclically.
        const bool between = hole <= j ? (hole < k && k <= j) : (hole < k || k <= j);
        if (!between) {
            slots[hole] = slots[j];
            hole = j;
        }
    }
    slots[hole] = Slot();
    --m_size;
}

void PointCounts::clear()
{
    // Keeps its room: a track made anew has about as many points again.
    if (m_size > 0)
        m_slots.fill(Slot());
    m_size = 0;
}

void PointCounts::reserve(int count)
{
    int capacity = kMinCapacity;
    while (capacity < 2 * count)
        capacity *= 2;
    if (capacity > m_slots.size())
        rehash(capacity);
}

void PointCounts::rehash(int capacity)
{
    const QVector<Slot> old = m_slots;
    m_slots = QVector<Slot>(capacity);
    m_size = 0;
    for (const Slot &slot : old) {
        if (slot.count != 0) {
            Slot &to = m_slots[find(QPoint(slot.x, slot.y))];
            to = slot;
            ++m_size;
        }
    }
}
