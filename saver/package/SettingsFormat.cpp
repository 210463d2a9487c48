#include "saver/package/SettingsFormat.h"

#include "common/UnitGlobe.h"
#include "common/Ansi1252.h"

#include <QtEndian>
#include <cstring>

namespace {

// A fault in the input, caught at the top of ParseSettings and turned into its message.
struct DamagedFile {
    QString message;
};

// Names a value for error messages; formatted only when something fails.
struct Field {
    const char* name;
    const char* list = nullptr;  // "MediaItems" or "MusicItems" for item values
    qsizetype index = -1;        // item or array index

    QString ToString() const
    {
        if (list)
            return QStringLiteral("%1[%2].%3").arg(QLatin1String(list)).arg(index).arg(QLatin1String(name));
        if (index >= 0)
            return QStringLiteral("%1[%2]").arg(QLatin1String(name)).arg(index);
        return QLatin1String(name);
    }
};

// Smallest stored size of one item: kind, three string lengths (two for old versions),
// and five numbers.
qsizetype MinimumItemBytes(std::uint32_t version)
{
    return version >= kVersionWithFileTypes ? 4 * 9 : 4 * 8;
}

// Complements stored string bytes; the string ends before the first byte that decodes
// to zero (a stored 0xFF).
QByteArray Decode(const char* stored, qsizetype length)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
    QByteArray text(length, Qt::Uninitialized);
    char* out = text.data();
    qsizetype i = 0;
    for (; i + 8 <= length; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, stored + i, 8);
        word = ~word;
        std::memcpy(out + i, &word, 8);
        if ((word - kOnes) & ~word & kHighBits)  // some byte of this word is zero
            break;
    }
    for (; i < length; ++i) {
        out[i] = char(~stored[i]);
        if (out[i] == 0)
            break;
    }
    if (i < length)
        text.truncate(i);
    return text;
}

class Reader {
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    qsizetype Position() const { return m_position; }
    qsizetype Remaining() const { return m_bytes.size() - m_position; }

    std::uint32_t Word(const Field& field)
    {
        if (Remaining() < 4)
            Fail(field, QStringLiteral("the file ends inside this value (at byte %1)").arg(m_position));
        const std::uint32_t stored = qFromLittleEndian<std::uint32_t>(m_bytes.data() + m_position);
        m_position += 4;
        return ~stored;
    }

    std::int32_t Int(const Field& field) { return std::int32_t(Word(field)); }
    std::uint8_t Byte(const Field& field) { return std::uint8_t(Word(field) & 0xFF); }
    bool Bool(const Field& field) { return Byte(field) != 0; }

    QByteArray String(const Field& field)
    {
        if (Remaining() < 4)
            Fail(field, QStringLiteral("the file ends inside this value (at byte %1)").arg(m_position));
        const std::int32_t length = qFromLittleEndian<std::int32_t>(m_bytes.data() + m_position);
        if (length < 0 || length > kMaxStringLength)
            Fail(field, QStringLiteral("string length %1 exceeds %2").arg(length).arg(kMaxStringLength));
        m_position += 4;
        if (Remaining() < length)
            Fail(field, QStringLiteral("the file ends inside this string (%1 bytes stored, %2 left)")
                            .arg(length)
                            .arg(Remaining()));
        QByteArray text = Decode(m_bytes.data() + m_position, length);
        m_position += length;
        return text;
    }

    // A string equal to the one read before it shares its bytes (file types such as
    // ".jpg" repeat in every item), which saves an allocation per item.
    QByteArray StringLike(const Field& field, const QByteArray& previous)
    {
        const qsizetype start = m_position + 4;
        if (Remaining() >= 4 + previous.size() && !previous.isEmpty() &&
            qFromLittleEndian<std::int32_t>(m_bytes.data() + m_position) == previous.size()) {
            bool same = true;
            for (qsizetype i = 0; i < previous.size() && same; ++i)
                same = char(~m_bytes[start + i]) == previous[i];
            if (same) {
                m_position = start + previous.size();
                return previous;
            }
        }
        return String(field);
    }

