/*
 * Opens one WebSocket to the server and turns its state changes, pongs and text answers into the
 * client's signals. connectToServer creates and wires the socket, and onSocketStateChanged then
 * runs the ping timer while connected and, with a positive timeout, arms the reconnect timer after
 * an unconnected state. doPingServer and onServerPongReceived share a one-byte ping sequence, so
 * an unanswered ping closes the socket. A server-state answer whose URL is the player marker
 * switches player mode. disconnectFromServer clears the caches and timers and detaches the socket,
 * and must come before another connectToServer.
 */
#include "ivexor17client.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketProtocol>

// The connection to the radar server: the socket and its reconnection, the
// ping that watches the server, the server's JSON answers and player mode.

namespace {

const QString kMalformedMessageText =
        QStringLiteral("Wrong response message received from Vexor-17 server.");
// A server-state answer whose ktn_server_url equals this marker turns player mode on; any other
// URL turns it off.
const QString kPlayerModeUrl = QStringLiteral("FILE");

} // namespace

bool IVexor17Client::connectToServer(const QUrl &url, int reconnectTimeoutMs, int *error)
{
    // A second call is refused while a socket exists; only disconnectFromServer clears m_socket.
    if (m_socket) {
        if (error)
            *error = ErrorAlreadyConnected;
        return false;
    }
    // QWebSocket fails on any other scheme without a state change, so the
    // client would neither report nor retry.
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("ws") && scheme != QLatin1String("wss"))) {
        if (error)
            *error = ErrorInvalidUrl;
        return false;
    }

    m_serverUrl = url;
    m_reconnectTimeoutMs = reconnectTimeoutMs;
    m_pingSequence = 0;
    m_lastPongSequence = 0;
    m_isConnected = false;

    // The client is the socket's parent, so the socket lives no longer than the client.
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::Version13, this);
    m_socket->setMaxAllowedIncomingMessageSize(quint64(kMaxIncomingMessageSize));
    m_socket->setMaxAllowedIncomingFrameSize(quint64(kMaxIncomingMessageSize));
    connect(m_socket, SIGNAL(stateChanged(QAbstractSocket::SocketState)), this,
            SLOT(onSocketStateChanged(QAbstractSocket::SocketState)));
    connect(m_socket, SIGNAL(pong(quint64, QByteArray)), this,
            SLOT(onServerPongReceived(qulonglong, QByteArray)));
    connect(m_socket, SIGNAL(textMessageReceived(QString)), this,
            SLOT(onServerTextReceived(QString)));
    connect(m_socket, SIGNAL(binaryMessageReceived(QByteArray)), this,
            SLOT(onServerDataReceived(QByteArray)));
    // open returns at once; the outcome arrives later through onSocketStateChanged, so true only
    // means the attempt started.
    m_socket->open(m_serverUrl);
    return true;
}

void IVexor17Client::disconnectFromServer()
{
    // doMarkRadarOffline clears the caches only if the radar was online; the clears below also
    // cover a radar that was already offline.
    doMarkRadarOffline();
    m_roadObjectCache.clear();
    m_rawRoadObjectCache.clear();
    m_rawRoadObjectCount = 0;
    m_polygonStatsCache.clear();
    clearRadarCommandQueue();
    m_reconnectTimeoutMs = 0;

    m_pingTimer->stop();
    m_offlineTimer->stop();
    m_sendTimer->stop();
    m_timeoutTimer->stop();
    m_mandatoryTimer->stop();
    m_reconnectTimer->stop();

    if (m_socket) {
        // Nothing of the old socket may reach the client any more: no late
        // state change, message or pong.
        QWebSocket *socket = m_socket;
        m_socket = nullptr;
        socket->disconnect(this);
        // deleteLater, since this may be reached from a receiver of a signal the socket is still
        // emitting.
        socket->deleteLater();
    }
    m_isConnected = false;
}

void IVexor17Client::forceServerToChangeProtocol(int protocol)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("radar_protocol"), protocol);
    sendServerCommand(RadarProtocolCommand, obj);
}

void IVexor17Client::switchServerDataRecording(bool isRecording)
{
    QJsonObject obj;
    obj.insert(QStringLiteral("recording"), isRecording);
    sendServerCommand(DataRecordingCommand, obj);
}

void IVexor17Client::sendDataToRadar(const QByteArray &data)
{
    // Data sent while not connected is dropped, not queued.
    if (m_isConnected && m_socket)
        m_socket->sendBinaryMessage(data);
}

void IVexor17Client::sendJsonToServer(const QJsonObject &obj)
{
    if (m_isConnected && m_socket)
        m_socket->sendTextMessage(
                QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)));
}

void IVexor17Client::sendServerCommand(int command, QJsonObject obj)
{
    // The command key is set last, so any "command" already in obj is replaced by the given
    // number.
    obj.remove(QStringLiteral("command"));
    obj.insert(QStringLiteral("command"), command);
    sendJsonToServer(obj);
}

