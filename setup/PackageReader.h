#pragma once
// The one reader of the install package appended to the setup program.
//
// File layout: the executable image, the package, then an eight-byte trailer (int32
// absolute offset of the package, uint32 PackageMagic). The package is the header (23
// fields, see ReadHeader), the start entries (int32 size + bytes, present by the header's
// conditions), then the install entries (string name, int32 size, bytes), ended by an
// int32 -1 where the next name's length would stand. Numbers are little-endian; a string
// is an int32 length n and n bytes of Windows-1252 text (n <= 0: empty, nothing follows).
//
// Open checks the whole package before anything is written: every name that becomes a
// path is a bare file name, every size fits in the bytes that are really there, and the
// install entries end with their marker. Nothing the file claims is allocated before it
// is known to be there. After Open the stream stands at the first start entry; after
// ExtractStartEntries it stands at the first install entry.

#include "setup/InstallData.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <vector>

// The last four bytes of a setup file that carries a package.
inline constexpr std::uint32_t PackageMagic = 0xFFEEFFEE;

// One entry of the package: its name (empty for start entries, which take theirs from
// the header), the file offset of its first data byte and its size in bytes.
struct TPackageEntry {
    QString Name;
    qint64 Offset = 0;
    qint64 Size = 0;
};

class TPackageReader {
public:
    // The stream is the setup's own file, open for reading; it must outlive the reader.
    explicit TPackageReader(QIODevice& stream);

    // True when the file ends with PackageMagic. Reads only the trailer and leaves the
    // stream's position where it was.
    static bool HasPackage(QIODevice& stream);

    // Reads the trailer, the header into `data` and checks every entry. Returns false with
    // LastError() set when the file holds no package or a damaged or hostile one; `data`
    // is then left untouched. On success the stream stands at the first start entry.
    bool Open(TInstallData& data);

    // Writes the start entries that are present into `tempDir`, each under the name the
    // header gives it, in package order; appends each path this call created to `written`,
    // also when a later step fails, so exactly those can be deleted. Returns false with
    // LastError() set when a file cannot be written.
    bool ExtractStartEntries(const QString& tempDir, QStringList& written);

    // The start entries present in the package, in file order, with the header's names.
    const std::vector<TPackageEntry>& StartEntries() const { return m_startEntries; }
    // The install entries, in file order, as Open found them.
    const std::vector<TPackageEntry>& InstallEntries() const { return m_installEntries; }
    // Sum of the install entries' sizes in bytes.
    qint64 InstallSize() const;

    // Reads a string at the stream's position: an int32 length n, then n bytes when n > 0.
    // Returns the bytes; a length reaching past the package sets LastError() and gives "".
    QByteArray ReadPackageString();
    // Reads an int32 at the stream's position; past the package sets LastError(), gives 0.
    std::int32_t ReadPackageInt();
    // Creates the file at `path` (overwriting one that is there), reads an int32 size and
    // copies that many bytes into it. Returns false with LastError() set when the size is
    // negative or reaches past the package, or the file cannot be written.
    bool ExtractPackageFile(const QString& path);

    // Reads the next install entry's name and size and leaves the stream at its first
    // data byte. Returns false at the end marker (LastError() empty) or on a damaged entry
    // (LastError() set).
    bool ReadInstallEntry(TPackageEntry& entry);
    // Copies `size` bytes from the stream into `out` in blocks, calling `progress` with
    // the bytes copied so far after each block. Returns false with LastError() set when
    // the package or `out` fails.
    bool CopyEntryData(qint64 size, QIODevice& out, const std::function<void(qint64 copied)>& progress = {});

    // Why the last operation failed, naming the package and the fault; empty when it did not.
    QString LastError() const { return m_error; }

private:
    bool ReadTrailer(qint64& packageStart);
    bool ReadHeaderFields(TInstallData& data, qint64 packageStart);
    bool CheckEntries(const TInstallData& data);
    bool Fail(const QString& fault);
    qint64 Remaining() const;

    QIODevice& m_stream;
    qint64 m_packageEnd = 0;   // offset of the trailer: nothing of the package lies beyond
    qint64 m_firstStartEntry = 0;
    bool m_created = false;  // the last ExtractPackageFile created its file
    std::vector<TPackageEntry> m_startEntries;
    std::vector<TPackageEntry> m_installEntries;
    QString m_error;
};
