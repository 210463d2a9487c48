#pragma once
// The values of a settings file after its signature and version, in file order: the one
// list that the reader, the writer and sspack's dump and build all walk, so a value can
// never be known to one of them and forgotten by another. Item records are not in it.

#include "saver/package/PackageFields.h"

#include <QByteArray>
#include <cstdint>
#include <span>
#include <variant>

enum class SettingsValueType {
    Bool,         // a word: 0 is false, anything else true (written back as 1)
    Byte,         // a word whose low byte is the value
    Int,          // a signed 32-bit word
    Color,        // a signed 32-bit word holding a colour; sspack also takes the unsigned
                  // spelling, since system colours have the top bit set
    StyleBits,    // a word of TCaptionFont style bits: only AllStyleBits are kept, and the
                  // bits read are added to those the font already has
    String,       // a length and at most 255 bytes of Windows-1252 text
    Transitions,  // TransitionCount (0 to 256), then that many words of Transitions
};

// Where sspack's JSON puts a value: under its own key, inside the "CaptionFont" object, or
// at its place in the "Reserved" list (in file order).
enum class SettingsJsonPlace { TopLevel, CaptionFont, Reserved };

// Gives the value a field stands for inside a package.
template <typename T>
using SettingsAccess = T& (*)(TPackageFields&);

struct SettingsField {
    const char* name;             // in error messages ("CaptionFont.Size", "Reserved.AfterShowLogo[2]")
    SettingsValueType type;
    std::uint32_t sinceVersion;   // the first file version that holds the value
    std::variant<SettingsAccess<bool>, SettingsAccess<std::uint8_t>, SettingsAccess<std::int32_t>,
                 SettingsAccess<QByteArray>>
        access;                   // bool, uint8 (Byte, StyleBits), int32 (Int, Color, Transitions: the count), string
    SettingsJsonPlace jsonPlace;
    const char* jsonKey;          // the key in its JSON object; unused for Reserved

    // The value in `fields`; T must match the type (a mismatch is a programming error).
    template <typename T>
    T& Value(TPackageFields& fields) const
    {
        return std::get<SettingsAccess<T>>(access)(fields);
    }
    template <typename T>
    const T& Value(const TPackageFields& fields) const
    {
        // The accessors only locate the value; reading through them changes nothing.
        return std::get<SettingsAccess<T>>(access)(const_cast<TPackageFields&>(fields));
    }
};

// Every value after the version word, in file order (the item lists follow them).
std::span<const SettingsField> SettingsFields();
