/*
 * Reads a JSON manifest into a BuildPlan: a fresh TPackageFields, the package name, and the list
 * of files to store. ManifestReader::Read walks the settings table, reads top-level values, and
 * then handles the caption font, transitions, reserved list, picture sources and both item lists
 * in that order. Any bad value throws ManifestError from Fail, which unwinds out of Read.
 * ReadManifest catches it and returns it as an error string, so a plan is returned only when every
 * check passed. Store records pointers into the plan's fields, which the archive writer fills in
 * later.
 */
#include "tools/sspack/ManifestReader.h"

#include "common/Ansi1252.h"
#include "common/UnitGlobe.h"
#include "saver/package/SettingsFieldTable.h"
#include "tools/sspack/MediaProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace {

struct ManifestError {
    QString message;
};

// Every check ends here: the message names the place, such as "MediaItems[2].Caption", and the
// throw discards the half-read plan.
[[noreturn]] void Fail(const QString& where, const QString& fault)
{
    throw ManifestError{QStringLiteral("%1: %2").arg(where, fault)};
}

// A non-number yields NaN and is rejected with fractions. In range means between minimum and
// maximum, so 300 for a byte fails with "300 is outside 0 to 255".
qint64 Integer(const QJsonValue& value, const QString& where, qint64 minimum, qint64 maximum)
{
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || std::floor(number) != number)
        Fail(where, QStringLiteral("must be a whole number"));
    if (number < double(minimum) || number > double(maximum))
        Fail(where, QStringLiteral("%1 is outside %2 to %3").arg(qint64(number)).arg(minimum).arg(maximum));
    return qint64(number);
}

// Converts to Windows-1252 bytes and then limits the length in bytes, not characters, to
// kMaxStringLength.
QByteArray AnsiString(const QJsonValue& value, const QString& where)
{
    if (!value.isString())
        Fail(where, QStringLiteral("must be a string"));
    QByteArray bytes;
    if (!TextToAnsi(value.toString(), bytes))
        Fail(where, QStringLiteral("holds a character that Windows-1252 cannot store"));
    if (bytes.size() > kMaxStringLength)
        Fail(where, QStringLiteral("is %1 bytes long; at most %2 can be stored").arg(bytes.size()).arg(kMaxStringLength));
    return bytes;
}

bool Boolean(const QJsonValue& value, const QString& where)
{
    if (!value.isBool())
        Fail(where, QStringLiteral("must be true or false"));
    return value.toBool();
}

// The keys given must be a subset of allowed, and missing keys are left to the caller.
void CheckKeys(const QJsonObject& object, const QString& where, const std::vector<const char*>& allowed)
{
    for (const QString& key : object.keys()) {
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* name) { return key == QLatin1String(name); }))
            Fail(where, QStringLiteral("unknown key \"%1\"").arg(key));
    }
}

class ManifestReader {
public:
    explicit ManifestReader(const QString& manifestPath) : m_folder(QFileInfo(manifestPath).absoluteDir()) {}

    // m_plan must point at the plan before Store runs, and it does only for the length of this
    // call. The plan's fields live on the heap, so returning or moving the plan leaves the stored
    // offset and size pointers valid.
    BuildPlan Read(const QJsonObject& root, const QString& defaultName)
    {
        BuildPlan plan;
        plan.fields = std::make_unique<TPackageFields>();
        m_plan = &plan;
        TPackageFields& f = *plan.fields;
        // The fixed names are keys with their own handling. Table keys are added in the loop, so
        // the unknown-key check must follow it.
        std::set<QString> known = {"Name", "Signature", "Version", "CaptionFont", "Transitions", "Reserved",
                                   "MediaItems", "MusicItems"};
        std::vector<const SettingsField*> fontFields, reservedFields;
        for (const SettingsField& field : SettingsFields()) {
            const QString key = QLatin1String(field.jsonKey);
            switch (field.jsonPlace) {
            case SettingsJsonPlace::TopLevel:
                known.insert(key);
                if (root.contains(key))
                    ReadValue(root.value(key), field, key, f);
                break;
            case SettingsJsonPlace::CaptionFont: fontFields.push_back(&field); break;
            case SettingsJsonPlace::Reserved: reservedFields.push_back(&field); break;
            }
        }
        for (const QString& key : root.keys()) {
            if (!known.count(key))
                Fail(QStringLiteral("manifest"), QStringLiteral("unknown key \"%1\"").arg(key));
        }
        // A non-string Name reads as empty and fails the check below. With no Name, a manifest
        // "demo.pkg.json" gives the name "demo.pkg".
        plan.name = root.contains("Name") ? root.value("Name").toString() : defaultName;
        if (plan.name.isEmpty() || plan.name.contains(QLatin1Char('/')) || plan.name.startsWith(QLatin1Char('.')))
            Fail(QStringLiteral("Name"), QStringLiteral("must be a plain file name"));
        if (root.contains("CaptionFont"))
            ReadFont(root.value("CaptionFont"), fontFields, f);
        ReadTransitions(root, f);
        if (root.contains("Reserved"))
            ReadReserved(root.value("Reserved"), reservedFields, f);
        // Pictures are queued before the items, and Store appends in call order. The archive
        // therefore starts with the background, logo and preview, then the media items, then the
        // music items.
        ReadPictureSource(root, "BackgroundPicture", f.BackgroundPicture, f.BackgroundPictureOffset,
                          f.BackgroundPictureSize, false);
        ReadPictureSource(root, "LogoPicture", f.LogoPicture, f.LogoPictureOffset, f.LogoPictureSize, false);
        ReadPictureSource(root, "PreviewFile", f.PreviewFile, f.PreviewOffset, f.PreviewSize, true);
        ReadItems(root.value("MediaItems"), "MediaItems", f.MediaItems, true);
        ReadItems(root.value("MusicItems"), "MusicItems", f.MusicItems, false);
        return plan;
    }

private:
    // Pictures that may be given as a source object ({"File": ...}), read by ReadPictureSource.
    static bool IsMediaSource(const SettingsField& field)
    {
        for (const char* name : {"BackgroundPicture", "LogoPicture", "PreviewFile"}) {
            if (qstrcmp(field.name, name) == 0)
                return true;
        }
        return false;
    }

