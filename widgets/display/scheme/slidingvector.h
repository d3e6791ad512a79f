#pragma once

#include <QVector>

#include <algorithm>
#include <vector>

// A vector that loses elements at its front and gains them at its back in
// amortised constant time, as a track does at every frame: the elements live
// in one std::vector after a gap left by the front ones gone, which is closed
// only once it is as long as the elements kept. Every element has an
// absolute index that stays while it is kept: the front one's is
// firstIndex(), which grows by one for each element gone from the front. The
// elements are contiguous: constData() points at the front one. Its size and
// place are held in the object itself, not in a header beside the elements,
// so that a look at a vector not used for a while reads the object and the
// elements looked at only.
template <typename T>
class SlidingVector
{
public:
    int size() const { return int(m_data.size()) - m_first; }
    bool isEmpty() const { return size() == 0; }
    qint64 firstIndex() const { return m_base; }
    // One past the absolute index of the back element.
    qint64 endIndex() const { return m_base + size(); }

    const T *constData() const { return m_data.data() + m_first; }
    const T &at(int i) const { return m_data[size_t(m_first + i)]; }
    T &operator[](int i) { return m_data[size_t(m_first + i)]; }
    const T &front() const { return at(0); }
    const T &back() const { return m_data.back(); }
    T &back() { return m_data.back(); }
    const T *cbegin() const { return constData(); }
    const T *cend() const { return m_data.data() + m_data.size(); }
    const T *begin() const { return cbegin(); }
    const T *end() const { return cend(); }

    void append(const T &value) { m_data.push_back(value); }
    void popBack(int count = 1) { m_data.resize(m_data.size() - size_t(count)); }
    void popFront(int count = 1)
    {
        m_first += count;
        m_base += count;
        if (m_first >= size() && m_first > 16) {
            m_data.erase(m_data.begin(), m_data.begin() + m_first);
            m_first = 0;
        }
    }
    // Puts values before the front element: the gap takes them when it is
    // long enough, else the kept elements move.
    void prepend(const QVector<T> &values) { prepend(values.constData(), values.size()); }
    void prepend(const T *values, int count)
    {
        if (count > m_first) {
            m_data.insert(m_data.begin() + m_first, size_t(count - m_first), T());
            m_first = count;
        }
        m_first -= count;
        m_base -= count;
        std::copy(values, values + count, m_data.begin() + m_first);
    }
    // Room for count elements in all, for a vector about to be filled at
    // once: reserved before every few appends, it would grow by exactly
    // those each time instead of ahead.
    void reserve(int count) { m_data.reserve(size_t(m_first + count)); }
    // Empties it, keeping its room; the next element's absolute index is first.
    void clear(qint64 first = 0)
    {
        m_data.clear();
        m_first = 0;
        m_base = first;
    }
    QVector<T> toVector() const { return QVector<T>(cbegin(), cend()); }

private:
    std::vector<T> m_data;
    int m_first = 0;
    qint64 m_base = 0;
};
