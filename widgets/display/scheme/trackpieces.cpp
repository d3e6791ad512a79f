#include "trackpieces.h"

#include "trackpainter.h"

#include <QVarLengthArray>

#include <algorithm>

namespace {

// The absolute index of a track's first rectangles: marks made again before
// the front ones may lower it, never below zero.
constexpr qint64 kPieceBase = qint64(1) << 40;

// a & b, as QRect::operator& gives it for the same rectangles.
inline QRect intersected(const QRect &a, const QRect &b)
{
    if (a.isNull() || b.isNull())
        return QRect();
    if (a.left() > b.right() || b.left() > a.right() || a.top() > b.bottom()
        || b.top() > a.bottom())
        return QRect();
    return QRect(QPoint(std::max(a.left(), b.left()), std::max(a.top(), b.top())),
                 QPoint(std::min(a.right(), b.right()), std::min(a.bottom(), b.bottom())));
}

void addAll(const QRect *rects, int count, QVector<QRect> *changed)
{
    QRect bounds;
    for (int i = 0; i < count; ++i)
        bounds = TrackPainter::united(bounds, rects[i]);
    if (!bounds.isEmpty())
        changed->append(bounds);
}

// Appends the parts of from that to does not cover, at most four rectangles:
// the bands above and below their overlap, then its sides.
void addUncovered(const QRect &from, const QRect &to, QVector<QRect> *changed)
{
    if (from.isEmpty())
        return;
    const QRect both = intersected(from, to);
    if (both.isEmpty()) {
        changed->append(from);
        return;
    }
    if (from.top() < both.top())
        changed->append(QRect(QPoint(from.left(), from.top()), QPoint(from.right(), both.top() - 1)));
    if (both.bottom() < from.bottom())
        changed->append(
                QRect(QPoint(from.left(), both.bottom() + 1), QPoint(from.right(), from.bottom())));
    if (from.left() < both.left())
        changed->append(QRect(QPoint(from.left(), both.top()), QPoint(both.left() - 1, both.bottom())));
    if (both.right() < from.right())
        changed->append(
                QRect(QPoint(both.right() + 1, both.top()), QPoint(from.right(), both.bottom())));
}

// Appends where the pieces before[0, beforeCount), all of one track, draw
// otherwise than after[0, afterCount) in their place. Taken pairwise (from
// the back when fromBack, else from the front; a piece without a partner
// pairs with none), a pixel is drawn as often as before unless it lies in
// one piece of a pair and not in the other: that is all that changes, for
// opaque colours and for blended ones alike.
void addReplaced(const QRect *before, int beforeCount, const QRect *after, int afterCount,
                 bool fromBack, QVector<QRect> *changed)
{
    const int pairs = std::max(beforeCount, afterCount);
    for (int k = 0; k < pairs; ++k) {
        const int b = fromBack ? beforeCount - 1 - k : k;
        const int a = fromBack ? afterCount - 1 - k : k;
        const QRect old = b >= 0 && b < beforeCount ? before[b] : QRect();
        const QRect now = a >= 0 && a < afterCount ? after[a] : QRect();
        if (old == now)
            continue;
        addUncovered(old, now, changed);
        addUncovered(now, old, changed);
    }
}

} // namespace

// The marks of points taken in order, as TrackPainter::marks merges them,
// with the absolute index of the point that began each.
struct TrackPieces::MarkFold
{
    QRect run;
    qint64 start = 0;
    // Mostly a few: kept in place, not allocated at every fold.
    QVarLengthArray<QRect, 8> rects;
    QVarLengthArray<qint64, 8> starts;

    bool merges(const QRect &mark) const
    {
        return !run.isNull() && TrackPainter::marksMerge(run, mark);
    }

    void add(const QPoint &point, qint64 index)
    {
        const QRect mark = TrackPainter::markRect(point);
        if (merges(mark)) {
            run = TrackPainter::united(run, mark);
            return;
        }
        finish();
        run = mark;
        start = index;
    }

    void resume(const QRect &mark, qint64 markStart)
    {
        run = mark;
        start = markStart;
    }

    void finish()
    {
        if (run.isNull())
            return;
        rects.append(run);
        starts.append(start);
        run = QRect();
    }
};

void TrackPieces::clearPieces(qint64 first)
{
    m_points.clear(first);
    m_runs.clear();
    m_trailing = 0;
    m_essential.clear();
    m_segmentRects.clear();
    m_lineRects.clear(kPieceBase);
    m_slanted.clear();
    m_slantedBounds.clear();
    m_marks.clear(kPieceBase);
    m_markStarts.clear(kPieceBase);
    m_lineChunks.clear(kPieceBase / kChunk);
    m_markChunks.clear(kPieceBase / kChunk);
    m_bounds = QRect();
    m_lineDirty = 0;
    m_markDirty = 0;
}