    // Each type has its own range check before narrowing. A String field given as an object is
    // skipped only for the three pictures, which ReadPictureSource fills later; other objects fail
    // in AnsiString.
    static void ReadValue(const QJsonValue& value, const SettingsField& field, const QString& where, TPackageFields& f)
    {
        switch (field.type) {
        case SettingsValueType::Bool: field.Value<bool>(f) = Boolean(value, where); break;
        case SettingsValueType::Byte: field.Value<std::uint8_t>(f) = std::uint8_t(Integer(value, where, 0, 255)); break;
        case SettingsValueType::Int:
            field.Value<std::int32_t>(f) = std::int32_t(Integer(value, where, INT32_MIN, INT32_MAX));
            break;
        case SettingsValueType::Color:
            // Colours may be written signed or unsigned; 4294967295 keeps its low 32 bits and is
            // stored as -1.
            field.Value<std::int32_t>(f) = std::int32_t(Integer(value, where, INT32_MIN, UINT32_MAX));
            break;
        case SettingsValueType::StyleBits:
            field.Value<std::uint8_t>(f) = std::uint8_t(Integer(value, where, 0, TCaptionFont::AllStyleBits));
            break;
        case SettingsValueType::String:
            if (!(value.isObject() && IsMediaSource(field)))
                field.Value<QByteArray>(f) = AnsiString(value, where);
            break;
        case SettingsValueType::Transitions: break;  // read with the list, by ReadTransitions
        }
    }

    static void ReadFont(const QJsonValue& value, const std::vector<const SettingsField*>& fields, TPackageFields& f)
    {
        const QJsonObject object = value.toObject();
        if (!value.isObject())
            Fail(QStringLiteral("CaptionFont"), QStringLiteral("must be an object"));
        std::vector<const char*> keys;
        for (const SettingsField* field : fields)
            keys.push_back(field->jsonKey);
        CheckKeys(object, QStringLiteral("CaptionFont"), keys);
        for (const SettingsField* field : fields) {
            const QString key = QLatin1String(field->jsonKey);
            if (object.contains(key))
                ReadValue(object.value(key), *field, QStringLiteral("CaptionFont.") + key, f);
        }
    }

    static void ReadTransitions(const QJsonObject& root, TPackageFields& f)
    {
        // Without a list, TransitionCount may appear only as 0: the range 0..0 rejects any other
        // number.
        if (!root.contains("Transitions")) {
            if (root.contains("TransitionCount") && Integer(root.value("TransitionCount"), "TransitionCount", 0, 0) != 0)
                Fail(QStringLiteral("TransitionCount"), QStringLiteral("needs a Transitions list"));
            return;
        }
        const QJsonArray list = root.value("Transitions").toArray();
        if (!root.value("Transitions").isArray() || list.size() > kMaxTransitions)
            Fail(QStringLiteral("Transitions"), QStringLiteral("must be a list of at most %1 numbers").arg(kMaxTransitions));
        // With a list, the count is optional, but if given it must equal the list length. The
        // stored count always comes from the list.
        if (root.contains("TransitionCount") &&
            Integer(root.value("TransitionCount"), "TransitionCount", 0, kMaxTransitions) != list.size())
            Fail(QStringLiteral("TransitionCount"), QStringLiteral("differs from the length of Transitions"));
        f.TransitionCount = int(list.size());
        for (int i = 0; i < list.size(); ++i)
            f.Transitions[std::size_t(i)] =
                std::int32_t(Integer(list[i], QStringLiteral("Transitions[%1]").arg(i), INT32_MIN, INT32_MAX));
    }

