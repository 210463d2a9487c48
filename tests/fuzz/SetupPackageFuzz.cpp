// Feeds arbitrary bytes to the setup package reader as if they were the setup's own file.
// A damaged package must be refused cleanly; an accepted one must only name bare files and
// entries that lie inside the file, and its install entries must read back in full.
#include "common/UnitGlobe.h"
#include "setup/PackageReader.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    TPackageReader reader(stream);
    TInstallData header;
    if (!reader.Open(header))
        return 0;
    const auto inside = [&](const TPackageEntry& entry) {
        return entry.Offset >= 0 && entry.Size >= 0 && entry.Offset + entry.Size <= qint64(size);
    };
    if (header.Name.isEmpty())
        __builtin_trap();
    for (const TPackageEntry& entry : reader.StartEntries()) {
        if (!inside(entry) || entry.Name.contains(QLatin1Char('/')))
            __builtin_trap();
    }
    stream.seek(reader.StartEntries().empty() ? stream.pos()
                                              : reader.StartEntries().back().Offset + reader.StartEntries().back().Size);
    TPackageEntry entry;
    std::size_t count = 0;
    while (reader.ReadInstallEntry(entry)) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        if (!inside(entry) || entry.Name.contains(QLatin1Char('/')) || !reader.CopyEntryData(entry.Size, out) ||
            out.size() != entry.Size)
            __builtin_trap();
        ++count;
    }
    if (!reader.LastError().isEmpty() || count != reader.InstallEntries().size())
        __builtin_trap();
    return 0;
}
