#pragma once
// Answers the message boxes a window under test asks, from the event loop the box runs:
// each box seen is recorded (title, text, icon) and answered with the next answer given.

#include <QMessageBox>
#include <QAbstractButton>
#include <QApplication>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <vector>

namespace setuptest {

struct AskedBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

class MessageBoxAnswer : public QObject {
public:
    explicit MessageBoxAnswer(std::vector<QMessageBox::StandardButton> answers) : m_answers(std::move(answers))
    {
        m_timer.setInterval(5);
        connect(&m_timer, &QTimer::timeout, this, &MessageBoxAnswer::Poll);
        m_timer.start();
    }

    const std::vector<AskedBox>& Asked() const { return m_asked; }

private:
    void Poll()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (!box || !box->isVisible() || m_answered.contains(box))
                continue;
            m_answered << box;
            m_asked.push_back({box->windowTitle(), box->text(), box->icon()});
            const QMessageBox::StandardButton answer =
                m_asked.size() <= m_answers.size() ? m_answers[m_asked.size() - 1] : QMessageBox::No;
            if (QAbstractButton* button = box->button(answer))
                button->click();
            else
                box->reject();
        }
    }

    std::vector<QMessageBox::StandardButton> m_answers;
    std::vector<AskedBox> m_asked;
    QList<QPointer<QMessageBox>> m_answered;
    QTimer m_timer;
};

}  // namespace setuptest
