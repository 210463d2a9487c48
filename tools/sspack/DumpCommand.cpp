#include "tools/sspack/DumpCommand.h"

#include "common/Ansi1252.h"
#include "tools/sspack/JsonWriter.h"
#include "tools/sspack/SettingsFields.h"

namespace {

void WriteField(JsonWriter& json, const TPackageFields& f, const SettingsField& field)
{
    json.Key(field.name);
    std::visit(
        [&](auto member) {
            using Value = std::remove_cvref_t<decltype(f.*member)>;
            if constexpr (std::is_same_v<Value, bool>)
                json.Bool(f.*member);
            else if constexpr (std::is_same_v<Value, QByteArray>)
                json.String(AnsiToText(f.*member));
            else
                json.Number(qint64(f.*member));
        },
        field.member);
}

void WriteFont(JsonWriter& json, const TCaptionFont& font)
{
    json.Key("CaptionFont");
    json.BeginObject();
    json.Key("Name");
    json.String(AnsiToText(font.Name));
    json.Key("Color");
    json.Number(font.Color);
    json.Key("Charset");
    json.Number(font.Charset);
    json.Key("Size");
    json.Number(font.Size);
    json.Key("Style");
    json.Number(font.Style);
    json.EndObject();
}

void WriteTransitions(JsonWriter& json, const TPackageFields& f)
{
    json.Key("TransitionCount");
    json.Number(f.TransitionCount);
    json.Key("Transitions");
    json.BeginArray();
    for (int i = 0; i < std::clamp(f.TransitionCount, 0, kMaxTransitions); ++i)
        json.Number(f.Transitions[std::size_t(i)]);
    json.EndArray();
}

void WriteThemeAndReserved(JsonWriter& json, const TPackageFields& f)
{
    json.Key("ThemeName");
    json.String(AnsiToText(f.ThemeName));
    const TReservedFields& r = f.Reserved;
    json.Key("Reserved");
    json.BeginArray();
    json.Number(r.AfterBackgroundColor);
    json.Number(r.AfterBackgroundPictureLayout);
    for (const QByteArray& text : r.AfterLogoPicture)
        json.String(AnsiToText(text));
    json.Number(r.BeforeShowOptionPage);
    for (std::uint8_t value : r.AfterShowLogo)
        json.Number(value);
    json.Number(r.BeforeLogoPictureSize);
    json.Number(r.BeforeThemeName);
    json.EndArray();
}

void WriteItems(JsonWriter& json, const char* name, const TItemList& list)
{
    json.Key(name);
    json.BeginArray(JsonWriter::ArrayLayout::OnePerLine);
    for (const TItemRecord& item : list.Records()) {
        json.BeginObject();
        json.Key("Kind");
        json.Number(item.Kind);
        json.Key("Caption");
        json.String(AnsiToText(item.Caption));
        json.Key("FileName");
        json.String(AnsiToText(item.FileName));
        json.Key("FileType");
        json.String(AnsiToText(item.FileType));
        json.Key("Offset");
        json.Number(item.Offset);
        json.Key("Size");
        json.Number(item.Size);
        json.Key("Width");
        json.Number(item.Width);
        json.Key("Height");
        json.Number(item.Height);
        json.Key("Reserved");
        json.Number(item.Reserved);
        json.EndObject();
    }
    json.EndArray();
}

}  // namespace

QByteArray DumpPackage(const TPackageFields& f)
{
    JsonWriter json;
    json.BeginObject();
    json.Key("Signature");
    json.Number(f.Signature);
    json.Key("Version");
    json.Number(f.Version);
    for (const SettingsEntry& entry : SettingsEntries()) {
        if (const auto* field = std::get_if<SettingsField>(&entry)) {
            WriteField(json, f, *field);
            continue;
        }
        switch (std::get<SettingsSection>(entry)) {
        case SettingsSection::CaptionFont: WriteFont(json, f.CaptionFont); break;
        case SettingsSection::Transitions: WriteTransitions(json, f); break;
        case SettingsSection::ThemeAndReserved: WriteThemeAndReserved(json, f); break;
        }
    }
    WriteItems(json, "MediaItems", f.MediaItems);
    WriteItems(json, "MusicItems", f.MusicItems);
    json.EndObject();
    return json.Text();
}
