#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// Answers modal dialogs from the event loop: polls for the active modal widget and calls
// answer with it, which must accept, reject or close it. Lives as long as the test needs it.
class ModalAnswerer : public QObject
{
public:
    explicit ModalAnswerer(std::function<void(QWidget *)> answer)
        : m_answer(std::move(answer))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalAnswerer::poll);
        m_timer.start(kPollMs);
    }

    int answered() const { return m_answered; }

private:
    static constexpr int kPollMs = 10;

    void poll()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        ++m_answered;
        m_answer(modal);
    }

    std::function<void(QWidget *)> m_answer;
    QTimer m_timer;
    int m_answered = 0;
};

// What a message box showed when it was answered.
struct ShownMessageBox
{
    QString title;
    QString text;
    Qt::TextFormat textFormat = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QPointer<QWidget> parent;
};

// Captures and answers every message box that opens while it lives: records
// what the box shows, runs whileOpen once (when set) with the box still open,
// then clicks the button given, or rejects a box without that button.
class MessageBoxAnswerer : public QObject
{
public:
    explicit MessageBoxAnswerer(QMessageBox::StandardButton answer = QMessageBox::Ok)
        : m_answer(answer)
    {
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswerer::poll);
        m_timer.start(kPollMs);
    }

    const QList<ShownMessageBox> &shown() const { return m_shown; }
    int answered() const { return m_shown.size(); }
    // The box answered last; an empty record before the first.
    ShownMessageBox last() const { return m_shown.isEmpty() ? ShownMessageBox() : m_shown.last(); }

    std::function<void()> whileOpen;

private:
    static constexpr int kPollMs = 10;

    void poll()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        ShownMessageBox shown;
        shown.title = box->windowTitle();
        shown.text = box->text();
        shown.textFormat = box->textFormat();
        shown.icon = box->icon();
        shown.buttons = box->standardButtons();
        shown.parent = box->parentWidget();
        m_shown.append(shown);
        if (whileOpen) {
            const std::function<void()> once = std::move(whileOpen);
            whileOpen = nullptr;
            once();
        }
        if (QAbstractButton *button = box->button(m_answer))
            button->click();
        else
            box->reject();
    }

    QMessageBox::StandardButton m_answer;
    QList<ShownMessageBox> m_shown;
    QTimer m_timer;
};
