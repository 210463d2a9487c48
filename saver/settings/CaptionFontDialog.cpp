/*
 * Edits a stored caption font by comparing what the user picks with what the dialog first showed.
 * ShowFont keeps the stored font and the font and colour actually shown. ApplyFontChoice copies
 * only the attributes that differ into a copy of the stored font, and Execute runs the dialog
 * modally and writes that result back on OK. The colour is kept apart from the font picker in
 * m_chosenColor and shown as a swatch on ColorButton.
 */
#include "saver/settings/CaptionFontDialog.h"

#include "common/Ansi1252.h"
#include "platform/graphics/WinColor.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

TCaptionFont ApplyFontChoice(const TCaptionFont& stored, const QFont& shownFont, const QColor& shownColor,
                             const QFont& chosenFont, const QColor& chosenColor)
{
    TCaptionFont result = stored;
    if (chosenFont.family() != shownFont.family()) {
        QByteArray name;
        // TextToAnsi fails for a name with no Windows-1252 spelling; the stored name then stays.
        if (TextToAnsi(chosenFont.family(), name))
            result.Name = name;
    }
    // pointSize is -1 for a font sized in pixels, so such a choice leaves the stored size.
    if (chosenFont.pointSize() > 0 && chosenFont.pointSize() != shownFont.pointSize())
        result.Size = chosenFont.pointSize();

    const auto styleBits = [](const QFont& font) {
        return std::uint8_t((font.bold() ? TCaptionFont::Bold : 0) | (font.italic() ? TCaptionFont::Italic : 0) |
                            (font.underline() ? TCaptionFont::Underline : 0) |
                            (font.strikeOut() ? TCaptionFont::StrikeOut : 0));
    };
    if (styleBits(chosenFont) != styleBits(shownFont))
        result.Style = std::uint8_t((stored.Style & ~TCaptionFont::AllStyleBits) | styleBits(chosenFont));

    // rgb ignores alpha, so only a different red, green or blue counts as a change.
    if (chosenColor.rgb() != shownColor.rgb())
        result.Color = QColorToColor(chosenColor);
    return result;
}

TCaptionFontDialog::TCaptionFontDialog(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Font"));
    FontPicker = new QFontDialog(this);
    FontPicker->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    FontPicker->setWindowFlags(Qt::Widget);  // a part of this dialog, not a window of its own
    FontPicker->setVisible(true);

    ColorButton = new QPushButton(QStringLiteral("Color..."), this);
    connect(ColorButton, &QPushButton::clicked, this, &TCaptionFontDialog::ColorButtonClick);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(ColorButton);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FontPicker);
    layout->addLayout(row);
}

void TCaptionFontDialog::ShowFont(const TCaptionFont& font)
{
    m_stored = font;
    FontPicker->setCurrentFont(font.ToQFont());
    m_shownFont = FontPicker->currentFont();  // the closest face this machine has
    m_shownColor = font.ToQColor();
    // Resets the chosen colour, so a colour picked in an earlier cancelled run is not carried into
    // this one.
    SetChosenColor(m_shownColor);
}

TCaptionFont TCaptionFontDialog::ChosenFont() const
{
    return ApplyFontChoice(m_stored, m_shownFont, m_shownColor, FontPicker->currentFont(), m_chosenColor);
}

bool TCaptionFontDialog::Execute(TCaptionFont& font)
{
    ShowFont(font);
    if (exec() != QDialog::Accepted)
        return false;
    font = ChosenFont();
    return true;
}

void TCaptionFontDialog::SetChosenColor(const QColor& color)
{
    m_chosenColor = color;
    ShowColorOnButton();
}

void TCaptionFontDialog::ColorButtonClick()
{
    const QColor color = QColorDialog::getColor(m_chosenColor, this, QStringLiteral("Color"));
    // getColor returns an invalid colour on cancel, which keeps the earlier choice.
    if (color.isValid())
        SetChosenColor(color);
}

void TCaptionFontDialog::ShowColorOnButton()
{
    QPixmap swatch(16, 16);
    swatch.fill(m_chosenColor);
    ColorButton->setIcon(swatch);
}
