/*
 * Reads the setup package appended to the program's own file. The file ends with an 8-byte
 * trailer, the package's start offset and then the signature; ReadTrailer seeks to that offset,
 * ReadHeaderFields reads the header in its fixed order, and CheckEntries walks the start entries
 * and the install entries to index them. Open fills the caller's TInstallData only when all three
 * pass and leaves the stream at the first start entry; ExtractStartEntries then writes those into
 * the temp folder. Faults are recorded in m_error, and the first one wins.
 */
#include "setup/PackageReader.h"

#include "common/Ansi1252.h"
#include "common/UnitGlobe.h"

#include <QFile>
#include <QtEndian>
#include <algorithm>
#include <array>

TInstallData InstallData;

namespace {

// Four bytes of start offset followed by the four-byte signature.
constexpr qint64 kTrailerSize = 8;
constexpr qint64 kCopyBlock = 64 * 1024;
constexpr std::int32_t kEndMarker = -1;

// Only the low byte of a stored boolean counts: 0x100 reads as false, 0x101 as true.
bool LowByte(std::int32_t value) { return (value & 0xFF) != 0; }

}  // namespace

TPackageReader::TPackageReader(QIODevice& stream) : m_stream(stream) {}

// A file shorter than the trailer cannot hold a package; otherwise the last four bytes are
// compared with PackageMagic and the stream's position is restored.
bool TPackageReader::HasPackage(QIODevice& stream)
{
    const qint64 size = stream.size();
    if (size < kTrailerSize)
        return false;
    const qint64 position = stream.pos();
    std::array<char, 4> magic{};
    const bool read = stream.seek(size - 4) && stream.read(magic.data(), 4) == 4;
    stream.seek(position);
    return read && qFromLittleEndian<std::uint32_t>(magic.data()) == PackageMagic;
}

// Keeps the first fault only; callers that want a more telling message clear m_error before
// calling Fail again.
bool TPackageReader::Fail(const QString& fault)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("setup package: ") + fault;
    return false;
}

qint64 TPackageReader::Remaining() const { return std::max<qint64>(0, m_packageEnd - m_stream.pos()); }

// A failed read yields 0 and records the fault, so callers can read on and check m_error once
// after a run of reads.
std::int32_t TPackageReader::ReadPackageInt()
{
    std::array<char, 4> bytes{};
    if (Remaining() < 4 || m_stream.read(bytes.data(), 4) != 4) {
        Fail(QStringLiteral("cut short at offset %1").arg(m_stream.pos()));
        return 0;
    }
    return qFromLittleEndian<std::int32_t>(bytes.data());
}

// A length of zero or less gives an empty string without a fault; a length beyond the package is
// rejected before reading, and the reported offset is that of the length field.
QByteArray TPackageReader::ReadPackageString()
{
    const std::int32_t length = ReadPackageInt();
    if (length <= 0)
        return {};
    if (length > Remaining()) {
        Fail(QStringLiteral("string of %1 bytes at offset %2 reaches past the package")
                 .arg(length)
                 .arg(m_stream.pos() - 4));
        return {};
    }
    QByteArray text = m_stream.read(length);
    if (text.size() != length) {
        Fail(QStringLiteral("cut short inside a string at offset %1").arg(m_stream.pos()));
        return {};
    }
    return text;
}

bool TPackageReader::ReadTrailer(qint64& packageStart)
{
    if (!HasPackage(m_stream))
        return Fail(QStringLiteral("no package (the file does not end with its signature)"));
    const qint64 fileSize = m_stream.size();
    std::array<char, 4> offset{};
    if (!m_stream.seek(fileSize - kTrailerSize) || m_stream.read(offset.data(), 4) != 4)
        return Fail(QStringLiteral("cannot read the trailer"));
    packageStart = qFromLittleEndian<std::int32_t>(offset.data());
    // Reads after this stop at the trailer, which is not part of the package.
    m_packageEnd = fileSize - kTrailerSize;
    // The start must lie between 0 and the trailer; a start equal to the trailer leaves an empty
    // package, which the header reads then report as cut short.
    if (packageStart < 0 || packageStart > m_packageEnd)
        return Fail(QStringLiteral("start offset %1 lies outside the file of %2 bytes").arg(packageStart).arg(fileSize));
    return m_stream.seek(packageStart) || Fail(QStringLiteral("cannot seek to offset %1").arg(packageStart));
}

