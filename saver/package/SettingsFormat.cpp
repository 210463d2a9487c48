/*
 * Reads and writes the settings record by walking the shared field table and then the two item
 * lists. Reader keeps a position in the input and throws DamagedFile through Fail on the first bad
 * value. ParseSettings catches that exception, so no read function has to return a fault code.
 * Reading goes into a staged copy that replaces the caller's fields only once the whole record has
 * been read. Writer appends complemented words and strings to a buffer reserved in advance, and
 * SerializeSettings always writes the current version with every row of the table.
 */
#include "saver/package/SettingsFormat.h"

#include "common/Ansi1252.h"
#include "common/UnitGlobe.h"
#include "saver/package/SettingsFieldTable.h"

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

    // {"Caption", "MediaItems", 3} gives "MediaItems[3].Caption", {"Transitions", nullptr, 7}
    // gives "Transitions[7]", and {"Title"} gives "Title".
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
    // Nine words: the kind, three string lengths, and Offset, Size, Width, Height and Reserved.
    // Strings may be empty, so only their length words are counted. Versions older than 0x10001
    // store no FileType, which leaves one length fewer.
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
    // The word is complemented and stored before the test. When it holds a zero byte, the loop
    // stops with i still at that word's start, so the byte loop below rescans the same eight bytes
    // to find which one is zero, rewriting them with equal values.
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
    // Only the text before the first zero is kept, while Reader::String still skips the full
    // stored length. For example, a stored length of 6 whose third byte is 0xFF gives a two-byte
    // string.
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
        // A failure leaves the position unmoved, so ParseSettings' BytesRead then points at the
        // start of the value that did not fit.
        if (Remaining() < 4)
            Fail(field, QStringLiteral("the file ends inside this value (at byte %1)").arg(m_position));
        const std::uint32_t stored = qFromLittleEndian<std::uint32_t>(m_bytes.data() + m_position);
        m_position += 4;
        return ~stored;
    }

    std::int32_t Int(const Field& field) { return std::int32_t(Word(field)); }
    // Only the low byte of the complemented word is kept. Bool is built on Byte, so that low byte
    // alone decides whether it is true.
    std::uint8_t Byte(const Field& field) { return std::uint8_t(Word(field) & 0xFF); }
    bool Bool(const Field& field) { return Byte(field) != 0; }

    QByteArray String(const Field& field)
    {
        if (Remaining() < 4)
            Fail(field, QStringLiteral("the file ends inside this value (at byte %1)").arg(m_position));
        // Unlike every number, the length word is stored plain. It is range-checked before the
        // position moves past it.
        const std::int32_t length = qFromLittleEndian<std::int32_t>(m_bytes.data() + m_position);
        if (length < 0 || length > kMaxStringLength)
            Fail(field, QStringLiteral("string length %1 exceeds %2").arg(length).arg(kMaxStringLength));
        // Any failure from here on leaves the position just past the length word.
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
        // The length is peeked without moving the position. The size check comes first in the
        // condition, so both the peek and the byte comparisons stay inside the input. An empty
        // previous string always takes the String path.
        const qsizetype start = m_position + 4;
        if (Remaining() >= 4 + previous.size() && !previous.isEmpty() &&
            qFromLittleEndian<std::int32_t>(m_bytes.data() + m_position) == previous.size()) {
            bool same = true;
            for (qsizetype i = 0; i < previous.size() && same; ++i)
                same = char(~m_bytes[start + i]) == previous[i];
            if (same) {
                m_position = start + previous.size();
                // The returned copy shares previous's buffer, so items that repeat a type hold a
                // single allocation for that text.
                return previous;
            }
        }
        return String(field);
    }

    // Static so that the count checks in ReadValue and ReadItems, which run outside a Reader, can
    // raise the same DamagedFile with a named field.
    [[noreturn]] static void Fail(const Field& field, const QString& fault)
    {
        throw DamagedFile{QStringLiteral("settings file: %1: %2").arg(field.ToString(), fault)};
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_position = 0;
};

// Reads one value of the table into `f`.
void ReadValue(Reader& in, const SettingsField& field, TPackageFields& f)
{
    const Field name{field.name};
    switch (field.type) {
    case SettingsValueType::Bool: field.Value<bool>(f) = in.Bool(name); break;
    case SettingsValueType::Byte: field.Value<std::uint8_t>(f) = in.Byte(name); break;
    case SettingsValueType::Int:
    case SettingsValueType::Color: field.Value<std::int32_t>(f) = in.Int(name); break;
    case SettingsValueType::StyleBits:
        // Stored style bits are added to the styles the font already has.
        field.Value<std::uint8_t>(f) |= std::uint8_t(in.Word(name) & TCaptionFont::AllStyleBits);
        break;
    case SettingsValueType::String: field.Value<QByteArray>(f) = in.String(name); break;
    case SettingsValueType::Transitions: {
        // The count is written into the staged copy before its range check. A throw discards that
        // copy, so the caller never sees a bad count.
        std::int32_t& count = field.Value<std::int32_t>(f);
        count = in.Int(name);
        if (count < 0 || count > kMaxTransitions)
            Reader::Fail(name, QStringLiteral("%1 is outside 0 to %2").arg(count).arg(kMaxTransitions));
        // Only the first count entries are read; later entries keep the values the staged copy
        // already had.
        for (int i = 0; i < count; ++i)
            f.Transitions[std::size_t(i)] = in.Int({"Transitions", nullptr, i});
        break;
    }
    }
}

