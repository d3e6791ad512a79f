#pragma once

#include <QVector>
#include <QtGlobal>

#include <algorithm>

// The draw order in which the object helper hands a frame's objects to the
// displays: oncoming objects (speed X < 0) by ascending X, then the others by
// descending X, objects of equal X in their order of arrival. For tests that
// feed a display frames without the helper. x(object) is the object's X.
template <typename Objects, typename XOf>
QVector<quint8> drawOrderOf(Objects objects, XOf x)
{
    using Object = typename Objects::value_type;
    std::stable_sort(objects.begin(), objects.end(), [&x](const Object &a, const Object &b) {
        const bool aOncoming = a.speedX < 0;
        const bool bOncoming = b.speedX < 0;
        if (aOncoming != bOncoming)
            return aOncoming;
        return aOncoming ? x(a) < x(b) : x(a) > x(b);
    });
    QVector<quint8> ids;
    ids.reserve(int(objects.size()));
    for (const Object &object : objects)
        ids.append(quint8(object.id));
    return ids;
}
