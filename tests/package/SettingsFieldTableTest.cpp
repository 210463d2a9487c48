// The table of settings values that the reader, the writer and sspack walk: each entry
// reaches a value of its own of the right type, and every value survives a write and a
// read on its own, so an entry pointing at the wrong value or missing from one side shows.
#include "saver/package/SettingsFieldTable.h"
#include "saver/package/SettingsFormat.h"

#include <gtest/gtest.h>
#include <set>

namespace {

// True when the entry's accessor gives the C++ type its value type stands for.
bool AccessorFitsType(const SettingsField& field)
{
    switch (field.type) {
    case SettingsValueType::Bool: return std::holds_alternative<SettingsAccess<bool>>(field.access);
    case SettingsValueType::Byte:
    case SettingsValueType::StyleBits: return std::holds_alternative<SettingsAccess<std::uint8_t>>(field.access);
    case SettingsValueType::Int:
    case SettingsValueType::Color:
    case SettingsValueType::Transitions: return std::holds_alternative<SettingsAccess<std::int32_t>>(field.access);
    case SettingsValueType::String: return std::holds_alternative<SettingsAccess<QByteArray>>(field.access);
    }
    return false;
}

// Where in the package the entry's value lives.
const void* Address(const SettingsField& field, TPackageFields& f)
{
    return std::visit([&](auto access) -> const void* { return &access(f); }, field.access);
}

// Gives the entry's value something other than its default, different for every entry.
void SetDistinctValue(const SettingsField& field, int index, TPackageFields& f)
{
    switch (field.type) {
    case SettingsValueType::Bool: field.Value<bool>(f) = !field.Value<bool>(f); break;
    case SettingsValueType::Byte: field.Value<std::uint8_t>(f) = std::uint8_t(100 + index); break;
    case SettingsValueType::StyleBits: field.Value<std::uint8_t>(f) = TCaptionFont::Italic | TCaptionFont::StrikeOut; break;
    case SettingsValueType::Int:
    case SettingsValueType::Color: field.Value<std::int32_t>(f) = -1000 - index; break;
    case SettingsValueType::String: field.Value<QByteArray>(f) = "value " + QByteArray::number(index); break;
    case SettingsValueType::Transitions:
        field.Value<std::int32_t>(f) = 3;
        f.Transitions[0] = 7;
        f.Transitions[1] = 0x1FF;
        f.Transitions[2] = -2;
        break;
    }
}

TEST(SettingsFieldTable, EveryEntryReachesAValueOfItsOwnOfTheRightType)
{
    TPackageFields f;
    std::set<const void*> addresses;
    std::set<std::string> names;
    std::set<std::pair<SettingsJsonPlace, std::string>> jsonKeys;
    int reserved = 0;
    for (const SettingsField& field : SettingsFields()) {
        SCOPED_TRACE(field.name);
        EXPECT_TRUE(AccessorFitsType(field));
        EXPECT_TRUE(addresses.insert(Address(field, f)).second) << "two entries reach the same value";
        EXPECT_TRUE(names.insert(field.name).second);
        if (field.jsonPlace == SettingsJsonPlace::Reserved)
            ++reserved;
        else
            EXPECT_TRUE(jsonKeys.insert({field.jsonPlace, field.jsonKey}).second);
        EXPECT_LE(field.sinceVersion, kSettingsVersion);
    }
    EXPECT_EQ(reserved, 14);  // the values a manifest lists under "Reserved"
}

TEST(SettingsFieldTable, EveryValueSurvivesAWriteAndARead)
{
    const auto fields = SettingsFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const SettingsField& field = fields[i];
        SCOPED_TRACE(field.name);
        TPackageFields written;
        SetDistinctValue(field, int(i), written);
        ASSERT_FALSE(written == TPackageFields());

        TPackageFields read;
        ASSERT_EQ(ParseSettings(SerializeSettings(written), read).Result, SettingsParseResult::Loaded);
        EXPECT_TRUE(read == written);
    }
}

}  // namespace