void ReadItems(Reader& in, std::uint32_t version, const char* listName, TItemList& list)
{
    QByteArray previousFileType;
    const std::int32_t count = in.Int({listName});
    if (count < 0)
        Reader::Fail({listName}, QStringLiteral("item count %1 is negative").arg(count));
    // The bound uses the smallest item size, so a damaged count is refused before any item is
    // built. For example, a count of 1000 at version 0x10005 needs at least 36000 bytes. Each read
    // still checks the longer strings.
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
            // Files older than 0x10001 store no file type, so it is derived from FileName's
            // extension, going through text and back to Windows-1252 bytes.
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
    f.Version = in.Word({"Version"});
    for (const SettingsField& field : SettingsFields()) {
        // A row whose sinceVersion is above the file's version is skipped and keeps the value the
        // staged copy took from the caller's fields.
        if (f.Version >= field.sinceVersion)
            ReadValue(in, field, f);
    }
    ReadItems(in, f.Version, "MediaItems", f.MediaItems);
    ReadItems(in, f.Version, "MusicItems", f.MusicItems);
}

class Writer {
public:
    explicit Writer(qsizetype expectedSize) { m_bytes.reserve(expectedSize); }

    void Word(std::uint32_t value)
    {
        char stored[4];
        // Values narrower than a word have their upper bits zero before the complement. A true
        // Bool, for example, is stored as 0xFFFFFFFE.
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
        // The length goes out plain and only the bytes are complemented, matching Reader::String.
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

void WriteValue(Writer& out, const SettingsField& field, const TPackageFields& f)
{
    switch (field.type) {
    case SettingsValueType::Bool: out.Bool(field.Value<bool>(f)); break;
    case SettingsValueType::Byte: out.Byte(field.Value<std::uint8_t>(f)); break;
    case SettingsValueType::Int:
    case SettingsValueType::Color: out.Int(field.Value<std::int32_t>(f)); break;
    case SettingsValueType::StyleBits: out.Word(field.Value<std::uint8_t>(f) & TCaptionFont::AllStyleBits); break;
    case SettingsValueType::String: out.String(field.Value<QByteArray>(f)); break;
    case SettingsValueType::Transitions: {
        // Clamping keeps the output inside Reader's 0 to 256 check: a count of 300 writes 256
        // entries, and a negative count writes none.
        const int count = std::clamp(field.Value<std::int32_t>(f), 0, kMaxTransitions);
        out.Int(count);
        for (int i = 0; i < count; ++i)
            out.Int(f.Transitions[std::size_t(i)]);
        break;
    }
    }
}

void WriteItems(Writer& out, const TItemList& list)
{
    // FileType is written for every item because the version written is always at or above
    // kVersionWithFileTypes.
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
        // Only Signature changes, and nothing after the first word is read, so BytesRead is 4.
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
        // The staged lists started as copies of the caller's, so the new items follow the earlier
        // ones.
        fields = std::move(staged);
        outcome.Result = SettingsParseResult::Loaded;
    } catch (const DamagedFile& damage) {
        outcome.Result = SettingsParseResult::Damaged;
        outcome.Error = damage.message;
    }
    // After a throw, this is where the failing value started, or just past its length word for a
    // string body.
    outcome.BytesRead = in.Position();
    return outcome;
}

QByteArray SerializeSettings(const TPackageFields& f)
{
    // A reservation estimate only, since appends past it grow the buffer: nine words plus 16 bytes
    // for each of the three strings. For example, 10 items reserve 4096 + 840 bytes.
    const qsizetype perItem = 4 * 9 + 3 * 16;
    Writer out(4096 + (f.MediaItems.Count() + f.MusicItems.Count()) * perItem);
    out.Word(kSettingsSignature);
    // The current version is written whatever f.Version holds, so the loop below writes every row,
    // including the version-gated ones.
    out.Word(kSettingsVersion);
    for (const SettingsField& field : SettingsFields())
        WriteValue(out, field, f);
    WriteItems(out, f.MediaItems);
    WriteItems(out, f.MusicItems);
    return out.Take();
}