void TrackPieces::reset(const QPoint *points, int count, qint64 first)
{
    clearPieces(first);
    m_points.reserve(count);
    m_runs.reserve(count);
    for (int i = 0; i < count; ++i) {
        m_points.append(points[i]);
        if (i == 0 || points[i] != points[i - 1])
            m_runs.add(points[i], 1);
    }
    while (m_trailing < count && points[count - 1 - m_trailing] == points[count - 1])
        ++m_trailing;
    QVector<QRect> ignored;
    for (int i = 0; i < count; ++i)
        appendPoint(points[i], &ignored);
    ignored.clear();
    remakeMarks(&ignored);
    m_lineDirty = m_lineRects.firstIndex();
    m_markDirty = m_marks.firstIndex();
    updateChunks();
    updateBounds();
}

bool TrackPieces::update(const QPoint *points, int count, qint64 first, QVector<QRect> *changed)
{
    const qint64 end = first + count;
    const qint64 oldFirst = m_points.firstIndex();
    const qint64 oldEnd = m_points.endIndex();
    const auto remake = [&]() {
        if (!m_bounds.isEmpty())
            changed->append(m_bounds);
        reset(points, count, first);
        if (!m_bounds.isEmpty())
            changed->append(m_bounds);
        return false;
    };
    // The points kept must be the same, of which the last is looked at.
    if (m_points.isEmpty() || count < 1 || first < oldFirst || first >= oldEnd || end < oldEnd
        || points[oldEnd - 1 - first] != m_points.back())
        return remake();
    if (first == oldFirst && end == oldEnd)
        return true;

    const int dropped = int(first - oldFirst);
    const int appended = int(end - oldEnd);
    const QPoint oldLast = m_points.back();
    const QPoint newLast = points[count - 1];
    // Mostly, as a slow object gives them, the points gone repeat the new
    // first one and the new ones the old last one: no piece changes, and
    // only the points and the front mark's start are taken up.
    bool repeats = true;
    for (int i = count - appended; i < count && repeats; ++i)
        repeats = points[i] == oldLast;
    for (int i = 0; i < dropped && repeats; ++i)
        repeats = m_points.at(i) == points[0];
    if (repeats) {
        for (int i = count - appended; i < count; ++i)
            m_points.append(points[i]);
        m_points.popFront(dropped);
        m_trailing = std::min(m_trailing + appended, m_points.size());
        if (!m_markStarts.isEmpty() && m_markStarts.front() < first)
            m_markStarts[0] = first;
        return true;
    }
    // Every point equal to the last one has no mark. The same last point
    // keeps the marks as they are; another one gives new marks after the old
    // ones only when the old last point comes in no run but the one at the
    // back, and the new one in none before.
    bool marksFolded = true;
    if (newLast != oldLast)
        marksFolded = m_runs.value(oldLast) == 1 && m_runs.value(newLast) == 0;
    bool newMarks = false;
    for (int i = count - appended; i < count && !newMarks; ++i)
        newMarks = points[i] != oldLast;

    for (int i = count - appended; i < count; ++i)
        m_points.append(points[i]);

    m_reshaped = false;
    m_lineDirty = m_lineRects.endIndex();
    m_markDirty = m_marks.endIndex();
    for (int i = 0; i < dropped; ++i) {
        if (!dropFront(m_points.at(i + 1), changed))
            return remake();
    }
    for (int i = count - appended; i < count; ++i)
        appendPoint(points[i], changed);

    if (marksFolded && newMarks)
        appendMarks(appended, changed);
    if (marksFolded && dropped > 0)
        refoldFrontMarks(first, changed);

    // A point's run goes with its last point and comes with its first.
    for (int i = 0; i < dropped; ++i) {
        if (m_points.at(i) != m_points.at(i + 1))
            m_runs.add(m_points.at(i), -1);
    }
    for (int i = count - appended; i < count; ++i) {
        if (points[i] != (i == count - appended ? oldLast : points[i - 1]))
            m_runs.add(points[i], 1);
    }
    m_points.popFront(dropped);
    if (appended > 0) {
        int trailing = 0;
        while (trailing < appended && points[count - 1 - trailing] == newLast)
            ++trailing;
        m_trailing = trailing == appended && newLast == oldLast ? m_trailing + trailing : trailing;
    }
    m_trailing = std::min(m_trailing, m_points.size());
    if (!marksFolded)
        remakeMarks(changed);

    // A frame that changed no piece (the same points repeated at both ends)
    // leaves the runs' bounds as they are.
    if (m_reshaped) {
        updateChunks();
        updateBounds();
    }
    return true;
}

