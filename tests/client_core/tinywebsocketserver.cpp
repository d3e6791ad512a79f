/*
 * Serves one WebSocket client at a time on a loopback port picked by the system, so a client can
 * be tested against it. A new connection replaces the current one; incoming bytes are buffered,
 * the upgrade request is answered once, and after that complete frames are parsed one by one,
 * recording pings (answered with a pong while m_answerPings is set) and close codes, while other
 * opcodes are consumed and dropped. Sending uses single unmasked frames: short text or pong frames
 * through sendFrame, or just the header and first bytes of a large binary frame through
 * sendFrameStart.
 */
#include "tinywebsocketserver.h"

#include <QCryptographicHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

namespace {

constexpr quint8 kOpcodeText = 0x1;
constexpr quint8 kOpcodeClose = 0x8;
constexpr quint8 kOpcodePing = 0x9;
constexpr quint8 kOpcodePong = 0xA;
constexpr quint8 kFinalFrame = 0x80;
constexpr quint8 kOpcodeMask = 0x0F;
constexpr quint8 kMaskedBit = 0x80;
constexpr quint8 kLengthMask = 0x7F;
constexpr quint8 kLength16 = 126;
constexpr quint8 kLength64 = 127;
constexpr int kMaskKeySize = 4;

const QByteArray kHandshakeEnd = QByteArrayLiteral("\r\n\r\n");
const QByteArray kKeyHeader = QByteArrayLiteral("sec-websocket-key:");
const QByteArray kAcceptGuid = QByteArrayLiteral("258EAFA5-E914-47DA-95CA-C5AB0DC85B11");

} // namespace

TinyWebSocketServer::TinyWebSocketServer(QObject *parent)
    : QObject(parent),
      m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &TinyWebSocketServer::onNewConnection);
}

TinyWebSocketServer::~TinyWebSocketServer() = default;

bool TinyWebSocketServer::listen()
{
    // Port 0 lets the system choose a free port; url() reads it back after a successful listen.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

QUrl TinyWebSocketServer::url() const
{
    // Built from serverPort(), so it names the real port only once listen() has succeeded.
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(m_server->serverPort()));
}

void TinyWebSocketServer::sendPong(const QByteArray &payload)
{
    sendFrame(kOpcodePong, payload);
}

void TinyWebSocketServer::sendText(const QByteArray &utf8)
{
    sendFrame(kOpcodeText, utf8);
}

// Writes a final binary frame header that always uses the 8-byte big-endian length form, e.g.
// length 300 gives 0x82, 127, then 00 00 00 00 00 00 01 2C, followed by firstBytes; nothing more
// is written here, so the client holds an incomplete frame until length payload bytes in total
// have reached the socket.
void TinyWebSocketServer::sendFrameStart(quint64 length, const QByteArray &firstBytes)
{
    if (!m_client || !m_handshakeDone)
        return;
    constexpr quint8 kOpcodeBinary = 0x2;
    constexpr char kEightByteLength = 127;
    QByteArray head;
    head.append(static_cast<char>(kFinalFrame | kOpcodeBinary));
    head.append(kEightByteLength);
    for (int shift = 56; shift >= 0; shift -= 8)
        head.append(static_cast<char>((length >> shift) & 0xFF));
    m_client->write(head + firstBytes);
}

// m_client is cleared and the socket's connections to this object are removed before abort, so the
// disconnected lambda cannot run for it; deleteLater defers freeing the socket to the event loop.
void TinyWebSocketServer::dropClient()
{
    if (!m_client)
        return;
    QTcpSocket *client = m_client;
    m_client = nullptr;
    client->disconnect(this);
    client->abort();
    client->deleteLater();
}

void TinyWebSocketServer::onNewConnection()
{
    // Each pending socket replaces the previous one, so when several arrive together only the last
    // is kept; buffer and handshake state are reset so the new client must complete its own
    // handshake.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        dropClient();
        m_client = socket;
        m_buffer.clear();
        m_handshakeDone = false;
        connect(socket, &QTcpSocket::readyRead, this, &TinyWebSocketServer::onReadyRead);
        // The check skips sockets that have already been replaced; those were detached by
        // dropClient anyway.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_client == socket) {
                m_client = nullptr;
                socket->deleteLater();
            }
        });
    }
}

void TinyWebSocketServer::onReadyRead()
{
    if (!m_client)
        return;
    m_buffer.append(m_client->readAll());
    // No frames are parsed until the whole request header has arrived; bytes following the header
    // stay buffered and are parsed in this same call.
    if (!m_handshakeDone && !handleHandshake())
        return;
    // Parses as many complete frames as the buffer holds; m_client is checked each round because a
    // slot connected to the emitted signals may drop the client.
    while (m_client && handleFrame()) { }
}

