/*
 * Serialises a TestPackage into setup-file bytes in this order: the image, then the header fields
 * in kHeaderFields order, then the start entries as size and bytes. Install entries follow as
 * name, size and bytes, then an optional -1 end marker, the tail, and a trailer made of the start
 * offset and the magic. Strings are stored as a 4-byte little-endian length followed by their
 * bytes; every other field is a 4-byte integer. The constructor seeds every header field, so
 * Header() finds a value for each one. The raw overrides swap in lengths, sizes, a truncated
 * header or an offset so that broken packages can be built.
 */
#include "TestPackage.h"

#include "TestFiles.h"

#include <QFile>
#include <QtEndian>

namespace setuptest {

// Header() writes the fields in exactly this order, so it is the file layout the reader must
// follow.
const char* const kHeaderFields[23] = {
    "Name", "Copyright", "WebAddress", "LicenseFile", "InfoBeforeFile", "InfoAfterFile",
    "GradientStartColor", "GradientEndColor", "GradientDirection", "ShowBackdrop", "StartMenuFolder", "WebLink",
    "UninstallLink", "ConfigureLink", "RunLink", "DesktopIcon", "DesktopLinkName", "IconFile", "BackdropPicture",
    "HasBackdropPicture", "Readme", "ReadmeFromBefore", "ThemeName",
};

namespace {

// The value is always written as 4 bytes in little-endian order, whatever the host's byte order
// is.
void AppendInt(QByteArray& bytes, std::int32_t value)
{
    char raw[4];
    qToLittleEndian(value, raw);
    bytes.append(raw, 4);
}

// The length prefix is the byte count of the text. An empty text writes just a zero length.
void AppendString(QByteArray& bytes, const QByteArray& text)
{
    AppendInt(bytes, std::int32_t(text.size()));
    bytes.append(text);
}

}  // namespace

bool IsStringField(const QString& field)
{
    static const QStringList strings = {"Name", "Copyright", "WebAddress", "LicenseFile", "InfoBeforeFile",
                                        "InfoAfterFile", "DesktopLinkName", "IconFile", "BackdropPicture",
                                        "ThemeName"};
    return strings.contains(field);
}

// Every header field starts as an empty string or 0. This way Strings.at and Ints.at in Header()
// never throw for a field no test set.
TestPackage::TestPackage()
{
    for (const char* field : kHeaderFields) {
        if (IsStringField(QLatin1String(field)))
            Strings[QLatin1String(field)] = {};
        else
            Ints[QLatin1String(field)] = 0;
    }
}

TestPackage TestPackage::Minimal()
{
    TestPackage package;
    package.Set("Name", "Demo");
    package.InstallEntries = {{"Demo.scr", "#!/bin/sh\necho engine\n"}, {"Demo.ssp", "settings"}, {"Demo.mda", "media"}};
    return package;
}

TestPackage& TestPackage::Set(const QString& field, const QByteArray& text)
{
    Strings[field] = text;
    return *this;
}

TestPackage& TestPackage::SetInt(const QString& field, std::int32_t value)
{
    Ints[field] = value;
    return *this;
}

QByteArray TestPackage::Header() const
{
    QByteArray bytes;
    for (const char* name : kHeaderFields) {
        const QString field = QLatin1String(name);
        // A raw length replaces the whole field: only those 4 bytes are written and none of the
        // string's bytes, so what follows is read out of step.
        if (RawLengths.count(field))
            AppendInt(bytes, RawLengths.at(field));
        else if (IsStringField(field))
            AppendString(bytes, Strings.at(field));
        else
            AppendInt(bytes, Ints.at(field));
    }
    return bytes;
}

// This counts the full header even when HeaderBytes cuts short what Bytes() writes.
qint64 TestPackage::HeaderEnd() const { return Image.size() + Header().size(); }

QByteArray TestPackage::Bytes() const
{
    // HeaderBytes keeps only that many header bytes. For example, 4 keeps just the length of Name.
    QByteArray bytes = Image + (HeaderBytes ? Header().left(*HeaderBytes) : Header());
    for (const QByteArray& entry : StartEntries) {
        AppendInt(bytes, std::int32_t(entry.size()));
        bytes.append(entry);
    }
    for (int i = 0; i < int(InstallEntries.size()); ++i) {
        AppendString(bytes, InstallEntries[i].first);
        // A raw size is written, but the real bytes are still appended, so the stored size and the
        // data can disagree.
        AppendInt(bytes, RawInstallSizes.count(i) ? RawInstallSizes.at(i) : std::int32_t(InstallEntries[i].second.size()));
        bytes.append(InstallEntries[i].second);
    }
    // The -1 is written where the next install entry's name length would be.
    if (EndMarker)
        AppendInt(bytes, -1);
    bytes.append(Tail);
    // By default the start offset is the image size, which is where the header begins.
    AppendInt(bytes, StartOffset.value_or(std::int32_t(Image.size())));
    AppendInt(bytes, std::int32_t(Magic));
    return bytes;
}

QString WritePackage(const TestPackage& package, const QString& path)
{
    testfiles::WriteFile(path, package.Bytes());
    return path;
}

// The built Install program becomes the image when it can be opened; otherwise the default image
// text stays. The written file is then made executable for its owner.
QString WriteSetupProgram(TestPackage package, const QString& path)
{
    QFile program(testfiles::BuiltProgram("setup/Install"));
    if (program.open(QIODevice::ReadOnly))
        package.Image = program.readAll();
    WritePackage(package, path);
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

}  // namespace setuptest