    // The list must hold exactly one value per reserved field, by position, in table order, which
    // is the order the dump writes.
    static void ReadReserved(const QJsonValue& value, const std::vector<const SettingsField*>& fields,
                             TPackageFields& f)
    {
        const QJsonArray list = value.toArray();
        if (!value.isArray() || list.size() != qsizetype(fields.size()))
            Fail(QStringLiteral("Reserved"),
                 QStringLiteral("must be a list of the %1 reserved values").arg(fields.size()));
        for (qsizetype i = 0; i < list.size(); ++i)
            ReadValue(list[i], *fields[std::size_t(i)], QStringLiteral("Reserved[%1]").arg(i), f);
    }

    // Relative names are resolved against the manifest's folder, and the result must exist as a
    // regular file.
    QString SourcePath(const QJsonValue& value, const QString& where) const
    {
        if (!value.isString() || value.toString().isEmpty())
            Fail(where, QStringLiteral("must name a file"));
        const QString path = QDir::cleanPath(m_folder.absoluteFilePath(value.toString()));
        if (!QFileInfo(path).isFile())
            Fail(where, QStringLiteral("%1 is not a readable file").arg(path));
        return path;
    }

    // Queues a file for the archive (a file used twice is stored once when written).
    void Store(const QString& path, std::int32_t* offset, std::int32_t* size)
    {
        // The canonical path makes one file reached by different spellings or links give the same
        // string.
        m_plan->stored.push_back({QFileInfo(path).canonicalFilePath(), offset, size});
    }

    static QByteArray BareName(const QString& path, const QString& where)
    {
        return AnsiString(QFileInfo(path).fileName(), where);
    }

    // A picture field given as {"File": stored} or {"External": path}; a string is the
    // plain field, read with the other plain fields.
    void ReadPictureSource(const QJsonObject& root, const char* key, QByteArray& name, std::int32_t& offset,
                           std::int32_t& size, bool mustBeJpeg)
    {
        const QJsonValue value = root.value(QLatin1String(key));
        if (!value.isObject())
            return;
        const QString where = QLatin1String(key);
        const QJsonObject source = value.toObject();
        CheckKeys(source, where, {"File", "External"});
        // The two contains calls are equal when both keys are present or neither is, and each case
        // is rejected.
        if (source.contains("File") == source.contains("External"))
            Fail(where, QStringLiteral("needs either \"File\" (stored) or \"External\""));
        if (source.contains("File")) {
            const QString path = SourcePath(source.value("File"), where);
            if (mustBeJpeg) {
                if (const QString fault = JpegFault(path); !fault.isEmpty())
                    Fail(where, QStringLiteral("a stored preview must be a JPEG picture (%1)").arg(fault));
            }
            name = BareName(path, where);
            Store(path, &offset, &size);
        } else {
            // An external picture keeps its full absolute path as its name; its offset is the
            // OffsetExternalFile marker and its size is 0.
            name = AnsiString(SourcePath(source.value("External"), where), where);
            offset = OffsetExternalFile;
            size = 0;
        }
    }

    void ReadItems(const QJsonValue& value, const char* listName, TItemList& list, bool isMediaList)
    {
        // A missing list leaves the list empty, but null or any other non-array fails. Items are
        // added before they are read, so a failure leaves a partial list, which the thrown error
        // discards with the plan.
        if (value.isUndefined())
            return;
        if (!value.isArray())
            Fail(QLatin1String(listName), QStringLiteral("must be a list"));
        const QJsonArray items = value.toArray();
        for (int index = 0; index < items.size(); ++index) {
            const QString where = QStringLiteral("%1[%2]").arg(QLatin1String(listName)).arg(index);
            if (!items[index].isObject())
                Fail(where, QStringLiteral("must be an object"));
            TItemRecord& item = list.Add();
            ReadItem(items[index].toObject(), where, item, isMediaList);
        }
    }

