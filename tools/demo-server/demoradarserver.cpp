#include "demoradarserver.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtEndian>

#include <cmath>

namespace {

// Server text messages.
constexpr int kCommandServerState = 1;
constexpr int kCommandRadarProtocol = 2;
constexpr int kCommandRecording = 3;
constexpr int kServerStateWorking = 5;
constexpr int kResultDone = 0;
constexpr int kResultRefused = 1;
const char kRadarPort[] = "COM3";

// Parameter commands.
constexpr uchar kTypeSetInt = 0;
constexpr uchar kTypeSetFixed = 1;
constexpr uchar kTypeGetInt = 2;
constexpr uchar kTypeGetFixed = 3;
constexpr uchar kTypeSetGetInt = 4;
constexpr uchar kTypeSetGetFixed = 5;
constexpr uchar kActionGeneral = 0;
constexpr uchar kNumberInfo = 40;
constexpr qint32 kValueHardwareInfo = 8192;
constexpr qint32 kValueFirmwareInfo = 128;
constexpr uchar kNumberGetPosition = 42;
constexpr qint32 kValueGetPosition = 2;

// Reply keys (W[15:0] of a reply record).
constexpr ushort kKeyPositionOffsets = 128;
constexpr ushort kKeyPositionAngles = 144;
constexpr ushort kKeyPositionHeight = 160;
constexpr ushort kKeyParamHead = 11035;
constexpr ushort kKeyParamAddress = 11036;
constexpr ushort kKeyParamValue = 11037;
constexpr ushort kKeyHardwareText = 106;
constexpr ushort kKeyFirmwareText = 51;
constexpr int kTextWords = 4;
constexpr int kTextBytesPerWord = 6;

// Set-position records, told apart by W[63:56].
constexpr quint64 kPositionOffsetsRecord = 0x00;
constexpr quint64 kPositionAnglesRecord = 0x10;
constexpr quint64 kPositionRollRecord = 0x20;
constexpr double kCentimetresPerMetre = 100.0;

const char kHardwareText[] = "Vexor-17 demo radar";
const char kFirmwareText[] = "Demo firmware v1.4.2";

constexpr int kTimeHeaderSize = 12;
constexpr qint32 kFixedOne = 1000000;

quint64 bits(quint64 word, int hi, int lo)
{
    return (word >> lo) & ((quint64(1) << (hi - lo + 1)) - 1);
}

// Sign-and-magnitude length: the magnitude of `centimetres` at `lo`, its
// sign bit at `signBit`.
quint64 encodeSignedLength(int centimetres, int magnitudeBits, int lo, int signBit)
{
    const quint64 magnitude = quint64(std::abs(centimetres)) & ((quint64(1) << magnitudeBits) - 1);
    return (magnitude << lo) | (quint64(centimetres < 0 ? 1 : 0) << signBit);
}

int decodeSignedLength(quint64 word, int hi, int lo, int signBit)
{
    const int magnitude = int(bits(word, hi, lo));
    return bits(word, signBit, signBit) ? -magnitude : magnitude;
}

ushort paramKey(uchar action, uchar number)
{
    return ushort((action << 8) | number);
}

} // namespace

