/*
 * Appends a setup package to a program image already in `out` as a stream of little-endian 32-bit
 * integers, length-prefixed Windows-1252 strings and size-prefixed file contents. PackageOut wraps
 * the device and the caller's error string: each writer stores a reason and returns false on
 * failure, so WriteSetupPackage chains them with && and stops at the first failure. The layout is
 * the header fields, then the start entries, then the install entries as name and contents, then a
 * trailer holding an end marker, the package's start offset and the magic value.
 */
#include "tools/sspack/SetupPackageWriter.h"

#include "common/Ansi1252.h"
#include "setup/PackageReader.h"

#include <QFile>
#include <QtEndian>
#include <limits>

namespace {

class PackageOut {
public:
    PackageOut(QIODevice& out, QString& error) : m_out(out), m_error(error) {}

    bool Int(std::int32_t value)
    {
        char raw[4];
        // The bytes are little-endian whatever the host order is, so the reader sees the same
        // layout on any machine.
        qToLittleEndian(value, raw);
        return Bytes(QByteArray(raw, 4));
    }
    bool Flag(bool value) { return Int(value ? 1 : 0); }
    bool String(const QString& text)
    {
        QByteArray bytes;
        // The length prefix counts the encoded bytes, not the QString characters; for example
        // "Café" becomes 4 bytes with prefix 4.
        if (!TextToAnsi(text, bytes)) {
            m_error = QStringLiteral("\"%1\" holds a character that Windows-1252 cannot store").arg(text);
            return false;
        }
        return Int(std::int32_t(bytes.size())) && Bytes(bytes);
    }
    bool Bytes(const QByteArray& bytes)
    {
        // A short write counts as a failure, so a full disk cannot leave a silently truncated
        // entry.
        if (m_out.write(bytes) == bytes.size())
            return true;
        m_error = QStringLiteral("cannot write: %1").arg(m_out.errorString());
        return false;
    }
    // The file's size, then its bytes.
    bool File(const QString& path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            m_error = QStringLiteral("%1: %2").arg(path, file.errorString());
            return false;
        }
        // The size is checked before the cast so that a file over 2 GiB cannot wrap to a negative
        // or wrong length prefix.
        if (file.size() > std::numeric_limits<std::int32_t>::max()) {
            m_error = QStringLiteral("%1: larger than a package entry can hold (2 GiB)").arg(path);
            return false;
        }
        if (!Int(std::int32_t(file.size())))
            return false;
        // Copying in 1 MiB blocks keeps large files out of memory; an empty block before atEnd
        // means the read failed, and without this check the loop would never end.
        while (!file.atEnd()) {
            const QByteArray block = file.read(1 << 20);
            if (block.isEmpty()) {
                m_error = QStringLiteral("%1: %2").arg(path, file.errorString());
                return false;
            }
            if (!Bytes(block))
                return false;
        }
        return true;
    }

private:
    QIODevice& m_out;
    QString& m_error;
};

}  // namespace

bool WriteSetupPackage(const TSetupPackage& package, QIODevice& out, QString& error)
{
    // The package's start offset goes into the trailer so that the reader can find the package
    // from the file's end, which is why it must fit in 32 bits.
    const qint64 start = out.pos();
    if (start > std::numeric_limits<std::int32_t>::max()) {
        error = QStringLiteral("the program is too large to carry a package");
        return false;
    }
    const TInstallData& h = package.Header;
    PackageOut o(out, error);
    // The field order must match the setup's package reader exactly, because nothing in the stream
    // names the fields.
    const bool header = o.String(h.Name) && o.String(h.Copyright) && o.String(h.WebAddress) &&
                        o.String(h.LicenseFile) && o.String(h.InfoBeforeFile) && o.String(h.InfoAfterFile) &&
                        o.Int(h.GradientStartColor) && o.Int(h.GradientEndColor) && o.Int(h.GradientDirection) &&
                        o.Flag(h.ShowBackdrop) && o.Flag(h.StartMenuFolder) && o.Flag(h.WebLink) &&
                        o.Flag(h.UninstallLink) && o.Flag(h.ConfigureLink) && o.Flag(h.RunLink) &&
                        o.Flag(h.DesktopIcon) && o.String(h.DesktopLinkName) && o.String(h.IconFile) &&
                        o.String(h.BackdropPicture) && o.Flag(h.HasBackdropPicture) && o.Flag(h.Readme) &&
                        o.Flag(h.ReadmeFromBefore) && o.String(h.ThemeName);
    if (!header)
        return false;
    // Start entries in the order the reader expects them, each present by its condition.
    const std::pair<bool, const QString*> starts[] = {
        {!h.LicenseFile.isEmpty(), &package.LicensePath},   {!h.InfoBeforeFile.isEmpty(), &package.InfoBeforePath},
        {!h.InfoAfterFile.isEmpty(), &package.InfoAfterPath}, {!h.IconFile.isEmpty(), &package.IconPath},
        {h.HasBackdropPicture, &package.BackdropPath},
    };
    // An absent entry writes nothing at all; the reader decides presence from the header fields
    // written above, so each condition here must mirror those fields.
    for (const auto& [present, path] : starts) {
        if (present && !o.File(*path))
            return false;
    }
    for (const TSetupFile& file : package.InstallFiles) {
        // The stored name is written as raw bytes without conversion, with its byte count as
        // prefix.
        if (!o.Int(std::int32_t(file.StoredName.size())) || !o.Bytes(file.StoredName) || !o.File(file.SourcePath))
            return false;
    }
    // A -1 where the next name length would be marks the end of the entries; the offset and magic
    // follow, so the file's last 8 bytes locate the package.
    return o.Int(-1) && o.Int(std::int32_t(start)) && o.Int(std::int32_t(PackageMagic));
}