    void ReadItem(const QJsonObject& source, const QString& where, TItemRecord& item, bool isMediaList)
    {
        CheckKeys(source, where, {"File", "External", "ProgramFile", "Address", "Caption", "Kind", "FileName",
                                  "FileType", "Offset", "Size", "Width", "Height", "Reserved"});
        // Exactly one source key is allowed, and "Offset" marks a literal record whose FileName
        // and Offset are copied as written.
        const int sources = int(source.contains("File")) + int(source.contains("External")) +
                            int(source.contains("ProgramFile")) + int(source.contains("Address")) +
                            int(source.contains("Offset"));
        if (sources != 1)
            Fail(where, QStringLiteral("needs exactly one of \"File\", \"External\", \"ProgramFile\", \"Address\", "
                                       "or a literal item with \"Offset\""));
        item.Caption = source.contains("Caption") ? AnsiString(source.value("Caption"), where + ".Caption") : QByteArray();
        QString measured;  // a file to read the size from
        if (source.contains("File")) {
            measured = SourcePath(source.value("File"), where + ".File");
            item.FileName = BareName(measured, where + ".File");
            Store(measured, &item.Offset, &item.Size);
        } else if (source.contains("External")) {
            measured = SourcePath(source.value("External"), where + ".External");
            item.FileName = AnsiString(measured, where + ".External");
            item.Offset = OffsetExternalFile;
        } else if (source.contains("ProgramFile")) {
            item.FileName = AnsiString(source.value("ProgramFile"), where + ".ProgramFile");
            if (item.FileName.isEmpty() || item.FileName.contains('/') || item.FileName.contains('\\'))
                Fail(where + ".ProgramFile", QStringLiteral("must be a bare file name"));
            item.Offset = OffsetProgramFolder;
        } else if (source.contains("Address")) {
            item.FileName = AnsiString(source.value("Address"), where + ".Address");
            if (!item.FileName.startsWith("http://"))
                Fail(where + ".Address", QStringLiteral("must be an http:// address"));
            item.Offset = OffsetWebAddress;
        } else {
            // In a literal item, a missing FileName is undefined and fails as "must be a string".
            item.FileName = AnsiString(source.value("FileName"), where + ".FileName");
            item.Offset = std::int32_t(Integer(source.value("Offset"), where + ".Offset", INT32_MIN, INT32_MAX));
        }
        const QString text = AnsiToText(item.FileName);
        // When not given, the type comes from the extension of the final FileName and the kind
        // from GetMediaKind. An Address or ProgramFile item is typed the same way.
        item.FileType = source.contains("FileType") ? AnsiString(source.value("FileType"), where + ".FileType")
                                                    : AnsiString(FileExtension(text), where);
        item.Kind = source.contains("Kind") ? std::uint8_t(Integer(source.value("Kind"), where + ".Kind", 0, 255))
                                            : std::uint8_t(GetMediaKind(text));
        if (isMediaList && (item.Kind < ItemKindPicture || item.Kind > ItemKindReal))
            Fail(where, QStringLiteral("%1 is not a picture, Flash movie, movie or Real media file").arg(text));
        // The JPEG check runs only for a picture in the media list that has a file to measure and
        // a non-negative offset.
        if (isMediaList && item.Kind == ItemKindPicture && item.Offset >= 0 && !measured.isEmpty()) {
            if (const QString fault = JpegFault(measured); !fault.isEmpty())
                Fail(where, QStringLiteral("a picture stored in the archive must be a JPEG picture (%1)").arg(fault));
        }
        if (!measured.isEmpty()) {
            // Only Flash movies and pictures are measured; an unreadable file gives an invalid
            // size and leaves Width and Height unchanged.
            const QSize size = item.Kind == ItemKindFlash ? SwfFrameSize(measured)
                               : item.Kind == ItemKindPicture ? PictureSize(measured)
                                                              : QSize();
            if (size.isValid()) {
                item.Width = size.width();
                item.Height = size.height();
            }
        }
        // Explicit values run after measuring, so they override it. Size is read only for literal
        // items, because a stored file's size is filled in when the archive is written.
        auto number = [&](const char* key, std::int32_t& field) {
            if (source.contains(QLatin1String(key)))
                field = std::int32_t(Integer(source.value(QLatin1String(key)), where + "." + key, INT32_MIN, INT32_MAX));
        };
        number("Width", item.Width);
        number("Height", item.Height);
        number("Reserved", item.Reserved);
        if (source.contains("Offset"))
            number("Size", item.Size);
    }

    QDir m_folder;
    BuildPlan* m_plan = nullptr;
};

}  // namespace

// The file must open and parse as a JSON object before any field checks run. Each failure path
// sets error prefixed with the manifest path and returns nullopt.
std::optional<BuildPlan> ReadManifest(const QString& manifestPath, QString& error)
{
    QFile file(manifestPath);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(manifestPath, file.errorString());
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        error = QStringLiteral("%1: not a JSON object (%2 at byte %3)")
                    .arg(manifestPath, parseError.errorString())
                    .arg(parseError.offset);
        return std::nullopt;
    }
    try {
        return ManifestReader(manifestPath).Read(document.object(), QFileInfo(manifestPath).completeBaseName());
    } catch (const ManifestError& failure) {
        error = QStringLiteral("%1: %2").arg(manifestPath, failure.message);
        return std::nullopt;
    }
}