bool TrackPieces::dropFront(const QPoint &next, QVector<QRect> *changed)
{
    // The fold of the essential points from the next point on: it repeats
    // the first one, it is the second one (the first piece goes), or it lies
    // on the first piece (which now begins there).
    if (m_essential.size() < 2 || next == m_essential.front())
        return true;
    m_reshaped = true;
    if (next == m_essential.at(1)) {
        removeFirstSegment(changed);
        m_essential.popFront();
        return true;
    }
    const QPoint end = m_essential.at(1);
    const int oldRects = m_segmentRects.front();
    QVector<QRect> &rects = m_segmentScratch;
    rects.clear();
    const bool straight = TrackPainter::segmentRects(next, end, &rects);
    if (straight != (oldRects > 0))
        return false;
    if (straight) {
        // The piece still ends where it did: its rectangles pair from there.
        addReplaced(m_lineRects.constData(), oldRects, rects.constData(), rects.size(), true,
                    changed);
        m_lineRects.popFront(oldRects);
        m_lineRects.prepend(rects);
        m_segmentRects[0] = rects.size();
    } else {
        QPolygon run = m_slanted.front();
        run[0] = next;
        setSlanted(0, run, changed);
    }
    m_essential[0] = next;
    return true;
}

void TrackPieces::setSlanted(int index, const QPolygon &run, QVector<QRect> *changed)
{
    changed->append(m_slantedBounds.at(index));
    m_slanted[index] = run;
    m_slantedBounds[index] = TrackPainter::slantedBounds(run);
}

void TrackPieces::removeFirstSegment(QVector<QRect> *changed)
{
    const int rects = m_segmentRects.front();
    m_segmentRects.popFront();
    if (rects > 0) {
        addReplaced(m_lineRects.constData(), rects, nullptr, 0, false, changed);
        m_lineRects.popFront(rects);
        return;
    }
    if (m_slanted.front().size() <= 2) {
        changed->append(m_slantedBounds.front());
        m_slanted.popFront();
        m_slantedBounds.popFront();
        return;
    }
    QPolygon run = m_slanted.front();
    run.removeFirst();
    setSlanted(0, run, changed);
}

void TrackPieces::removeLastSegment(QVector<QRect> *changed)
{
    const int rects = m_segmentRects.back();
    m_segmentRects.popBack();
    if (rects > 0) {
        addReplaced(m_lineRects.cend() - rects, rects, nullptr, 0, false, changed);
        m_lineRects.popBack(rects);
        m_lineDirty = std::min(m_lineDirty, m_lineRects.endIndex());
        return;
    }
    const int last = m_slanted.size() - 1;
    if (m_slanted.back().size() <= 2) {
        changed->append(m_slantedBounds.back());
        m_slanted.popBack();
        m_slantedBounds.popBack();
        return;
    }
    QPolygon run = m_slanted.back();
    run.removeLast();
    setSlanted(last, run, changed);
}

void TrackPieces::addLastSegment(QVector<QRect> *changed)
{
    const int n = m_essential.size();
    const QPoint p = m_essential.at(n - 2);
    const QPoint q = m_essential.at(n - 1);
    QVector<QRect> &rects = m_segmentScratch;
    rects.clear();
    if (TrackPainter::segmentRects(p, q, &rects)) {
        m_lineDirty = std::min(m_lineDirty, m_lineRects.endIndex());
        for (const QRect &rect : qAsConst(rects))
            m_lineRects.append(rect);
        addAll(rects.constData(), rects.size(), changed);
        m_segmentRects.append(rects.size());
        return;
    }
    // A slanted piece after another goes on its polyline.
    const bool continues = !m_segmentRects.isEmpty() && m_segmentRects.back() == 0;
    m_segmentRects.append(0);
    if (continues) {
        QPolygon run = m_slanted.back();
        run.append(q);
        setSlanted(m_slanted.size() - 1, run, changed);
        changed->append(m_slantedBounds.back());
        return;
    }
    QPolygon run;
    run << p << q;
    m_slanted.append(run);
    m_slantedBounds.append(TrackPainter::slantedBounds(run));
    changed->append(m_slantedBounds.back());
}

