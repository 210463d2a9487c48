/*
 * Turns a package's fields into JSON text through JsonWriter. DumpPackage writes the signature and
 * version, then WriteSettings walks the settings table in its own order, and then WriteItems
 * writes both item lists. The caption font's run of fields is wrapped in one object, and reserved
 * fields are held back for a list at the end. WriteValue picks the writer call from each field's
 * type, so the table alone decides the key names and their order.
 */
#include "tools/sspack/DumpCommand.h"

#include "common/Ansi1252.h"
#include "saver/package/SettingsFieldTable.h"
#include "tools/sspack/JsonWriter.h"

#include <vector>

namespace {

// A Transitions-typed field stands for the count: the count becomes that key's value, and the list
// follows under its own "Transitions" key.
void WriteValue(JsonWriter& json, const SettingsField& field, const TPackageFields& f)
{
    switch (field.type) {
    case SettingsValueType::Bool: json.Bool(field.Value<bool>(f)); break;
    case SettingsValueType::Byte:
    case SettingsValueType::StyleBits: json.Number(field.Value<std::uint8_t>(f)); break;
    case SettingsValueType::Int:
    case SettingsValueType::Color: json.Number(field.Value<std::int32_t>(f)); break;
    case SettingsValueType::String: json.String(AnsiToText(field.Value<QByteArray>(f))); break;
    case SettingsValueType::Transitions:
        json.Number(f.TransitionCount);
        json.Key("Transitions");
        json.BeginArray();
        // The bound is the count clamped to 0..kMaxTransitions. A negative count writes an empty
        // list and a larger one writes only kMaxTransitions entries, while the count itself is
        // written unclamped.
        for (int i = 0; i < std::clamp(f.TransitionCount, 0, kMaxTransitions); ++i)
            json.Number(f.Transitions[std::size_t(i)]);
        json.EndArray();
        break;
    }
}

// The settings in file order; the caption font's values as one object where they stand,
// the reserved values as one list after the others.
void WriteSettings(JsonWriter& json, const TPackageFields& f)
{
    std::vector<const SettingsField*> reserved;
    bool inFont = false;
    for (const SettingsField& field : SettingsFields()) {
        const bool fontField = field.jsonPlace == SettingsJsonPlace::CaptionFont;
        // A font run closes at the first non-font field after it. Because inFont is set before the
        // reserved test, a reserved field also ends the run.
        if (inFont && !fontField)
            json.EndObject();
        if (fontField && !inFont) {
            json.Key("CaptionFont");
            json.BeginObject();
        }
        inFont = fontField;
        // Reserved fields keep table order here, which is the order ManifestReader uses to match
        // list positions back to fields.
        if (field.jsonPlace == SettingsJsonPlace::Reserved) {
            reserved.push_back(&field);
            continue;
        }
        json.Key(field.jsonKey);
        WriteValue(json, field, f);
    }
    if (inFont)
        json.EndObject();
    json.Key("Reserved");
    json.BeginArray();
    for (const SettingsField* field : reserved)
        WriteValue(json, *field, f);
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
    WriteSettings(json, f);
    WriteItems(json, "MediaItems", f.MediaItems);
    WriteItems(json, "MusicItems", f.MusicItems);
    json.EndObject();
    return json.Text();
}
