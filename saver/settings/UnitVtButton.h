#pragma once
// LED-style page selector buttons. A TVtRadioButton draws its caption right-aligned beside
// a round light at its right edge; the selected button of a group (Focuse) shows a lit
// light and a bracket around its caption, a hovered unselected one shows its caption in
// ActiveColor. Pressing a button selects it and clears the other buttons of its group,
// which are the radio buttons of the same GroupIndex on the same parent.
//
// The buttons take no keyboard focus and fill no background: they draw over their parent.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

class TVtButton : public QWidget {
    Q_OBJECT
public:
    explicit TVtButton(QWidget* parent = nullptr);

    int Tag = 0;  // free number for the owner; the settings dialog stores a page index here

    const QString& Caption() const { return m_caption; }
    void SetCaption(const QString& caption);  // repaints when the text differs

    bool MouseInside() const { return m_mouseInside; }

    bool Focuse() const { return m_focuse; }
    // On a change: clears the group first, then stores and repaints.
    void SetFocuse(bool focuse);

    // The caption's font and colour. Setting them copies every attribute and repaints.
    const QFont& Font() const { return m_font; }
    void SetFont(const QFont& font);
    const QColor& FontColor() const { return m_fontColor; }
    void SetFontColor(const QColor& color);

    // Outline of the light; default black.
    const QColor& NormalColor() const { return m_normalColor; }
    void SetNormalColor(const QColor& color);
    // Lit light, selection bracket and hovered caption; default pure red.
    const QColor& ActiveColor() const { return m_activeColor; }
    void SetActiveColor(const QColor& color);

    // Clears the selection of the other buttons of the group; a plain button has none.
    virtual void ClearGroup() {}

signals:
    // A left press and release over the button, also when it was already selected.
    void OnClick();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_caption;
    bool m_mouseInside = false;
    bool m_focuse = false;
    bool m_pressed = false;
    QFont m_font;
    QColor m_fontColor = Qt::black;
    QColor m_normalColor = Qt::black;
    QColor m_activeColor = QColor(255, 0, 0);

    friend class TVtRadioButton;
};

class TVtRadioButton : public TVtButton {
    Q_OBJECT
public:
    // Fill of the unlit light: white, whatever was drawn before.
    static inline const QColor UnlitLedColor = Qt::white;

    explicit TVtRadioButton(QWidget* parent = nullptr);

    int GroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int index) { m_groupIndex = index; }  // no repaint

    int LedSize() const { return m_ledSize; }
    void SetLedSize(int size);  // diameter of the light in pixels

    // Clears every selected radio button of the same group on the same parent, this one
    // included, without running their own group walk. A button without parent has no group.
    void ClearGroup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_groupIndex = 0;
    int m_ledSize = 11;
};
