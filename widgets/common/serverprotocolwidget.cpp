/*
 * Hides the protocol label on each connection change, and shows a short protocol tag once the
 * server reports one of the two known values.
 */
#include "serverprotocolwidget.h"

namespace {

constexpr int kProtocolTypeT = 0;
constexpr int kProtocolTypeW = 1;

} // namespace

ServerProtocolWidget::ServerProtocolWidget(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    hide();
}

ServerProtocolWidget::~ServerProtocolWidget() = default;

void ServerProtocolWidget::showConnecting()
{
    hide();
}

void ServerProtocolWidget::showConnected()
{
    hide();
}

void ServerProtocolWidget::showNotConnected()
{
    hide();
}

void ServerProtocolWidget::showDisconnected()
{
    hide();
}

void ServerProtocolWidget::showServerProtocol(int protocol)
{
    switch (protocol) {
    case kProtocolTypeT: setText(tr("[SerT]")); break;
    case kProtocolTypeW: setText(tr("[SerW]")); break;
    // An unknown value returns before show(), so the label stays as it was: hidden, or with its
    // last tag.
    default: return;
    }
    show();
}
