#pragma once
// The plain settings of a package by name, in file order, so that the dump and the build
// commands agree on names, types and ranges. The caption font, the transitions, the
// reserved values and the item lists are handled by the commands themselves.

#include "saver/package/PackageFields.h"

#include <variant>
#include <vector>

struct SettingsField {
    using Member = std::variant<bool TPackageFields::*, std::uint8_t TPackageFields::*, std::int32_t TPackageFields::*,
                                std::uint32_t TPackageFields::*, QByteArray TPackageFields::*>;
    const char* name;
    Member member;
};

// Where, between the plain fields, the dump places the values that need their own code.
enum class SettingsSection { CaptionFont, Transitions, ThemeAndReserved };

using SettingsEntry = std::variant<SettingsField, SettingsSection>;

// Every plain field and section in file order (except the signature, version and items).
const std::vector<SettingsEntry>& SettingsEntries();
