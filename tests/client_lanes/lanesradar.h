#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

class FakeRadarServer;

// A radar behind the stand-in server for the lane procedures' tests (type T
// ids). Every 20 ms, and at once after each command, it sends a frame with a
// new cycle number, so the client finds the radar working; a command is
// acknowledged in the frame that answers it, and a get is answered there
// from the parameter table (one reply a frame). Lane commands can be left
// unanswered or refused.
class LanesRadar : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(LanesRadar)

public:
    // One parameter command as the radar received it.
    struct Command
    {
        uchar action = 0;
        uchar type = 0;
        uchar number = 0;
        qint32 value = 0;
    };
    enum class Answer { Ack, Silent, Refuse };

    static constexpr uchar kActionLanesConfig = 200;
    static constexpr uchar kActionBoundsLow = 201;
    static constexpr uchar kActionBoundsHigh = 202;
    static constexpr uchar kNumberTotalCount = 246;
    static constexpr uchar kNumberLanesCommand = 247;
    static constexpr uchar kNumberFoundCount = 254;
    static constexpr uchar kNumberLanesState = 255;
    static constexpr uchar kRefuseCode = 7;

    explicit LanesRadar(FakeRadarServer *server, QObject *parent = nullptr);
    ~LanesRadar() override;

    // How lane commands (actions 200 to 202) are answered; others are acked.
    void setLanesAnswer(Answer answer) { m_answer = answer; }
    // Frames stop (the client soon finds the radar offline) or go on.
    void setSending(bool isSending);

    void setValue(uchar action, uchar number, qint32 value);
    // The mask or a bound of a mark, as the read-out asks for it.
    void setMask(int mark, quint32 mask);
    void setBound(int mark, int param, double metres);

    QList<Command> commands() const { return m_commands; }
    // Only the lane commands, in arrival order.
    QList<Command> laneCommands() const;
    void clearCommands() { m_commands.clear(); }

private:
    static ushort key(uchar action, uchar number) { return ushort((action << 8) | number); }

    void onBinary(const QByteArray &data);
    void sendFrame(const QByteArray &extra = QByteArray());

    FakeRadarServer *m_server;
    QTimer m_frameTimer;
    QHash<ushort, qint32> m_values;
    QList<Command> m_commands;
    QList<QByteArray> m_replies;
    Answer m_answer = Answer::Ack;
    quint32 m_cycle = 0;
};
