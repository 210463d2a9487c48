#pragma once
// The font of item captions as a package stores it.

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <cstdint>

struct TCaptionFont {
    // Style bits as stored.
    enum StyleBit : std::uint8_t { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    static constexpr std::uint8_t AllStyleBits = Bold | Italic | Underline | StrikeOut;

    QByteArray Name = "Sans Serif";   // face name, Windows-1252 bytes
    std::int32_t Color = 0x80000008;   // stored colour; the default is the window text colour
    std::uint8_t Charset = 1;          // character set number; 1 lets the system choose
    std::int32_t Size = 10;            // size in points
    std::uint8_t Style = 0;            // StyleBit flags

    QFont ToQFont() const;
    QColor ToQColor() const;

    friend bool operator==(const TCaptionFont&, const TCaptionFont&) = default;
};