bool TPackageReader::ReadHeaderFields(TInstallData& data, qint64 packageStart)
{
    // Names that become paths are kept as bytes until they are checked.
    struct NameField {
        const char* label;
        QString* target;
        QByteArray bytes;
    };
    const auto text = [this] { return AnsiToText(ReadPackageString()); };
    const auto flag = [this] { return LowByte(ReadPackageInt()); };

    // The reads follow the header's fixed order; moving one shifts every field after it.
    QByteArray name = ReadPackageString();
    data.Copyright = text();
    data.WebAddress = text();
    QByteArray licenseFile = ReadPackageString();
    QByteArray infoBeforeFile = ReadPackageString();
    QByteArray infoAfterFile = ReadPackageString();
    data.GradientStartColor = ReadPackageInt();
    data.GradientEndColor = ReadPackageInt();
    data.GradientDirection = ReadPackageInt();
    data.ShowBackdrop = flag();
    data.StartMenuFolder = flag();
    data.WebLink = flag();
    data.UninstallLink = flag();
    data.ConfigureLink = flag();
    data.RunLink = flag();
    data.DesktopIcon = flag();
    QByteArray desktopLinkName = ReadPackageString();
    QByteArray iconFile = ReadPackageString();
    QByteArray backdropPicture = ReadPackageString();
    data.HasBackdropPicture = flag();
    data.Readme = flag();
    data.ReadmeFromBefore = flag();
    data.ThemeName = text();
    // After a failed read every later one yields 0 or an empty string, so the whole header is read
    // and only here is the first fault replaced by one message with the package's size.
    if (!m_error.isEmpty()) {
        m_error.clear();
        return Fail(QStringLiteral("header cut short (the package holds %1 bytes)").arg(m_packageEnd - packageStart));
    }

    if (!IsBareFileName(name))
        return Fail(QStringLiteral("Name \"%1\" is not a bare file name").arg(AnsiToText(name)));
    data.Name = AnsiToText(name);
    const std::array<NameField, 6> names = {{
        {"LicenseFile", &data.LicenseFile, licenseFile},
        {"InfoBeforeFile", &data.InfoBeforeFile, infoBeforeFile},
        {"InfoAfterFile", &data.InfoAfterFile, infoAfterFile},
        {"DesktopLinkName", &data.DesktopLinkName, desktopLinkName},
        {"IconFile", &data.IconFile, iconFile},
        {"BackdropPicture", &data.BackdropPicture, backdropPicture},
    }};
    for (const NameField& field : names) {
        // Empty means "none"; anything else must stay inside the folder it is written to.
        if (!field.bytes.isEmpty() && !IsBareFileName(field.bytes))
            return Fail(QStringLiteral("%1 \"%2\" is not a bare file name")
                            .arg(QLatin1String(field.label), AnsiToText(field.bytes)));
        *field.target = AnsiToText(field.bytes);
    }
    return true;
}

bool TPackageReader::CheckEntries(const TInstallData& data)
{
    // Start entries carry no name in the package, only a size and data; their names come from the
    // header, in this order, and only those that are present take up space.
    m_firstStartEntry = m_stream.pos();
    const std::array<std::pair<bool, const QString*>, 5> starts = {{
        {!data.LicenseFile.isEmpty(), &data.LicenseFile},
        {!data.InfoBeforeFile.isEmpty(), &data.InfoBeforeFile},
        {!data.InfoAfterFile.isEmpty(), &data.InfoAfterFile},
        {!data.IconFile.isEmpty(), &data.IconFile},
        {data.HasBackdropPicture, &data.BackdropPicture},
    }};
    for (const auto& [present, name] : starts) {
        if (!present)
            continue;
        // Only the backdrop can get here without a name, since the other entries count as present
        // only when their names are not empty.
        if (name->isEmpty())
            return Fail(QStringLiteral("the backdrop picture has no file name"));
        const std::int32_t size = ReadPackageInt();
        if (!m_error.isEmpty())
            return false;
        if (size < 0 || size > Remaining())
            return Fail(QStringLiteral("start entry \"%1\" claims %2 bytes, %3 are left").arg(*name).arg(size).arg(Remaining()));
        m_startEntries.push_back({*name, m_stream.pos(), size});
        m_stream.seek(m_stream.pos() + size);
    }

    const qint64 firstInstallEntry = m_stream.pos();
    TPackageEntry entry;
    // ReadInstallEntry returns false both at the end marker and on a fault; m_error tells them
    // apart.
    while (ReadInstallEntry(entry)) {
        m_installEntries.push_back(entry);
        m_stream.seek(entry.Offset + entry.Size);
    }
    if (!m_error.isEmpty())
        return false;
    if (m_installEntries.empty())
        return Fail(QStringLiteral("no install entries"));
    // The package must carry the program itself, "<Name>.scr", among its install entries.
    const QString program = data.Name + QStringLiteral(".scr");
    const bool hasProgram = std::any_of(m_installEntries.begin(), m_installEntries.end(),
                                        [&](const TPackageEntry& e) { return e.Name == program; });
    if (!hasProgram)
        return Fail(QStringLiteral("no install entry \"%1\"").arg(program));
    m_stream.seek(firstInstallEntry);
    return true;
}

