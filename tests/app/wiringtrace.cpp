/*
 * Runs the emitter test program under Qt Test's signal dumper and turns its standard output into
 * maps kept on the WiringTrace object. These maps give the role for each object address, the slots
 * each announced emission called directly, and the connection lists Qt printed for a sender.
 * record starts the process, checks start, time and exit status, hands the output to parse, and
 * fails if parse collected errors or never saw the done marker. parse reads the lines once, with
 * WIRING- marker lines switching its state. listed answers from the parsed lists, so it only has
 * data after record.
 */
#include "wiringtrace.h"

#include <QList>
#include <QProcess>

namespace {

// Limit for the whole emitter run; past it the process is killed and record fails.
constexpr int kEmitterTimeoutMs = 120000;
// Failure reports quote only this many trailing lines of each output stream.
constexpr int kReportedLines = 40;

// Every line of the emitter's test function starts with its message type and
// the function's name; what follows is the message.
const QByteArray kFunction = QByteArrayLiteral("WiringEmitter::emitEveryWiredSignal() ");
// Only lines starting with one of these prefixes are read, and the prefix is cut off before
// parsing.
const QList<QByteArray> kLinePrefixes{ QByteArrayLiteral("INFO   : ") + kFunction,
                                       QByteArrayLiteral("QDEBUG : ") + kFunction,
                                       QByteArrayLiteral("QWARN  : ") + kFunction };

const QString kSignalLine = QStringLiteral("Signal: ");
const QString kSlotLine = QStringLiteral("Slot: ");
// The same separator that WiredSignal::key uses, so keys built here match the tables' keys.
const QString kKeySeparator = QStringLiteral(" | ");

// The object and what follows it in a dumper line: "Class(name address) rest".
struct DumpedObject
{
    QString className;
    QString address;
    QString rest;
};

// Example "Widget(form 0x10) clicked()": open is 6, inner is "form 0x10", address "0x10", rest
// "clicked()". Without a space in the parentheses the whole inner text is the address; without "("
// or a later ") " every field stays empty.
DumpedObject dumpedObject(const QString &text)
{
    DumpedObject object;
    const int open = text.indexOf(QLatin1Char('('));
    const int close = text.indexOf(QStringLiteral(") "), open);
    if (open < 0 || close < 0)
        return object;
    object.className = text.left(open);
    const QString inner = text.mid(open + 1, close - open - 1);
    object.address = inner.mid(inner.lastIndexOf(QLatin1Char(' ')) + 1);
    object.rest = text.mid(close + 2);
    return object;
}

// "clicked(bool)" cut at "(" gives "clicked"; text without the end marker comes back whole.
QString nameBefore(const QString &text, const QString &end)
{
    const int at = text.indexOf(end);
    return at < 0 ? text : text.left(at);
}

// A trailing newline leaves an empty last element, which counts toward the limit.
QString lastLines(const QByteArray &text)
{
    QStringList lines = QString::fromLocal8Bit(text).split(QLatin1Char('\n'));
    if (lines.size() > kReportedLines)
        lines = lines.mid(lines.size() - kReportedLines);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

bool WiringTrace::record(const QString &emitterPath)
{
    QProcess emitter;
    emitter.setProgram(emitterPath);
    // Qt Test's signal dumper; no limit on the number of messages.
    emitter.setArguments({ QStringLiteral("-vs"), QStringLiteral("-maxwarnings"),
                           QStringLiteral("0"), QStringLiteral("emitEveryWiredSignal") });
    emitter.start();
    if (!emitter.waitForStarted()) {
        m_error = QStringLiteral("the emitter did not start: ") + emitter.errorString();
        return false;
    }
    // After a kill, the second wait lets the process end before the QProcess goes out of scope.
    if (!emitter.waitForFinished(kEmitterTimeoutMs)) {
        emitter.kill();
        emitter.waitForFinished();
        m_error = QStringLiteral("the emitter did not finish in time");
        return false;
    }
    // Read before the exit check so a failure report can quote it.
    const QByteArray output = emitter.readAllStandardOutput();
    if (emitter.exitStatus() != QProcess::NormalExit || emitter.exitCode() != 0) {
        m_error = QStringLiteral("the emitter failed (exit code %1):\n%2\n%3")
                          .arg(emitter.exitCode())
                          .arg(lastLines(output), lastLines(emitter.readAllStandardError()));
        return false;
    }
    // parse only appends to m_error, so an error set here means the report was malformed.
    parse(output);
    if (m_error.isEmpty() && !m_done)
        m_error = QStringLiteral("the emitter's report ends early:\n") + lastLines(output);
    return m_error.isEmpty();
}

QStringList WiringTrace::listed(const QString &sender, const QString &signalName) const
{
    // Empty when that sender and signal never appeared in a printed list.
    return m_listed.value(sender + kKeySeparator + signalName);
}

void WiringTrace::parse(const QByteArray &output)
{
    QString pendingKey; // announced, its emission not seen yet
    QString currentKey; // the emission whose lines are being read
    // Indent of the emission's Signal line; a later line at this depth or less closes the
    // emission.
    int blockIndent = -1;
    int directIndent = -1;
    QString listSender;
    QString listSignal;

    const QList<QByteArray> lines = output.split('\n');
    for (const QByteArray &line : lines) {
        QString text;
        for (const QByteArray &prefix : kLinePrefixes) {
            if (line.startsWith(prefix))
                text = QString::fromLocal8Bit(line.mid(prefix.size()));
        }
        if (text.isEmpty())
            continue; // another function's line, or a value that ran over lines

        // Any marker closes the current emission, so later dumper lines are not counted as its
        // slots.
        if (text.startsWith(QLatin1String("WIRING-"))) {
            currentKey.clear();
            // "TAG|payload"; a role's payload is "address|class|name|role".
            const int bar = text.indexOf(QLatin1Char('|'));
            const QString tag = bar < 0 ? text : text.left(bar);
            const QString payload = bar < 0 ? QString() : text.mid(bar + 1);
            const QStringList fields = payload.split(QLatin1Char('|'));
            // A role line without exactly four fields falls to the last branch and is reported,
            // like any unknown tag.
            if (tag == QLatin1String("WIRING-ROLE") && fields.size() == 4) {
                m_roleOfAddress.insert(fields.at(0), fields.at(3));
                m_listNames.insert(fields.at(3),
                                   fields.at(1) + QStringLiteral("::") + fields.at(2));
            } else if (tag == QLatin1String("WIRING-LIST-BEGIN")) {
                listSender = payload;
            } else if (tag == QLatin1String("WIRING-LIST-END")) {
                listSender.clear();
                listSignal.clear();
            } else if (tag == QLatin1String("WIRING-EMIT")) {
                // A new announcement while one is still waiting means the earlier one never showed
                // its signal.
                if (!pendingKey.isEmpty())
                    m_error += QStringLiteral("no emission seen for ") + pendingKey
                            + QLatin1Char('\n');
                pendingKey = payload;
            } else if (tag == QLatin1String("WIRING-DONE")) {
                m_done = true;
            } else {
                m_error += text + QLatin1Char('\n');
            }
            continue;
        }

        // Inside a list block every line is consumed here and never read as dumper output.
        if (!listSender.isEmpty()) {
            // Qt's connection list: "signal: name(types)", then "--> Class::name slot(types)"
            // for each connection in order; the incoming ones follow "SIGNALS IN".
            const QString trimmed = text.trimmed();
            if (trimmed.startsWith(QLatin1String("signal: "))) {
                // "signal: destroyed(QObject*)" becomes "destroyed".
                listSignal = nameBefore(trimmed.mid(8), QStringLiteral("("));
            } else if (trimmed == QLatin1String("SIGNALS IN")) {
                // Clearing the signal makes the incoming "-->" lines that follow be ignored.
                listSignal.clear();
            } else if (trimmed.startsWith(QLatin1String("--> ")) && !listSignal.isEmpty()) {
                const QString connection = trimmed.mid(4);
                const int blank = connection.lastIndexOf(QLatin1Char(' '));
                // "--> MainWindow::w onOpen(bool)" is stored as "MainWindow::w onOpen"; the split
                // is at the last space.
                m_listed[listSender + kKeySeparator + listSignal].append(
                        connection.left(blank) + QLatin1Char(' ')
                        + nameBefore(connection.mid(blank + 1), QStringLiteral("(")));
            }
            continue;
        }

        // The dumper nests lines by leading spaces, so depth decides what belongs to which
        // emission.
        int indent = 0;
        while (indent < text.size() && text.at(indent) == QLatin1Char(' '))
            ++indent;
        const QString entry = text.mid(indent);
        const bool isSignal = entry.startsWith(kSignalLine);
        const bool isSlot = entry.startsWith(kSlotLine);
        if (!isSignal && !isSlot)
            continue;

        if (!pendingKey.isEmpty()) {
            // The first signal after the announcement is the announced one.
            const int separator = pendingKey.indexOf(kKeySeparator);
            const QString sender = pendingKey.left(separator);
            const QString signalName = nameBefore(pendingKey.mid(separator + kKeySeparator.size()),
                                                  QStringLiteral("("));
            const DumpedObject object = dumpedObject(entry.mid(kSignalLine.size()));
            // The announced key names a role, so the dumped address is mapped back to its role and
            // compared with the announced sender. On any mismatch the announcement is dropped and
            // this line is not recorded.
            if (!isSignal || m_roleOfAddress.value(object.address) != sender
                || nameBefore(object.rest, QStringLiteral(" (")) != signalName) {
                m_error += QStringLiteral("%1 was not the signal emitted after %2\n")
                                   .arg(entry, pendingKey);
                pendingKey.clear();
                continue;
            }
            currentKey = pendingKey;
            pendingKey.clear();
            // An empty entry marks the emission as seen even if no slot runs.
            m_calls.insert(currentKey, QStringList());
            blockIndent = indent;
            directIndent = -1;
            continue;
        }
        if (currentKey.isEmpty())
            continue;
        if (indent <= blockIndent) {
            currentKey.clear();
            continue;
        }
        // The first line inside the emission is one level deeper, a slot or a
        // signal of a slot that the dumper does not show; slots of that level
        // are the emission's own, deeper lines belong to what they did.
        if (directIndent < 0)
            directIndent = indent;
        // Only slots at the first inner depth are recorded; deeper ones were called by those
        // slots.
        if (isSlot && indent == directIndent) {
            const DumpedObject object = dumpedObject(entry.mid(kSlotLine.size()));
            // Unregistered receivers still show, e.g. "?QTimer(0x20) start".
            const QString role = m_roleOfAddress.value(
                    object.address,
                    QStringLiteral("?%1(%2)").arg(object.className, object.address));
            m_calls[currentKey].append(role + QLatin1Char(' ')
                                       + nameBefore(object.rest, QStringLiteral("(")));
        }
    }
    // An announcement left waiting at the end of the output never had its emission.
    if (!pendingKey.isEmpty())
        m_error += QStringLiteral("no emission seen for ") + pendingKey + QLatin1Char('\n');
}
