#pragma once

#include "radarframes.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

class FakeRadarServer;

// The radar behind the stand-in server, for tests that drive the real client: it answers every
// parameter command with an acknowledgement in a frame whose cycle number advances (so the
// radar keeps working), the firmware request with its text and the gets (and set-and-gets) it
// knows with their value. A test can make the commands of one parameter fail with a code,
// acknowledge a parameter's set-and-get without its value reply, keep the values that sets
// write, and silence whole actions. Records that are no parameter commands (the set-position records) are only
// recorded.
class RadarResponder : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(RadarResponder)

public:
    explicit RadarResponder(FakeRadarServer *server, QObject *parent = nullptr);
    ~RadarResponder() override;

    // Four frames of advancing cycle numbers: the client's radar state becomes working.
    void startWorking();
    // One frame: the records and a new cycle number.
    void sendFrame(const QByteArray &records);

    // The value that gets of the parameter are answered with.
    void setAnswer(quint8 action, quint8 number, qint32 value);
    // Every command to the parameter is acknowledged with this code (0 is done, 255 busy,
    // anything else a failed attempt); no value reply follows a code other than 0.
    void setAckCode(quint8 action, quint8 number, quint8 code);
    // Set-and-get commands (types 4 and 5) to the parameter are acknowledged without their
    // value reply; gets are still answered.
    void withholdSetReplies(quint8 action, quint8 number);

    bool hasReceived(quint8 type, quint8 action, quint8 number) const;
    // The index in `commands` of the first such command, -1 when none came.
    int indexOf(quint8 type, quint8 action, quint8 number, int from = 0) const;
    // How many such commands came from index `from` on.
    int countOf(quint8 type, quint8 action, quint8 number, int from = 0) const;

    QString firmware = QStringLiteral("TKV v1.17.0");
    // Commands of these actions stay unacknowledged.
    QSet<quint8> silentActions;
    // On, a set (types 0, 1, 4, 5) makes its value the parameter's answer, as a radar keeps it.
    bool keepsSetValues = false;
    // Every parameter command received, in order.
    QList<RadarFrames::ParamCommand> commands;
    // Every binary message received, parameter command or not.
    QList<QByteArray> messages;

private:
    static int key(quint8 action, quint8 number) { return action * 256 + number; }
    void answer(const QByteArray &message);

    FakeRadarServer *m_server;
    quint32 m_cycle = 0;
    QMap<int, qint32> m_answers;
    QMap<int, quint8> m_ackCodes;
    QSet<int> m_withheld;
};