void IVexor17Client::onSocketStateChanged(QAbstractSocket::SocketState state)
{
    const bool wasConnected = m_isConnected;
    // Only ConnectedState counts; connecting and closing states clear the flag, which stops sends
    // and pings.
    m_isConnected = state == QAbstractSocket::ConnectedState;

    switch (state) {
    case QAbstractSocket::ConnectingState: emit connecting(); break;
    case QAbstractSocket::ConnectedState:
        // Every connection starts its ping count afresh, so a ping left
        // unanswered on a lost connection does not close this one.
        m_pingSequence = 0;
        m_lastPongSequence = 0;
        emit connected();
        // Each new connection starts outside player mode, and the signal is emitted even if the
        // mode did not change.
        changePlayerMode(false);
        emit playerModeChanged(false);
        break;
    case QAbstractSocket::UnconnectedState:
        // wasConnected tells a dropped connection (disconnected) from a failed attempt
        // (notconnected).
        if (wasConnected)
            emit disconnected();
        else
            emit notconnected();
        // Both a failed attempt and a dropped connection are retried after m_reconnectTimeoutMs,
        // but only when it is positive.
        if (m_reconnectTimeoutMs > 0 && m_socket)
            m_reconnectTimer->start(m_reconnectTimeoutMs);
        break;
    default: break;
    }

    if (m_isConnected)
        m_pingTimer->start();
    else
        m_pingTimer->stop();
}

void IVexor17Client::onServerPongReceived(qulonglong elapsedTime, const QByteArray &payload)
{
    // Only one-byte payloads, as doPingServer sends, are accepted.
    if (!m_isConnected || !m_socket || payload.size() != 1)
        return;
    // Any echoed byte is stored, but latency is emitted only for the latest ping.
    m_lastPongSequence = static_cast<uchar>(payload.at(0));
    if (m_lastPongSequence == m_pingSequence)
        emit pingLatency(elapsedTime);
}

void IVexor17Client::onServerTextReceived(const QString &text)
{
    // Text that is not a JSON object yields an empty object, which fails the key check.
    const QJsonObject obj = QJsonDocument::fromJson(text.toUtf8()).object();
    const QString commandKeyName = QStringLiteral("command");
    const QString resultKeyName = QStringLiteral("result");
    if (!obj.contains(commandKeyName) || !obj.contains(resultKeyName)) {
        emit serverCommandResult(-1, false, ErrorMalformedMessage, kMalformedMessageText);
        return;
    }

    const int command = obj.value(commandKeyName).toInt(-1);
    // A result that is not an integer counts as 0, so as success.
    const int code = obj.value(resultKeyName).toInt(0);
    const QString comment = obj.value(QStringLiteral("comment")).toString();
    emit serverCommandResult(command, code == 0, code, comment);

    switch (command) {
    case RadarProtocolCommand:
        emit usedProtocolChanged(obj.value(QStringLiteral("radar_protocol")).toInt(-1));
        break;
    case DataRecordingCommand:
        emit dataRecordingChanged(obj.value(QStringLiteral("recording")).toBool(false));
        break;
    case ServerStateCommand: {
        const QString url = obj.value(QStringLiteral("ktn_server_url")).toString();
        const QString port = obj.value(QStringLiteral("port_name")).toString();
        emit serverStateChanged(obj.value(QStringLiteral("server_state")).toInt(-1), url, port);
        const bool playerMode = url == kPlayerModeUrl;
        // playerModeChanged is emitted only when the mode actually flips.
        if (changePlayerMode(playerMode))
            emit playerModeChanged(playerMode);
        break;
    }
    default: break;
    }
}

bool IVexor17Client::changePlayerMode(bool enabled)
{
    if (enabled == m_playerMode)
        return false;
    m_playerMode = enabled;
    if (enabled) {
        // A server playing back a file answers no get: queued again, they
        // would only fail, every time the queue runs empty.
        m_mandatoryGets.clear();
        m_mandatoryTimer->stop();
    } else if (isWorking(m_radarState)) {
        doQueueMandatoryRadarGetCommands(true);
    }
    return true;
}

void IVexor17Client::doPingServer()
{
    if (!m_isConnected || !m_socket)
        return;
    // Trace: tick 1 sends ping 1 and its pong sets the last pong to 1; tick 2 sends 2 and no pong
    // comes; tick 3 sees 2 != 1 and closes.
    if (m_pingSequence != m_lastPongSequence) {
        // The previous ping went unanswered: the server is lost.
        m_lastPongSequence = m_pingSequence;
        doCloseSocket();
        return;
    }
    ++m_pingSequence;
    m_socket->ping(QByteArray(1, static_cast<char>(m_pingSequence)));
}

void IVexor17Client::doOpenSocket()
{
    // Opens only a fully closed socket, so a tick during a connect attempt does nothing.
    if (m_socket && m_socket->state() == QAbstractSocket::UnconnectedState)
        m_socket->open(m_serverUrl);
}

void IVexor17Client::doCloseSocket()
{
    // The close passes through the normal state changes, so disconnected is still emitted and a
    // reconnect may start.
    if (m_socket)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
}
