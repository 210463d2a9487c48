#pragma once
// The caption font choice: a font dialog with a colour choice beside it, editing a stored
// caption font. Attributes the user leaves as shown keep their stored values, so a face
// name this machine lacks, a system colour, the character set and style bits the dialog
// cannot show all survive an unchanged choice.

#include "saver/package/CaptionFont.h"

#include <QColor>
#include <QDialog>
#include <QFont>

class QFontDialog;
class QPushButton;

// The stored font after a choice. `shownFont` and `shownColor` are what the dialog showed
// for `stored`; every attribute of `chosenFont`/`chosenColor` that differs from them
// replaces the stored one. A face name with no Windows-1252 spelling keeps the stored name.
TCaptionFont ApplyFontChoice(const TCaptionFont& stored, const QFont& shownFont, const QColor& shownColor,
                             const QFont& chosenFont, const QColor& chosenColor);

class TCaptionFontDialog : public QDialog {
    Q_OBJECT
public:
    explicit TCaptionFontDialog(QWidget* parent = nullptr);

    // Shows the font (modal); on OK stores the choice in `font` and returns true.
    bool Execute(TCaptionFont& font);

    // Shows `font` as the current choice, for a later ChosenFont().
    void ShowFont(const TCaptionFont& font);
    TCaptionFont ChosenFont() const;

    QFontDialog* FontPicker = nullptr;    // face, size and style
    QPushButton* ColorButton = nullptr;   // opens the colour choice
    void SetChosenColor(const QColor& color);
    QColor ChosenColor() const { return m_chosenColor; }

private:
    void ColorButtonClick();
    void ShowColorOnButton();

    TCaptionFont m_stored;
    QFont m_shownFont;
    QColor m_shownColor;
    QColor m_chosenColor;
};
