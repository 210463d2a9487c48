#pragma once
// A label that reports a left click: the settings dialog's logo and its web and mail links.

#include <QLabel>
#include <QMouseEvent>

class TClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            emit Clicked();
        QLabel::mouseReleaseEvent(event);
    }
};
