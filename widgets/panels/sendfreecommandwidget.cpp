/*
 * Runs the tool window for a hand-made parameter command. Each button checks the spin boxes,
 * records the parameter type, action and parameter number, derives their key with
 * freeCommandNumber and emits freeCommand. Command states and returned values are listed only
 * while the window is visible and only when their key equals the last key sent. A radar that stops
 * being ready closes the window.
 */
#include "sendfreecommandwidget.h"
#include "ui_sendfreecommandwidget.h"

#include "ivexor17client.h"

#include <QListWidgetItem>
#include <QMessageBox>
#include <QShowEvent>
#include <QSpinBox>

#include <limits>

namespace {

// This format gives lines such as "STATE:\tQUEUED" or "VALUE:\t42".
const QString kLineFormat = QStringLiteral("%1:\t%2");
// The placeholder is replaced after tr(), so the translated text keeps it wherever it is placed.
const QString kErrorPlaceholder = QStringLiteral("%error");

} // namespace

SendFreeCommandWidget::SendFreeCommandWidget(QWidget *parent)
    : StandaloneWidget(parent),
      m_ui(new Ui::SendFreeCommandWidget)
{
    m_ui->setupUi(this);
    if (parent)
        m_ui->sendFreeCommandWidgetLayout->setContentsMargins(0, 0, 0, 0);

    // The item data, IntItem or FixedItem, is what paramTypeFor reads back.
    m_ui->paramTypeCombo->addItem(tr("Int"), IntItem);
    m_ui->paramTypeCombo->addItem(tr("Fixed"), FixedItem);
    m_ui->paramTypeCombo->setCurrentIndex(0);
    // The full int range lets the spin box hold any 32-bit value the signal carries.
    m_ui->paramValueSpin->setRange(std::numeric_limits<int>::min(),
                                   std::numeric_limits<int>::max());
    m_ui->paramValueSpin->setValue(0);
}

SendFreeCommandWidget::~SendFreeCommandWidget()
{
    delete m_ui;
}

QStringList SendFreeCommandWidget::resultLines() const
{
    QStringList lines;
    for (int row = 0; row < m_ui->resultsList->count(); ++row)
        lines.append(m_ui->resultsList->item(row)->text());
    return lines;
}

void SendFreeCommandWidget::showRadarState(int state)
{
    if (isVisible() && !IVexor17Client::isReady(state))
        close();
}

void SendFreeCommandWidget::showCommandState(int command, int state, int error)
{
    if (!isVisible() || command != m_sentCommandKey)
        return;
    QString text;
    switch (state) {
    case IVexor17Client::CommandQueued: text = tr("QUEUED"); break;
    case IVexor17Client::CommandInProgress:
        // A command in progress reads SENT only with ErrorNone. Any other error code is shown in
        // place of the placeholder.
        text = error == IVexor17Client::ErrorNone ? tr("SENT") : tr("ERROR (%error)");
        break;
    case IVexor17Client::CommandDone: text = tr("RECEIVED"); break;
    case IVexor17Client::CommandFailed: text = tr("FAILED (%error)"); break;
    default: break;
    }
    // Only texts holding the placeholder change. For example, a failure with error 5 becomes
    // "FAILED (5)".
    text.replace(kErrorPlaceholder, QString::number(error));
    appendResultLine(kLineFormat.arg(tr("STATE"), text));
}

void SendFreeCommandWidget::showFreeCommandValue(uchar paramType, uchar action, uchar paramNumber,
                                                 int value)
{
    if (!isVisible())
        return;
    // The match is made on the derived key, the same one showCommandState compares.
    if (IVexor17Client::freeCommandNumber(paramType, action, paramNumber) == m_sentCommandKey)
        appendResultLine(kLineFormat.arg(tr("VALUE"), QString::number(value)));
}

void SendFreeCommandWidget::on_getValueButton_clicked()
{
    sendFreeCommand(paramTypeFor(GetInt));
}

void SendFreeCommandWidget::on_setValueButton_clicked()
{
    sendFreeCommand(paramTypeFor(SetInt));
}

void SendFreeCommandWidget::on_setAndGetValueButton_clicked()
{
    sendFreeCommand(paramTypeFor(SetGetInt));
}

void SendFreeCommandWidget::showEvent(QShowEvent *event)
{
    StandaloneWidget::showEvent(event);
    // A window restored from the task bar keeps the results of its command.
    if (!event->spontaneous())
        m_ui->resultsList->clear();
}

uchar SendFreeCommandWidget::paramTypeFor(uchar intType) const
{
    const bool fixed = m_ui->paramTypeCombo->currentData().toInt() == FixedItem;
    // For example, GetInt (2) with the Fixed item selected gives 3, which is GetFixed.
    return static_cast<uchar>(fixed ? intType + 1 : intType);
}

bool SendFreeCommandWidget::checkInput()
{
    struct Field
    {
        QSpinBox *spin;
        QString name;
    };
    const Field fields[] = { { m_ui->actionSpin, m_ui->actionLabel->text() },
                             { m_ui->paramNumberSpin, m_ui->paramNumberLabel->text() },
                             { m_ui->paramValueSpin, m_ui->paramValueLabel->text() } };
    for (const Field &field : fields) {
        // Text still being typed (a lone minus sign, for example) is not a
        // value; interpreting it would quietly bring back the previous value
        // and send that instead.
        if (field.spin->hasAcceptableInput()) {
            // This commits the typed text to value() before sendFreeCommand reads it.
            field.spin->interpretText();
            continue;
        }
        QMessageBox box(QMessageBox::Warning, tr("Error"),
                        tr("\"%1\" takes a whole number from %2 to %3; the command was not sent.")
                                .arg(field.name)
                                .arg(field.spin->minimum())
                                .arg(field.spin->maximum()),
                        QMessageBox::Ok, this);
        // Plain text keeps the label name and numbers from being read as rich text.
        box.setTextFormat(Qt::PlainText);
        box.exec();
        field.spin->setFocus();
        return false;
    }
    return true;
}

void SendFreeCommandWidget::sendFreeCommand(uchar paramType)
{
    if (!checkInput())
        return;
    // The list is cleared before the new key is stored, so it holds only lines of the new command.
    m_ui->resultsList->clear();
    m_sentParamType = paramType;
    m_sentAction = static_cast<uchar>(m_ui->actionSpin->value());
    m_sentParamNumber = static_cast<uchar>(m_ui->paramNumberSpin->value());
    m_sentCommandKey =
            IVexor17Client::freeCommandNumber(m_sentParamType, m_sentAction, m_sentParamNumber);
    emit freeCommand(m_sentParamType, m_sentAction, m_sentParamNumber,
                     m_ui->paramValueSpin->value());
}

void SendFreeCommandWidget::appendResultLine(QString line)
{
    QListWidget *list = m_ui->resultsList;
    // A radar that keeps answering busy adds a line about every 100 ms.
    while (list->count() >= kMaxResultLines)
        delete list->takeItem(0);
    list->addItem(line);
    // Selecting and scrolling to the newest row keeps the latest state in view.
    list->setCurrentRow(list->count() - 1);
    list->scrollToBottom();
}
