// Emits every signal of the main window's connection tables once, so that a
// test running this program with Qt Test's signal dumper (-vs) sees which
// slots Qt calls for each signal, in the order it calls them.
//
// Before the emissions it prints the objects of the tables ("roles") with
// their addresses as the dumper writes them, and Qt's own list of the
// connections of every sender that has a queued receiver (a queued slot runs
// later, from the event loop, where the dumper does not show it). Every
// emission is announced by a line of its own, directly followed by the
// dumper's lines of that emission. The window has a client but no server;
// modal dialogs that the slots open are rejected, tool windows hidden.

#include "mainwindow.h"
#include "modalanswerer.h"
#include "wiringtables.h"

#include "datarecordingwidget.h"
#include "ivexor17client.h"
#include "lanesboundsgetter.h"
#include "lanesconfigsetter.h"
#include "radarstatewidget.h"
#include "serverconnectionwidget.h"
#include "serverpingwidget.h"
#include "serverprotocolwidget.h"
#include "serverstatewidget.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QSet>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <cstring>
#include <new>

namespace {

constexpr int kMaxArguments = 10;
// Tool windows that slots may have opened over each other.
constexpr int kMaxModalWindows = 10;

const QString kActionRole = QStringLiteral("action ");
const QString kGroupRole = QStringLiteral("group ");
const QString kExitRole = QStringLiteral("action &File/&Exit");

// The action that an action group's triggered(QAction*) carries.
const QHash<QString, QString> kGroupActions{
    { QStringLiteral("group &Protocol"),
      QStringLiteral("action &Protocol/&0. Serial, type T (SerT)") },
    { QStringLiteral("group &View/Visible &controls"),
      QStringLiteral("action &View/Visible &controls/&Objects table") },
    { QStringLiteral("group &View/&Traffic scheme"),
      QStringLiteral("action &View/&Traffic scheme/&Normal mode") },
};

// The address of an object as Qt Test's signal dumper writes it.
QByteArray address(const QObject *object)
{
    return QByteArray::number(quintptr(object), 16).rightJustified(8, '0');
}

QMenu *menuAt(QMenuBar *bar, const QStringList &path)
{
    QList<QAction *> actions = bar->actions();
    QMenu *menu = nullptr;
    for (const QString &title : path) {
        menu = nullptr;
        for (QAction *action : qAsConst(actions)) {
            if (action->menu() && action->text() == title) {
                menu = action->menu();
                break;
            }
        }
        if (!menu)
            return nullptr;
        actions = menu->actions();
    }
    return menu;
}

QAction *actionAt(QMenuBar *bar, const QString &pathAndText)
{
    QStringList path = pathAndText.split(QLatin1Char('/'));
    const QString text = path.takeLast();
    QMenu *menu = menuAt(bar, path);
    if (!menu)
        return nullptr;
    const QList<QAction *> actions = menu->actions();
    for (QAction *action : actions) {
        if (!action->menu() && action->text() == text)
            return action;
    }
    return nullptr;
}

QObject *resolve(MainWindow &window, const QString &role)
{
    if (role == QLatin1String("MainWindow"))
        return &window;
    if (role == QLatin1String("client"))
        return window.client();
    if (role == QLatin1String("WorkProfileHandler"))
        return window.profileHandler();
    if (role == QLatin1String("RoadBuilder"))
        return window.roadBuilder();
    if (role == QLatin1String("ObjectsHelper"))
        return window.objectsHelper();
    if (role == QLatin1String("RoadConfigWidget"))
        return window.roadConfigWidget();
    if (role == QLatin1String("XoltConfigWidget"))
        return window.xoltConfigWidget();
    if (role == QLatin1String("SendFreeCommandWidget"))
        return window.sendFreeCommandWidget();
    if (role == QLatin1String("HistoryTableWidget"))
        return window.historyTableWidget();
    if (role == QLatin1String("PolygonStatsWidget"))
        return window.polygonStatsWidget();
    if (role == QLatin1String("ProjectionWidget"))
        return window.projectionWidget();
    if (role == QLatin1String("ProjectionDrawer"))
        return window.projectionWidget()->drawer();
    if (role == QLatin1String("LanesBoundsGetter"))
        return window.lanesBoundsWidget()->getter();
    if (role == QLatin1String("LanesConfigSetter"))
        return window.lanesConfigWidget()->setter();
    if (role == QLatin1String("ServerPingWidget"))
        return window.findChild<ServerPingWidget *>();
    if (role == QLatin1String("ServerConnectionWidget"))
        return window.findChild<ServerConnectionWidget *>();
    if (role == QLatin1String("ServerStateWidget"))
        return window.findChild<ServerStateWidget *>();
    if (role == QLatin1String("ServerProtocolWidget"))
        return window.findChild<ServerProtocolWidget *>();
    if (role == QLatin1String("RadarStateWidget"))
        return window.findChild<RadarStateWidget *>();
    if (role == QLatin1String("DataRecordingWidget"))
        return window.findChild<DataRecordingWidget *>();
    for (int tab = 0; tab < WiringTables::kPolygonPanels; ++tab) {
        if (role != WiringTables::polygonPanel(tab))
            continue;
        // The panel is the first item of the tab page's layout.
        auto *tabs = window.findChild<QTabWidget *>(QStringLiteral("setPolygonTabWidget"));
        QWidget *page = tabs ? tabs->widget(tab) : nullptr;
        QLayoutItem *item = page && page->layout() ? page->layout()->itemAt(0) : nullptr;
        return item ? item->widget() : nullptr;
    }
    if (role.startsWith(kActionRole))
        return actionAt(window.menuBar(), role.mid(kActionRole.size()));
    if (role.startsWith(kGroupRole)) {
        QMenu *menu = menuAt(window.menuBar(), role.mid(kGroupRole.size()).split(QLatin1Char('/')));
        return menu ? menu->findChild<QActionGroup *>(QString(), Qt::FindDirectChildrenOnly)
                    : nullptr;
    }
    // A form object.
    return window.findChild<QObject *>(role);
}

// The parameter types of a signature such as "f(QMap<int,double>,int)".
QList<QByteArray> parameterTypes(const QByteArray &signature)
{
    QList<QByteArray> types;
    const int open = signature.indexOf('(');
    const QByteArray inner = signature.mid(open + 1, signature.lastIndexOf(')') - open - 1);
    QByteArray current;
    int depth = 0;
    for (const char c : inner) {
        if (c == '<')
            ++depth;
        else if (c == '>')
            --depth;
        if (c == ',' && depth == 0) {
            types.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        types.append(current);
    return types;
}

// The signal of the table's signature, as a string-based connection finds it:
// the most derived class first (a class may declare a signal of its base's
// name anew). The table writes quint8 where the class may declare uchar, so
// types are compared as metatypes.
QMetaMethod findSignal(const QObject *sender, const QString &signature)
{
    const QByteArray wanted = signature.toLatin1();
    const QByteArray name = wanted.left(wanted.indexOf('('));
    const QList<QByteArray> types = parameterTypes(wanted);
    const QMetaObject *meta = sender->metaObject();
    for (int i = meta->methodCount() - 1; i >= 0; --i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Signal || method.name() != name
            || method.parameterCount() != types.size())
            continue;
        bool same = true;
        for (int p = 0; p < types.size() && same; ++p) {
            const QByteArray declared = method.parameterTypes().at(p);
            const int wantedType = QMetaType::type(types.at(p).constData());
            same = QMetaObject::normalizedType(types.at(p).constData()) == declared
                    || (wantedType != QMetaType::UnknownType
                        && wantedType == method.parameterType(p));
        }
        if (same)
            return method;
    }
    return QMetaMethod();
}

// A default value of a metatype: zero for numbers and pointers, the default
// constructor's value for classes.
void *createZeroed(int type)
{
    const int size = QMetaType::sizeOf(type);
    void *where = ::operator new(size_t(size));
    std::memset(where, 0, size_t(size));
    return QMetaType::construct(type, where, nullptr);
}

void destroyZeroed(int type, void *where)
{
    QMetaType::destruct(type, where);
    ::operator delete(where);
}

// Emits the signal with default values (an action for triggered(QAction*)).
bool emitWithDefaults(QObject *sender, const QMetaMethod &signal, QAction *action)
{
    std::array<void *, kMaxArguments> values{};
    std::array<QGenericArgument, kMaxArguments> arguments;
    const QList<QByteArray> types = signal.parameterTypes();
    bool ready = true;
    for (int p = 0; p < signal.parameterCount(); ++p) {
        const int type = signal.parameterType(p);
        if (types.at(p) == "QAction*") {
            values[p] = &action;
        } else if (type != QMetaType::UnknownType) {
            values[p] = createZeroed(type);
        } else {
            qWarning("WIRING-ERROR|no metatype %s for %s", types.at(p).constData(),
                     signal.methodSignature().constData());
            ready = false;
        }
        arguments[p] = QGenericArgument(types.at(p).constData(), values[p]);
    }
    const bool emitted = ready
            && signal.invoke(sender, Qt::DirectConnection, arguments[0], arguments[1], arguments[2],
                             arguments[3], arguments[4], arguments[5], arguments[6], arguments[7],
                             arguments[8], arguments[9]);
    for (int p = 0; p < signal.parameterCount(); ++p) {
        if (types.at(p) != "QAction*" && values[p])
            destroyZeroed(signal.parameterType(p), values[p]);
    }
    return emitted;
}

void hideModalWindows()
{
    for (int i = 0; i < kMaxModalWindows; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        modal->hide();
    }
}

} // namespace

class WiringEmitter : public QObject
{
    Q_OBJECT

private slots:
    void emitEveryWiredSignal();
};

void WiringEmitter::emitEveryWiredSignal()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir::setCurrent(dir.path()));
    // A client of protocol 0 and no server address: the client never connects.
    const QJsonObject profile{
        { QStringLiteral("name"), QStringLiteral("Wiring") },
        { QStringLiteral("connection"),
          QJsonObject{ { QStringLiteral("radar_protocol"), 0 },
                       { QStringLiteral("protocol_forcing"), true },
                       { QStringLiteral("radar_server_url"), QString() } } },
    };
    QFile file(MainWindow::workProfileFileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{ { QStringLiteral("current_id"), 0 },
                                          { QStringLiteral("profiles"), QJsonArray{ profile } } })
                       .toJson());
    file.close();

    MainWindow window(nullptr);
    QVERIFY(window.client());
    // The start-up applies the profile twice; the first client goes now, as
    // it would in the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    QHash<QString, QObject *> objects;
    const QStringList roles = WiringTables::roles();
    for (const QString &role : roles) {
        QObject *object = resolve(window, role);
        QVERIFY2(object, qPrintable(QStringLiteral("no object for the role ") + role));
        objects.insert(role, object);
        const QString name =
                object->objectName().isEmpty() ? QStringLiteral("unnamed") : object->objectName();
        qDebug("WIRING-ROLE|%s|%s|%s|%s", address(object).constData(),
               object->metaObject()->className(), qPrintable(name), qPrintable(role));
    }

    const QVector<WiringTables::WiredSignal> both = WiringTables::bothTables();
    QSet<QString> listedSenders;
    for (const WiringTables::WiredSignal &wired : both) {
        for (const WiringTables::Receiver &receiver : wired.receivers) {
            if (receiver.queued)
                listedSenders.insert(wired.sender);
        }
    }
    for (const QString &sender : qAsConst(listedSenders)) {
        qDebug("WIRING-LIST-BEGIN|%s", qPrintable(sender));
        objects.value(sender)->dumpObjectInfo();
        qDebug("WIRING-LIST-END");
    }

    ModalAnswerer answerer([](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->hide();
    });

    // The signals that reach or leave the client first, while the client of
    // the roles exists (a protocol change makes a new one); the window closes
    // last.
    QVector<WiringTables::WiredSignal> ordered;
    QVector<WiringTables::WiredSignal> later;
    WiringTables::WiredSignal exit;
    for (const WiringTables::WiredSignal &wired : both) {
        bool client = wired.sender == QLatin1String("client");
        for (const WiringTables::Receiver &receiver : wired.receivers)
            client = client || receiver.role == QLatin1String("client");
        if (wired.sender == kExitRole)
            exit = wired;
        else if (client)
            ordered.append(wired);
        else
            later.append(wired);
    }
    ordered += later;
    QVERIFY(!exit.sender.isEmpty());
    ordered.append(exit);

    for (const WiringTables::WiredSignal &wired : qAsConst(ordered)) {
        QObject *sender = objects.value(wired.sender);
        const QMetaMethod signal = findSignal(sender, wired.signal);
        QVERIFY2(signal.isValid(), qPrintable(wired.key()));
        QAction *action = nullptr;
        if (kGroupActions.contains(wired.sender)) {
            action = qobject_cast<QAction *>(resolve(window, kGroupActions.value(wired.sender)));
            QVERIFY2(action, qPrintable(kGroupActions.value(wired.sender)));
        }
        qDebug("WIRING-EMIT|%s", qPrintable(wired.key()));
        QVERIFY2(emitWithDefaults(sender, signal, action), qPrintable(wired.key()));
        hideModalWindows();
    }
    qDebug("WIRING-DONE");
}

QTEST_MAIN(WiringEmitter)
#include "wiringemitter.moc"