DemoRadarServer::DemoRadarServer(QObject *parent)
    : QObject(parent),
      m_server(new QWebSocketServer(QStringLiteral("Vexor-17 demo radar server"),
                                    QWebSocketServer::NonSecureMode, this)),
      m_frameTimer(new QTimer(this))
{
    struct Seed
    {
        uchar action;
        uchar number;
        qint32 value;
    };
    // The radar as it starts: transmitter on, imitator off, objects and raw
    // points issued, functioning normally, polygons 0 and 1 in use over the
    // right and the left lane from 30 to 45 m, two lanes found.
    static const Seed seeds[] = {
        { 146, 1, 1 },   { 151, 0, 0 },  { 0, 80, 2 },   { 0, 68, 0 },   { 150, 0, 1 },
        { 65, 36, 3 },   { 148, 4, 20 }, { 70, 0, 0x03 },
        { 71, 0, 30 * kFixedOne },       { 71, 2, 45 * kFixedOne },
        { 71, 129, -3500000 },           { 71, 131, 0 },
        { 71, 8, 30 * kFixedOne },       { 71, 10, 45 * kFixedOne },
        { 71, 137, 0 },                  { 71, 139, 3500000 },
        { 200, 246, 2 }, { 200, 254, 2 }, { 200, 255, 3 },
    };
    for (const Seed &seed : seeds)
        m_params.insert(paramKey(seed.action, seed.number), seed.value);

    applyMounting();
    m_uptime.start();
    m_frameTimer->setInterval(kFrameIntervalMs);
    connect(m_frameTimer, &QTimer::timeout, this, &DemoRadarServer::sendFrame);
    connect(m_server, &QWebSocketServer::newConnection, this, &DemoRadarServer::onNewConnection);
}

DemoRadarServer::~DemoRadarServer()
{
    const QList<QWebSocket *> sockets = m_peers.keys();
    m_peers.clear();
    for (QWebSocket *socket : sockets) {
        socket->disconnect(this);
        socket->abort();
        delete socket;
    }
    m_server->close();
}

bool DemoRadarServer::listen(quint16 port)
{
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    m_frameTimer->start();
    return true;
}

quint16 DemoRadarServer::port() const
{
    return m_server->serverPort();
}

QString DemoRadarServer::errorString() const
{
    return m_server->errorString();
}

int DemoRadarServer::clientCount() const
{
    return m_peers.size();
}

void DemoRadarServer::onNewConnection()
{
    while (QWebSocket *socket = m_server->nextPendingConnection()) {
        m_peers.insert(socket, Peer());
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { onTextMessage(socket, text); });
        connect(socket, &QWebSocket::binaryMessageReceived, this,
                [this, socket](const QByteArray &data) { onBinaryMessage(socket, data); });
        connect(socket, &QWebSocket::disconnected, this,
                [this, socket]() { onClientDisconnected(socket); });

        sendJson(socket, { { "command", kCommandServerState },
                           { "result", kResultDone },
                           { "server_state", kServerStateWorking },
                           { "ktn_server_url", kRadarPort },
                           { "port_name", kRadarPort } });
        sendJson(socket, { { "command", kCommandRadarProtocol },
                           { "result", kResultDone },
                           { "radar_protocol", m_idShift == 0 ? 0 : 1 } });
    }
}

void DemoRadarServer::onTextMessage(QWebSocket *socket, const QString &text)
{
    const QJsonObject request = QJsonDocument::fromJson(text.toUtf8()).object();
    if (!request.contains(QStringLiteral("command")))
        return;
    const int command = request.value(QStringLiteral("command")).toInt(-1);
    if (command == kCommandRadarProtocol) {
        const int protocol = request.value(QStringLiteral("radar_protocol")).toInt(-1);
        if (protocol == 0 || protocol == 1) {
            m_idShift = protocol == 0 ? 0 : DemoTraffic::kTypeWShift;
            sendJson(socket, { { "command", command },
                               { "result", kResultDone },
                               { "radar_protocol", protocol } });
        } else {
            sendJson(socket, { { "command", command },
                               { "result", kResultRefused },
                               { "comment", "Unknown radar protocol." },
                               { "radar_protocol", m_idShift == 0 ? 0 : 1 } });
        }
    } else if (command == kCommandRecording) {
        sendJson(socket, { { "command", command },
                           { "result", kResultDone },
                           { "recording", request.value(QStringLiteral("recording")).toBool() } });
    } else {
        sendJson(socket, { { "command", command },
                           { "result", kResultRefused },
                           { "comment", "Unsupported command." } });
    }
}

