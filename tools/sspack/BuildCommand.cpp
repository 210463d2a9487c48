/*
 * Builds a screen saver package in a folder as a media archive (.mda) and a settings file (.ssp).
 * WriteArchive copies each distinct source file into the archive. It writes each file's offset and
 * size through the pointers in the plan's stored list. BuildPackage writes the archive first, so
 * those slots are filled before WriteSettings serializes the fields. Both files go through
 * QSaveFile, so a target is replaced only on commit.
 */
#include "tools/sspack/BuildCommand.h"

#include "saver/package/SettingsFormat.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <map>
#include <vector>

namespace {

// Offsets and sizes are stored as 32-bit signed values, so the archive may not grow past their
// largest value.
constexpr qint64 kLargestArchive = std::numeric_limits<std::int32_t>::max();

// Appends one file to the archive; false with the reason on failure.
bool AppendFile(QSaveFile& archive, const QString& path, std::vector<char>& buffer, QString& error)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: %2").arg(path, source.errorString());
        return false;
    }
    for (;;) {
        const qint64 got = source.read(buffer.data(), qint64(buffer.size()));
        if (got < 0) {
            error = QStringLiteral("%1: %2").arg(path, source.errorString());
            return false;
        }
        if (got == 0)
            return true;
        if (archive.write(buffer.data(), got) != got) {
            error = QStringLiteral("%1: %2").arg(archive.fileName(), archive.errorString());
            return false;
        }
    }
}

bool WriteArchive(BuildPlan& plan, const QString& path, QString& error)
{
    QSaveFile archive(path);
    if (!archive.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("%1: %2").arg(path, archive.errorString());
        return false;
    }
    // One 4 MiB buffer is reused across all appended files.
    std::vector<char> buffer(std::size_t(4) << 20);
    // Keyed by source path, so a file listed twice is stored once and both entries get the same
    // offset and size.
    std::map<QString, std::pair<std::int32_t, std::int32_t>> placed;  // source -> offset, size
    for (const StoredSource& source : plan.stored) {
        auto found = placed.find(source.path);
        if (found == placed.end()) {
            const qint64 offset = archive.pos();
            if (!AppendFile(archive, source.path, buffer, error))
                return false;
            // The check runs after the append: a file that carries the archive past 2^31 - 1 bytes
            // fails the build.
            if (archive.pos() > kLargestArchive) {
                error = QStringLiteral("%1: the media archive would pass 2 GiB, more than offsets can address").arg(path);
                return false;
            }
            // Both casts fit because of the size check just before.
            found = placed.emplace(source.path, std::pair{std::int32_t(offset), std::int32_t(archive.pos() - offset)}).first;
        }
        *source.offset = found->second.first;
        *source.size = found->second.second;
    }
    // Until commit the target file is untouched; an early return discards the temporary file.
    if (!archive.commit()) {
        error = QStringLiteral("%1: %2").arg(path, archive.errorString());
        return false;
    }
    return true;
}

bool WriteSettings(const TPackageFields& fields, const QString& path, QString& error)
{
    QSaveFile file(path);
    const QByteArray bytes = SerializeSettings(fields);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

}  // namespace

QStringList BuildPackage(BuildPlan& plan, const QString& outDir, QString& error)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(outDir)) {
        error = QStringLiteral("%1: cannot create the folder").arg(outDir);
        return {};
    }
    const QString base = QDir(outDir).filePath(plan.name);
    QStringList written;
    if (!plan.stored.empty()) {
        if (!WriteArchive(plan, base + ".mda", error))
            return {};
        written << base + ".mda";
    }
    // If the settings cannot be written, the archive already written is removed again, and an
    // empty list reports the failure.
    if (!WriteSettings(*plan.fields, base + ".ssp", error)) {
        for (const QString& path : written)
            QFile::remove(path);
        return {};
    }
    written << base + ".ssp";
    return written;
}
