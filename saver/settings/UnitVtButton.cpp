/*
 * Implements LED page selectors. TVtButton keeps hover, selection and press state, repaints on
 * each change, selects itself on a left press and emits OnClick when the left button is released
 * inside it. TVtRadioButton makes selection exclusive by clearing selected siblings of its group,
 * and paints the bracket, light and caption by exact pixel rules.
 */
#include "saver/settings/UnitVtButton.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

TVtButton::TVtButton(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void TVtButton::SetCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TVtButton::SetFocuse(bool focuse)
{
    if (focuse == m_focuse)
        return;
    // ClearGroup also clears this button when it is a selected radio button, so the new state is
    // stored only afterwards.
    ClearGroup();
    m_focuse = focuse;
    update();
}

void TVtButton::SetFont(const QFont& font)
{
    m_font = font;
    update();
}

void TVtButton::SetFontColor(const QColor& color)
{
    m_fontColor = color;
    update();
}

void TVtButton::SetNormalColor(const QColor& color)
{
    if (color == m_normalColor)
        return;
    m_normalColor = color;
    update();
}

void TVtButton::SetActiveColor(const QColor& color)
{
    if (color == m_activeColor)
        return;
    m_activeColor = color;
    update();
}

void TVtButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Selection happens on the press, before any release decides on a click.
    if (!m_focuse) {
        ClearGroup();
        m_focuse = true;
        update();
    }
    m_pressed = true;
}

void TVtButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // A release outside the button gives no click, though the press already selected it.
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit OnClick();
}

void TVtButton::enterEvent(QEnterEvent* event)
{
    if (!m_mouseInside) {
        m_mouseInside = true;
        update();
    }
    QWidget::enterEvent(event);
}

void TVtButton::leaveEvent(QEvent* event)
{
    if (m_mouseInside) {
        m_mouseInside = false;
        update();
    }
    QWidget::leaveEvent(event);
}

TVtRadioButton::TVtRadioButton(QWidget* parent) : TVtButton(parent) {}

void TVtRadioButton::SetLedSize(int size)
{
    if (size == m_ledSize)
        return;
    m_ledSize = size;
    update();
}

void TVtRadioButton::ClearGroup()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // children() holds non-widget objects too; the cast skips them. Flags are set directly, so no
    // sibling walks the group again.
    for (QObject* child : parent->children()) {
        auto* button = qobject_cast<TVtRadioButton*>(child);
        if (button && button->m_groupIndex == m_groupIndex && button->m_focuse) {
            button->m_focuse = false;
            button->update();
        }
    }
}

void TVtRadioButton::paintEvent(QPaintEvent*)
{
    // Pixel rules: a line covers both end points, and a shape given by a box whose right
    // and bottom edges are exclusive covers the box's pixels exactly.
    const int w = width();
    const int h = height();
    const int led = m_ledSize;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);

    // The bracket opens towards the light; each stroke stops one pixel before its end.
    if (m_focuse) {
        // With width 100 and an 11-pixel light, x = 100 - 5 - 2 = 93, one pixel left of the
        // light's centre at 94.
        const int x = w - led / 2 - 2;
        painter.setPen(m_activeColor);
        if (x >= 1)
            painter.drawLine(QPoint(x, 0), QPoint(1, 0));
        if (h >= 2)
            painter.drawLine(QPoint(0, 0), QPoint(0, h - 2));
        if (x >= 1)
            painter.drawLine(QPoint(0, h - 1), QPoint(x - 1, h - 1));
    }

    const int ledX = w - led;
    const int ledY = (h - led) / 2;
    if (led > 0) {
        painter.setPen(m_normalColor);
        painter.setBrush(UnlitLedColor);
        // With the one-pixel pen the outline spans led pixels: 89 to 99 for an 11-pixel light at x
        // 89.
        painter.drawEllipse(QRect(ledX, ledY, led - 1, led - 1));
        if (m_focuse && led > 4) {
            painter.setPen(m_activeColor);
            painter.setBrush(m_activeColor);
            // Inset by two, the lit core leaves a one-pixel white ring inside the outline: 91 to
            // 97 for an 11-pixel light at 89.
            painter.drawEllipse(QRect(ledX + 2, ledY + 2, led - 5, led - 5));
        }
        painter.setBrush(Qt::NoBrush);
    }

    const QFontMetrics metrics(m_font);
    const int textHeight = metrics.height();
    const int top = (h - textHeight) / 2;
    // Right edge w - led - 11 leaves ten pixels before the light: 78 for width 100 and light 11,
    // the light starting at 89.
    const QRect textBox(QPoint(0, top), QPoint(w - led - 10 - 1, top + textHeight - 1));
    painter.setFont(m_font);
    painter.setPen(!m_focuse && m_mouseInside ? m_activeColor : m_fontColor);
    // The clip keeps a long caption out of the gap and the light.
    painter.setClipRect(textBox);
    painter.drawText(textBox, Qt::AlignRight | Qt::AlignTop, m_caption);
}
