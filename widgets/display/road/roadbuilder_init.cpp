// Registers the container types that the road builder and the objects
// helper carry on their signals, so that they can be queued and spied on by
// name.

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QPolygonF>
#include <QVector>

namespace {

const int kRegistered = [] {
    qRegisterMetaType<QList<QPolygonF>>("QList<QPolygonF>");
    qRegisterMetaType<QMap<int, QPolygonF>>("QMap<int,QPolygonF>");
    qRegisterMetaType<QMap<int, double>>("QMap<int,double>");
    qRegisterMetaType<QVector<quint8>>("QVector<quint8>");
    return 0;
}();

} // namespace