bool TinyWebSocketServer::handleHandshake()
{
    // Returns false, leaving the buffer untouched, until the blank line ending the request header
    // has arrived.
    const int end = m_buffer.indexOf(kHandshakeEnd);
    if (end < 0)
        return false;
    const QByteArray request = m_buffer.left(end);
    m_buffer.remove(0, end + kHandshakeEnd.size());

    QByteArray key;
    // The header name is matched case-insensitively; the value is the rest of the line, trimmed of
    // spaces and the trailing '\r'.
    for (const QByteArray &line : request.split('\n')) {
        if (line.trimmed().toLower().startsWith(kKeyHeader))
            key = line.mid(kKeyHeader.size()).trimmed();
    }
    // Sec-WebSocket-Accept is the base64 SHA-1 of the client's key joined with the fixed GUID the
    // WebSocket handshake prescribes.
    const QByteArray accept =
            QCryptographicHash::hash(key + kAcceptGuid, QCryptographicHash::Sha1).toBase64();
    m_client->write(QByteArrayLiteral("HTTP/1.1 101 Switching Protocols\r\n"
                                      "Upgrade: websocket\r\n"
                                      "Connection: Upgrade\r\n"
                                      "Sec-WebSocket-Accept: ")
                    + accept + QByteArrayLiteral("\r\n\r\n"));
    // Counted and signalled only after the response has been written, so a test reacting to
    // clientConnected can send frames at once.
    m_handshakeDone = true;
    ++m_connectionCount;
    emit clientConnected();
    return true;
}

bool TinyWebSocketServer::handleFrame()
{
    constexpr int kBaseHeaderSize = 2;
    // Returns false, consuming nothing, while less than a whole frame is buffered; e.g. a masked
    // 5-byte text frame needs 2 header bytes, 4 mask bytes and 5 payload bytes, 11 in all.
    if (m_buffer.size() < kBaseHeaderSize)
        return false;
    const quint8 opcode = static_cast<quint8>(m_buffer.at(0)) & kOpcodeMask;
    const quint8 lengthByte = static_cast<quint8>(m_buffer.at(1));
    const bool masked = (lengthByte & kMaskedBit) != 0;
    quint64 length = lengthByte & kLengthMask;
    int offset = kBaseHeaderSize;
    int extraLengthBytes = 0;
    // A 7-bit length of 126 means a 16-bit length follows, 127 a 64-bit one; smaller values are
    // the length itself.
    if (length == kLength16)
        extraLengthBytes = 2;
    else if (length == kLength64)
        extraLengthBytes = 8;
    if (m_buffer.size() < offset + extraLengthBytes)
        return false;
    if (extraLengthBytes > 0) {
        length = 0;
        // Extended lengths are big-endian, e.g. bytes 01 2C give 300.
        for (int i = 0; i < extraLengthBytes; ++i)
            length = (length << 8) | static_cast<quint8>(m_buffer.at(offset + i));
        offset += extraLengthBytes;
    }
    const int maskSize = masked ? kMaskKeySize : 0;
    if (static_cast<quint64>(m_buffer.size()) < offset + maskSize + length)
        return false;
    const QByteArray mask = m_buffer.mid(offset, maskSize);
    offset += maskSize;
    QByteArray payload = m_buffer.mid(offset, static_cast<int>(length));
    if (masked) {
        // Client frames are masked: each payload byte is XORed with mask byte i mod 4.
        for (int i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<char>(payload.at(i) ^ mask.at(i % kMaskKeySize));
    }
    // Only a complete frame is removed, so the next loop round starts at the following frame's
    // header.
    m_buffer.remove(0, offset + static_cast<int>(length));

    if (opcode == kOpcodePing) {
        // Each ping is recorded and signalled, and answered with a pong of the same payload only
        // while m_answerPings is set.
        m_pings.append(payload);
        emit pingReceived(payload);
        if (m_answerPings)
            sendFrame(kOpcodePong, payload);
    } else if (opcode == kOpcodeClose) {
        constexpr int kCodeSize = 2;
        // The close code is the first two body bytes, big-endian; a body shorter than two bytes,
        // such as an empty close frame, is recorded as -1.
        const int code = payload.size() >= kCodeSize
                ? (static_cast<quint8>(payload.at(0)) << 8) | static_cast<quint8>(payload.at(1))
                : -1;
        m_closeCodes.append(code);
        emit closeReceived(code);
    }
    // Text, binary, pong and any other opcodes are consumed without being recorded.
    return true;
}

void TinyWebSocketServer::sendFrame(quint8 opcode, const QByteArray &payload)
{
    // Nothing is sent before the handshake or without a client.
    if (!m_client || !m_handshakeDone)
        return;
    // Only short frames: one length byte suffices.
    constexpr int kMaxShortPayload = 125;
    Q_ASSERT(payload.size() <= kMaxShortPayload);
    QByteArray frame;
    frame.append(static_cast<char>(kFinalFrame | opcode));
    // The mask bit stays clear, since frames from a server are sent unmasked.
    frame.append(static_cast<char>(payload.size() & kLengthMask));
    frame.append(payload);
    m_client->write(frame);
}