bool TrackPieces::extendLastSegment(const QPoint &point, QVector<QRect> *changed)
{
    // Rectangles that stay rectangles begin where they did: they pair from
    // there, so that a piece grown by a pixel changes that pixel.
    const int oldRects = m_segmentRects.back();
    if (oldRects == 0)
        return false;
    QVector<QRect> &rects = m_segmentScratch;
    rects.clear();
    if (!TrackPainter::segmentRects(m_essential.at(m_essential.size() - 2), point, &rects))
        return false;
    const QRect *old = m_lineRects.cend() - oldRects;
    addReplaced(old, oldRects, rects.constData(), rects.size(), false, changed);
    m_lineRects.popBack(oldRects);
    m_lineDirty = std::min(m_lineDirty, m_lineRects.endIndex());
    for (const QRect &rect : qAsConst(rects))
        m_lineRects.append(rect);
    m_segmentRects.back() = rects.size();
    m_essential.back() = point;
    return true;
}

void TrackPieces::appendPoint(const QPoint &point, QVector<QRect> *changed)
{
    const int n = m_essential.size();
    if (n > 0 && m_essential.back() == point)
        return;
    m_reshaped = true;
    if (n >= 2 && TrackPainter::straightOn(m_essential.at(n - 2), m_essential.at(n - 1), point)) {
        if (extendLastSegment(point, changed))
            return;
        removeLastSegment(changed);
        m_essential.back() = point;
        addLastSegment(changed);
        return;
    }
    m_essential.append(point);
    if (n >= 1)
        addLastSegment(changed);
}

void TrackPieces::foldMarks(qint64 from, qint64 to, MarkFold *fold) const
{
    // A point that repeats the one before it merges into the run that
    // holds that one's mark and changes nothing: only the others are taken.
    const QPoint last = m_points.back();
    const QPoint *point = m_points.constData() + (from - m_points.firstIndex());
    for (qint64 index = from; index < to; ++index, ++point) {
        if (*point != last && (index == from || *point != point[-1]))
            fold->add(*point, index);
    }
}

void TrackPieces::appendMarks(int appended, QVector<QRect> *changed)
{
    // The old last point's repeats at the back now have marks, and so do
    // the new points but the new last one's. The old last mark goes on.
    m_reshaped = true;
    MarkFold fold;
    QRect resumed;
    if (!m_marks.isEmpty()) {
        resumed = m_marks.back();
        fold.resume(m_marks.back(), m_markStarts.back());
        m_marks.popBack();
        m_markStarts.popBack();
    }
    const qint64 end = m_points.endIndex();
    foldMarks(end - appended - m_trailing, end, &fold);
    fold.finish();
    m_markDirty = std::min(m_markDirty, m_marks.endIndex());
    for (int i = 0; i < fold.rects.size(); ++i) {
        m_marks.append(fold.rects.at(i));
        m_markStarts.append(fold.starts.at(i));
    }
    addReplaced(&resumed, resumed.isNull() ? 0 : 1, fold.rects.constData(), fold.rects.size(),
                false, changed);
}

void TrackPieces::refoldFrontMarks(qint64 newFirst, QVector<QRect> *changed)
{
    int gone = 0;
    while (gone < m_marks.size() && m_markStarts.at(gone) < newFirst)
        ++gone;
    if (gone == 0)
        return;
    // Points gone that repeat the new first one leave the marks as they
    // were: the fold from the new first point merges the same marks.
    const int dropped = int(newFirst - m_points.firstIndex());
    const QPoint &kept = m_points.at(dropped);
    bool repeats = true;
    for (int i = 0; i < dropped && repeats; ++i)
        repeats = m_points.at(i) == kept;
    if (repeats) {
        m_markStarts[0] = newFirst;
        return;
    }
    // The marks begun before newFirst go; their points from newFirst on are
    // folded again up to the next mark whose point begins a mark of its own
    // again, from which on the marks stay as they are.
    m_reshaped = true;
    MarkFold fold;
    int replaced = gone;
    qint64 from = newFirst;
    for (;;) {
        const qint64 to = replaced < m_marks.size() ? m_markStarts.at(replaced) : m_points.endIndex();
        foldMarks(from, to, &fold);
        if (replaced == m_marks.size()
            || !fold.merges(TrackPainter::markRect(m_points.at(int(to - m_points.firstIndex())))))
            break;
        from = to;
        ++replaced;
    }
    fold.finish();
    // They end where the marks kept begin: they pair from there.
    addReplaced(m_marks.constData(), replaced, fold.rects.constData(), fold.rects.size(), true,
                changed);
    m_marks.popFront(replaced);
    m_markStarts.popFront(replaced);
    m_marks.prepend(fold.rects.constData(), fold.rects.size());
    m_markStarts.prepend(fold.starts.constData(), fold.starts.size());
    // The runs' bounds worked out must hold the new marks, which come in
    // place of the marks of the same points; else they are worked out again.
    for (int i = 0; i < fold.rects.size(); ++i) {
        const qint64 index = m_marks.firstIndex() + i;
        if (index >= m_markDirty)
            break;
        const qint64 chunk = index / kChunk;
        if (chunk < m_markChunks.firstIndex() || chunk >= m_markChunks.endIndex()
            || !m_markChunks.at(int(chunk - m_markChunks.firstIndex())).contains(fold.rects.at(i))) {
            m_markDirty = m_marks.firstIndex();
            break;
        }
    }
}

