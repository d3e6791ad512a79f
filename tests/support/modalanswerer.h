#pragma once

#include <QApplication>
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