void DemoRadarServer::onBinaryMessage(QWebSocket *socket, const QByteArray &data)
{
    const auto peer = m_peers.find(socket);
    if (peer == m_peers.end())
        return;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    int offset = 0;
    while (offset + 3 <= data.size()) {
        const int length = bytes[offset + 2];
        if (length > 8 || offset + 3 + length > data.size())
            break;
        if (length == 8) {
            const ushort recordId = ushort((bytes[offset] << 8) | bytes[offset + 1]);
            const quint64 word = qFromBigEndian<quint64>(bytes + offset + 3);
            if (recordId == id(DemoTraffic::kParamCommandId))
                handleParamCommand(&peer.value(), word);
            else if (recordId == id(DemoTraffic::kPositionCommandId))
                handlePositionCommand(word);
        }
        offset += 3 + length;
    }
    // Every command message is done; the radar would refuse some, this one does not.
    const ushort ackId = id(DemoTraffic::kAckId);
    const char ack[DemoTraffic::kAckRecordSize] = { char(ackId >> 8), char(ackId & 0xFF), 0, 0 };
    peer->acks.append(ack, DemoTraffic::kAckRecordSize);
}

void DemoRadarServer::onClientDisconnected(QWebSocket *socket)
{
    m_peers.remove(socket);
    socket->deleteLater();
}

void DemoRadarServer::sendFrame()
{
    m_traffic.advance(kFrameIntervalMs / 1000.0);
    ++m_cycleNumber;

    QByteArray records;
    records += DemoTraffic::canRecord(id(DemoTraffic::kUptimeId),
                                      quint64(quint32(m_uptime.elapsed())) << 32);
    records += DemoTraffic::canRecord(id(DemoTraffic::kCycleNumberId),
                                      quint64(m_cycleNumber) << 32);
    m_traffic.appendRecords(&records, m_idShift);
    const QByteArray header = m_timeHeaderEnabled ? timeHeader() : QByteArray();

    for (auto peer = m_peers.begin(); peer != m_peers.end(); ++peer) {
        QByteArray frame = header + peer->acks + records;
        // One reply a frame, so that no reply key comes twice in a frame.
        if (!peer->replies.isEmpty())
            frame += peer->replies.takeFirst();
        peer->acks.clear();
        peer.key()->sendBinaryMessage(frame);
    }
}

void DemoRadarServer::sendJson(QWebSocket *socket, const QJsonObject &obj)
{
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(obj).toJson(QJsonDocument::Compact)));
}

void DemoRadarServer::handleParamCommand(Peer *peer, quint64 word)
{
    const qint32 value = qint32(quint32(bits(word, 63, 32)));
    const uchar action = uchar(bits(word, 31, 24));
    const uchar paramType = uchar(bits(word, 23, 16));
    const uchar number = uchar(bits(word, 15, 8));

    if (action == kActionGeneral && number == kNumberInfo && paramType == kTypeGetInt
        && (value == kValueHardwareInfo || value == kValueFirmwareInfo)) {
        peer->replies.append(value == kValueHardwareInfo
                                     ? textReply(kKeyHardwareText, kHardwareText)
                                     : textReply(kKeyFirmwareText, kFirmwareText));
        return;
    }
    if (action == kActionGeneral && number == kNumberGetPosition && paramType == kTypeSetInt
        && value == kValueGetPosition) {
        peer->replies.append(positionReply());
        return;
    }

    const ushort key = paramKey(action, number);
    switch (paramType) {
    case kTypeSetInt:
    case kTypeSetFixed:
        m_params.insert(key, value);
        break;
    case kTypeGetInt:
    case kTypeGetFixed:
        peer->replies.append(paramReply(paramType, action, number, m_params.value(key)));
        break;
    case kTypeSetGetInt:
    case kTypeSetGetFixed:
        m_params.insert(key, value);
        peer->replies.append(paramReply(paramType, action, number, value));
        break;
    default:
        break;
    }
}