void TrackPieces::remakeMarks(QVector<QRect> *changed)
{
    m_reshaped = true;
    const qint64 base = m_marks.firstIndex();
    const QVector<QRect> before = m_marks.toVector();
    const QVector<qint64> beforeStarts = m_markStarts.toVector();
    m_marks.clear(base);
    m_markStarts.clear(base);
    MarkFold fold;
    foldMarks(m_points.firstIndex(), m_points.endIndex(), &fold);
    fold.finish();
    m_marks.reserve(fold.rects.size());
    for (int i = 0; i < fold.rects.size(); ++i) {
        m_marks.append(fold.rects.at(i));
        m_markStarts.append(fold.starts.at(i));
    }
    // Marks begun by the same point pair up; the others count whole.
    int b = 0;
    int a = 0;
    while (b < before.size() || a < fold.rects.size()) {
        if (a == fold.rects.size() || (b < before.size() && beforeStarts.at(b) < fold.starts.at(a))) {
            changed->append(before.at(b++));
        } else if (b == before.size() || fold.starts.at(a) < beforeStarts.at(b)) {
            changed->append(fold.rects.at(a++));
        } else {
            addReplaced(&before.at(b++), 1, &fold.rects.at(a++), 1, false, changed);
        }
    }
    m_markDirty = base;
}

void TrackPieces::rechunk(const SlidingVector<QRect> &rects, qint64 from,
                         SlidingVector<QRect> *chunks)
{
    const qint64 firstChunk = rects.firstIndex() / kChunk;
    while (!chunks->isEmpty() && chunks->firstIndex() < firstChunk)
        chunks->popFront();
    if (chunks->isEmpty() || chunks->firstIndex() > firstChunk) {
        chunks->clear(firstChunk);
        from = rects.firstIndex();
    }
    from = std::max(from, rects.firstIndex());
    const qint64 fromChunk = from / kChunk;
    // The run that changed from its middle on keeps its bounds, which hold
    // its rectangles before from, and takes in the ones from there on: a
    // run's bounds may hold more than its rectangles.
    QRect kept;
    if (chunks->firstIndex() <= fromChunk && fromChunk < chunks->endIndex())
        kept = chunks->at(int(fromChunk - chunks->firstIndex()));
    if (chunks->endIndex() > fromChunk)
        chunks->popBack(int(chunks->endIndex() - fromChunk));
    if (chunks->isEmpty())
        chunks->clear(fromChunk);
    const qint64 endChunk = (rects.endIndex() + kChunk - 1) / kChunk;
    for (qint64 chunk = chunks->endIndex(); chunk < endChunk; ++chunk) {
        qint64 begin = std::max(chunk * kChunk, rects.firstIndex());
        const qint64 end = std::min((chunk + 1) * kChunk, rects.endIndex());
        QRect bounds;
        if (chunk == fromChunk && !kept.isNull()) {
            bounds = kept;
            begin = std::max(begin, from);
        }
        const QRect *rect = rects.constData() + (begin - rects.firstIndex());
        for (qint64 i = begin; i < end; ++i)
            bounds = TrackPainter::united(bounds, *rect++);
        chunks->append(bounds);
    }
}

void TrackPieces::updateChunks()
{
    rechunk(m_lineRects, m_lineDirty, &m_lineChunks);
    rechunk(m_marks, m_markDirty, &m_markChunks);
    m_lineDirty = m_lineRects.endIndex();
    m_markDirty = m_marks.endIndex();
}

void TrackPieces::updateBounds()
{
    QRect bounds;
    for (const QRect &chunk : m_lineChunks)
        bounds = TrackPainter::united(bounds, chunk);
    for (const QRect &chunk : m_markChunks)
        bounds = TrackPainter::united(bounds, chunk);
    for (const QRect &run : m_slantedBounds)
        bounds = TrackPainter::united(bounds, run);
    m_bounds = bounds;
}