bool TPackageReader::Open(TInstallData& data)
{
    m_error.clear();
    m_startEntries.clear();
    m_installEntries.clear();
    // Everything is read into a local copy, so `data` stays unchanged when the package is
    // rejected; the lists are cleared first so that a second Open does not append to the first
    // one's entries.
    TInstallData read;
    qint64 packageStart = 0;
    if (!ReadTrailer(packageStart) || !ReadHeaderFields(read, packageStart) || !CheckEntries(read))
        return false;
    m_stream.seek(m_firstStartEntry);
    data = read;
    return true;
}

bool TPackageReader::ReadInstallEntry(TPackageEntry& entry)
{
    const qint64 start = m_stream.pos();
    const std::int32_t length = ReadPackageInt();
    // Running out here means the list never reached its end marker, so that message replaces the
    // generic one.
    if (!m_error.isEmpty()) {
        m_error.clear();
        return Fail(QStringLiteral("install entries cut short at offset %1 (no end marker)").arg(start));
    }
    if (length == kEndMarker)
        return false;
    // Any other value is a name length: the stream steps back so ReadPackageString reads it with
    // its bounds checks.
    m_stream.seek(start);
    const QByteArray name = ReadPackageString();
    if (!m_error.isEmpty())
        return false;
    if (!IsBareFileName(name))
        return Fail(QStringLiteral("install entry \"%1\" at offset %2 is not a bare file name").arg(AnsiToText(name)).arg(start));
    const std::int32_t size = ReadPackageInt();
    if (!m_error.isEmpty())
        return false;
    if (size < 0 || size > Remaining())
        return Fail(QStringLiteral("install entry \"%1\" claims %2 bytes, %3 are left")
                        .arg(AnsiToText(name))
                        .arg(size)
                        .arg(Remaining()));
    // Offset is where the entry's data begins, after its size field; CheckEntries seeks to Offset
    // + Size for the next entry.
    entry = {AnsiToText(name), m_stream.pos(), size};
    return true;
}

bool TPackageReader::CopyEntryData(qint64 size, QIODevice& out, const std::function<void(qint64)>& progress)
{
    if (size < 0 || size > Remaining())
        return Fail(QStringLiteral("entry of %1 bytes reaches past the package").arg(size));
    QByteArray block;
    qint64 copied = 0;
    // Copies in blocks of up to 64 KiB; `progress` receives the running total, so an entry of
    // 150000 bytes reports 65536, 131072 and 150000.
    while (copied < size) {
        block = m_stream.read(std::min(kCopyBlock, size - copied));
        if (block.isEmpty())
            return Fail(QStringLiteral("cut short at offset %1").arg(m_stream.pos()));
        if (out.write(block) != block.size())
            return Fail(QStringLiteral("cannot write: %1").arg(out.errorString()));
        copied += block.size();
        if (progress)
            progress(copied);
    }
    return true;
}

bool TPackageReader::ExtractPackageFile(const QString& path)
{
    // m_created tells the caller whether a file was made even when the copy then failed, so it can
    // still be removed.
    m_created = false;
    const std::int32_t size = ReadPackageInt();
    if (!m_error.isEmpty())
        return false;
    if (size < 0 || size > Remaining())
        return Fail(QStringLiteral("entry for %1 claims %2 bytes, %3 are left").arg(path).arg(size).arg(Remaining()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fail(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    m_created = true;
    return CopyEntryData(size, file) && (file.flush() || Fail(QStringLiteral("cannot write %1").arg(path)));
}

bool TPackageReader::ExtractStartEntries(const QString& tempDir, QStringList& written)
{
    m_error.clear();
    // Reads start entries one after another from the first, in the order CheckEntries recorded,
    // each as a size field and its data; when all succeed the stream stands at the first install
    // entry.
    m_stream.seek(m_firstStartEntry);
    for (const TPackageEntry& entry : m_startEntries) {
        const QString path = tempDir + QLatin1Char('/') + entry.Name;
        const bool extracted = ExtractPackageFile(path);
        // A created path is listed once even if its extraction fails, and the first failure stops
        // the rest.
        if (m_created && !written.contains(path))
            written.append(path);
        if (!extracted)
            return false;
    }
    return true;
}

// Counts data bytes only, not the name and size fields around them.
qint64 TPackageReader::InstallSize() const
{
    qint64 total = 0;
    for (const TPackageEntry& entry : m_installEntries)
        total += entry.Size;
    return total;
}