void DemoRadarServer::handlePositionCommand(quint64 word)
{
    switch (bits(word, 63, 56)) {
    case kPositionOffsetsRecord:
        m_position.yOffset = decodeSignedLength(word, 48, 32, 55);
        m_position.xOffset = decodeSignedLength(word, 24, 8, 31);
        break;
    case kPositionAnglesRecord:
        m_position.altitude = int(bits(word, 55, 40));
        m_position.azimuth = int(bits(word, 39, 24));
        m_position.height = decodeSignedLength(word, 16, 0, 23);
        break;
    case kPositionRollRecord:
        m_position.roll = int(bits(word, 15, 0));
        break;
    default:
        return;
    }
    applyMounting();
}

void DemoRadarServer::applyMounting()
{
    m_traffic.setRadarMounting(m_position.xOffset / kCentimetresPerMetre,
                               m_position.yOffset / kCentimetresPerMetre,
                               m_position.height / kCentimetresPerMetre);
}

QByteArray DemoRadarServer::positionReply() const
{
    const ushort replyId = id(DemoTraffic::kReplyId);
    const quint64 offsets = encodeSignedLength(m_position.yOffset, 18, 44, 62)
            | encodeSignedLength(m_position.xOffset, 18, 24, 42) | kKeyPositionOffsets;
    const quint64 angles = (quint64(quint16(m_position.roll)) << 48)
            | (quint64(quint16(m_position.altitude)) << 32)
            | (quint64(quint16(m_position.azimuth)) << 16) | kKeyPositionAngles;
    const quint64 height = encodeSignedLength(m_position.height, 17, 16, 33) | kKeyPositionHeight;
    return DemoTraffic::canRecord(replyId, offsets) + DemoTraffic::canRecord(replyId, angles)
            + DemoTraffic::canRecord(replyId, height);
}

QByteArray DemoRadarServer::paramReply(uchar paramType, uchar action, uchar number,
                                       qint32 value) const
{
    const ushort replyId = id(DemoTraffic::kReplyId);
    // W[35:32] non-zero marks the reply as valid.
    const quint64 address = (quint64(number) << 56) | (quint64(paramType) << 48)
            | (quint64(action) << 40) | (quint64(1) << 32) | kKeyParamAddress;
    const quint64 valueWord = (quint64(quint32(value)) << 32) | kKeyParamValue;
    return DemoTraffic::canRecord(replyId, kKeyParamHead)
            + DemoTraffic::canRecord(replyId, address)
            + DemoTraffic::canRecord(replyId, valueWord);
}

QByteArray DemoRadarServer::textReply(ushort firstKey, const QByteArray &text) const
{
    const ushort replyId = id(DemoTraffic::kReplyId);
    const QByteArray padded = text.left(kTextWords * kTextBytesPerWord)
                                      .leftJustified(kTextWords * kTextBytesPerWord, '\0');
    QByteArray records;
    for (int i = 0; i < kTextWords; ++i) {
        quint64 word = ushort(firstKey + i);
        for (int j = 0; j < kTextBytesPerWord; ++j)
            word |= quint64(uchar(padded.at(i * kTextBytesPerWord + j))) << (16 + 8 * j);
        records += DemoTraffic::canRecord(replyId, word);
    }
    return records;
}

QByteArray DemoRadarServer::timeHeader() const
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDate date = now.date();
    const QTime time = now.time();
    QByteArray header(kTimeHeaderSize, '\0');
    header[0] = '#';
    header[1] = 'D';
    header[2] = 'T';
    header[3] = char(date.day());
    header[4] = char(date.month());
    qToLittleEndian(quint16(date.year()), header.data() + 5);
    header[7] = char(time.hour());
    header[8] = char(time.minute());
    header[9] = char(time.second());
    qToLittleEndian(quint16(time.msec()), header.data() + 10);
    return header;
}