    [[noreturn]] static void Fail(const Field& field, const QString& fault)
    {
        throw DamagedFile{QStringLiteral("settings file: %1: %2").arg(field.ToString(), fault)};
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

void ReadFont(Reader& in, TCaptionFont& font)
{
    font.Name = in.String({"CaptionFont.Name"});
    font.Color = in.Int({"CaptionFont.Color"});
    font.Charset = in.Byte({"CaptionFont.Charset"});
    font.Size = in.Int({"CaptionFont.Size"});
    // Stored style bits are added to the styles the font already has.
    font.Style |= std::uint8_t(in.Word({"CaptionFont.Style"}) & TCaptionFont::AllStyleBits);
}

void ReadItems(Reader& in, std::uint32_t version, const char* listName, TItemList& list)
{
    QByteArray previousFileType;
    const std::int32_t count = in.Int({listName});
    if (count < 0)
        Reader::Fail({listName}, QStringLiteral("item count %1 is negative").arg(count));
    const qsizetype needed = qsizetype(count) * MinimumItemBytes(version);
    if (needed > in.Remaining())
        Reader::Fail({listName}, QStringLiteral("item count %1 needs at least %2 bytes, but only %3 are left")
                                   .arg(count)
                                   .arg(needed)
                                   .arg(in.Remaining()));
    for (std::int32_t index = 0; index < count; ++index) {
        TItemRecord item;
        item.Kind = in.Byte({"Kind", listName, index});
        item.Caption = in.String({"Caption", listName, index});
        item.FileName = in.String({"FileName", listName, index});
        if (version >= kVersionWithFileTypes) {
            item.FileType = in.StringLike({"FileType", listName, index}, previousFileType);
            previousFileType = item.FileType;
        } else {
            TextToAnsi(FileExtension(AnsiToText(item.FileName)), item.FileType);
        }
        item.Offset = in.Int({"Offset", listName, index});
        item.Size = in.Int({"Size", listName, index});
        item.Width = in.Int({"Width", listName, index});
        item.Height = in.Int({"Height", listName, index});
        item.Reserved = in.Int({"Reserved", listName, index});
        // An external file that is gone is read and dropped.
        if (item.Offset != OffsetExternalFile || FileExists(AnsiToText(item.FileName)))
            list.Add(std::move(item));
    }
}

// Reads every value after the signature into `f`.
void ReadRecord(Reader& in, TPackageFields& f)
{
#define READ(kind, field) f.field = in.kind({#field})
    READ(Word, Version);
    READ(String, Title);
    READ(String, AuthorName);
    READ(String, Copyright);
    READ(String, WebSite);
    READ(String, EMail);
    READ(Bool, DisableMouse);
    READ(Bool, DisableKeyPress);
    READ(Byte, CaptionLocation);
    ReadFont(in, f.CaptionFont);
    READ(Byte, MediaPlayOrder);
    READ(Int, ImageInterval);
    READ(Bool, ImageEnlargeFit);
    READ(Bool, ImageTile);
    READ(Bool, ImageRandomPosition);
    READ(Byte, MovieDisplaySize);
    READ(Bool, MovieRandomPosition);
    READ(Bool, MovieMute);
    READ(Byte, FlashDisplaySize);
    READ(Bool, FlashRandomPosition);
    READ(Bool, AutoFlip);
    READ(Bool, FlashAllowMouse);
    READ(Byte, MusicPlayOrder);
    READ(Int, MusicInterval);
    READ(Bool, MusicRandomOne);
    READ(Bool, MusicMute);
    READ(Byte, BackgroundMode);
    READ(Int, BackgroundColor);
    READ(Byte, Reserved.AfterBackgroundColor);
    READ(Int, GradientStartColor);
    READ(Int, GradientEndColor);
    READ(Byte, GradientDirection);
    READ(String, BackgroundPicture);
    READ(Int, BackgroundPictureOffset);
    READ(Int, BackgroundPictureSize);
    READ(Byte, BackgroundPictureLayout);
    READ(Int, Reserved.AfterBackgroundPictureLayout);
    READ(Byte, TransitionOrder);
    READ(Int, TransitionCount);
    if (f.TransitionCount < 0 || f.TransitionCount > kMaxTransitions)
        Reader::Fail({"TransitionCount"},
                     QStringLiteral("%1 is outside 0 to %2").arg(f.TransitionCount).arg(kMaxTransitions));
    for (int i = 0; i < f.TransitionCount; ++i)
        f.Transitions[std::size_t(i)] = in.Int({"Transitions", nullptr, i});
    READ(String, Note);
    READ(String, LogoPicture);
    for (std::size_t i = 0; i < f.Reserved.AfterLogoPicture.size(); ++i)
        f.Reserved.AfterLogoPicture[i] = in.String({"Reserved string", nullptr, qsizetype(i)});
    READ(Byte, Reserved.BeforeShowOptionPage);
    READ(Bool, ShowOptionPage);
    READ(Bool, ShowLogo);
    for (std::size_t i = 0; i < f.Reserved.AfterShowLogo.size(); ++i)
        f.Reserved.AfterShowLogo[i] = in.Byte({"Reserved byte", nullptr, qsizetype(i)});
    READ(Int, Reserved.BeforeLogoPictureSize);
    READ(Int, LogoPictureSize);
    READ(Int, LogoPictureOffset);
    READ(String, PreviewFile);
    READ(Bool, UsePreview);
    READ(Int, PreviewSize);
    READ(Int, PreviewOffset);
    if (f.Version >= kVersionWithFileTypes)
        READ(Byte, Reserved.BeforeThemeName);
    if (f.Version >= kVersionWithThemeName)
        READ(String, ThemeName);
#undef READ
    ReadItems(in, f.Version, "MediaItems", f.MediaItems);
    ReadItems(in, f.Version, "MusicItems", f.MusicItems);
}

class Writer {
public:
    explicit Writer(qsizetype expectedSize) { m_bytes.reserve(expectedSize); }

    void Word(std::uint32_t value)
    {
        char stored[4];
        qToLittleEndian<std::uint32_t>(~value, stored);
        m_bytes.append(stored, 4);
    }
    void Int(std::int32_t value) { Word(std::uint32_t(value)); }
    void Byte(std::uint8_t value) { Word(value); }
    void Bool(bool value) { Word(value ? 1 : 0); }

    void String(const QByteArray& text)
    {
        const qsizetype length = std::min<qsizetype>(text.size(), kMaxStringLength);
        char stored[4];
        qToLittleEndian<std::int32_t>(std::int32_t(length), stored);
        m_bytes.append(stored, 4);
        const qsizetype start = m_bytes.size();
        m_bytes.resize(start + length);
        char* out = m_bytes.data() + start;
        for (qsizetype i = 0; i < length; ++i)
            out[i] = char(~text[i]);
    }

    QByteArray Take() { return std::move(m_bytes); }

private:
    QByteArray m_bytes;
};

void WriteItems(Writer& out, const TItemList& list)
{
    out.Int(list.Count());
    for (const TItemRecord& item : list.Records()) {
        out.Byte(item.Kind);
        out.String(item.Caption);
        out.String(item.FileName);
        out.String(item.FileType);
        out.Int(item.Offset);
        out.Int(item.Size);
        out.Int(item.Width);
        out.Int(item.Height);
        out.Int(item.Reserved);
    }
}

}  // namespace

SettingsParseOutcome ParseSettings(QByteArrayView bytes, TPackageFields& fields)
{
    SettingsParseOutcome outcome;
    Reader in(bytes);
    try {
        const std::uint32_t signature = in.Word({"Signature"});
        if (signature != kSettingsSignature) {
            fields.Signature = signature;
            outcome.Result = SettingsParseResult::WrongSignature;
            outcome.BytesRead = in.Position();
            return outcome;
        }
        // Read into a copy so that a damaged file leaves the fields untouched.
        TPackageFields staged = fields;
        staged.Signature = signature;
        ReadRecord(in, staged);
        fields = std::move(staged);
        outcome.Result = SettingsParseResult::Loaded;
    } catch (const DamagedFile& damage) {
        outcome.Result = SettingsParseResult::Damaged;
        outcome.Error = damage.message;
    }
    outcome.BytesRead = in.Position();
    return outcome;
}

QByteArray SerializeSettings(const TPackageFields& f)
{
    const qsizetype perItem = 4 * 9 + 3 * 16;
    Writer out(4096 + (f.MediaItems.Count() + f.MusicItems.Count()) * perItem);
    out.Word(kSettingsSignature);
    out.Word(kSettingsVersion);
    out.String(f.Title);
    out.String(f.AuthorName);
    out.String(f.Copyright);
    out.String(f.WebSite);
    out.String(f.EMail);
    out.Bool(f.DisableMouse);
    out.Bool(f.DisableKeyPress);
    out.Byte(f.CaptionLocation);
    out.String(f.CaptionFont.Name);
    out.Int(f.CaptionFont.Color);
    out.Byte(f.CaptionFont.Charset);
    out.Int(f.CaptionFont.Size);
    out.Word(f.CaptionFont.Style & TCaptionFont::AllStyleBits);
    out.Byte(f.MediaPlayOrder);
    out.Int(f.ImageInterval);
    out.Bool(f.ImageEnlargeFit);
    out.Bool(f.ImageTile);
    out.Bool(f.ImageRandomPosition);
    out.Byte(f.MovieDisplaySize);
    out.Bool(f.MovieRandomPosition);
    out.Bool(f.MovieMute);
    out.Byte(f.FlashDisplaySize);
    out.Bool(f.FlashRandomPosition);
    out.Bool(f.AutoFlip);
    out.Bool(f.FlashAllowMouse);
    out.Byte(f.MusicPlayOrder);
    out.Int(f.MusicInterval);
    out.Bool(f.MusicRandomOne);
    out.Bool(f.MusicMute);
    out.Byte(f.BackgroundMode);
    out.Int(f.BackgroundColor);
    out.Byte(f.Reserved.AfterBackgroundColor);
    out.Int(f.GradientStartColor);
    out.Int(f.GradientEndColor);
    out.Byte(f.GradientDirection);
    out.String(f.BackgroundPicture);
    out.Int(f.BackgroundPictureOffset);
    out.Int(f.BackgroundPictureSize);
    out.Byte(f.BackgroundPictureLayout);
    out.Int(f.Reserved.AfterBackgroundPictureLayout);
    out.Byte(f.TransitionOrder);
    const int transitionCount = std::clamp(f.TransitionCount, 0, kMaxTransitions);
    out.Int(transitionCount);
    for (int i = 0; i < transitionCount; ++i)
        out.Int(f.Transitions[std::size_t(i)]);
    out.String(f.Note);
    out.String(f.LogoPicture);
    for (const QByteArray& reserved : f.Reserved.AfterLogoPicture)
        out.String(reserved);
    out.Byte(f.Reserved.BeforeShowOptionPage);
    out.Bool(f.ShowOptionPage);
    out.Bool(f.ShowLogo);
    for (std::uint8_t reserved : f.Reserved.AfterShowLogo)
        out.Byte(reserved);
    out.Int(f.Reserved.BeforeLogoPictureSize);
    out.Int(f.LogoPictureSize);
    out.Int(f.LogoPictureOffset);
    out.String(f.PreviewFile);
    out.Bool(f.UsePreview);
    out.Int(f.PreviewSize);
    out.Int(f.PreviewOffset);
    out.Byte(f.Reserved.BeforeThemeName);
    out.String(f.ThemeName);
    WriteItems(out, f.MediaItems);
    WriteItems(out, f.MusicItems);
    return out.Take();
}
