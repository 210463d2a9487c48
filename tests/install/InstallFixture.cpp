/*
 * Builds install packages in memory and gives each install test a private home. SetUp points HOME
 * and XDG_DATA_HOME into a fresh temp folder and TearDown restores them, so the two always run as
 * a pair. Install packs the entries, wraps them in a read-only buffer and runs the install step
 * with a fresh progress recorder. Tree then lists what exists, so tests can compare the home
 * before and after.
 */
#include "InstallFixture.h"

#include "../system/DesktopTools.h"
#include "TestFiles.h"
#include "common/Ansi1252.h"
#include "common/UnitGlobe.h"

#include <QDir>
#include <QDirIterator>
#include <QtEndian>

namespace {

// Four little-endian bytes, the form every size in a package takes; for example 5 becomes 05 00 00
// 00.
QByteArray Int32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

}  // namespace

QByteArray PackageEntries(const QList<TTestEntry>& entries)
{
    QByteArray package;
    for (const TTestEntry& entry : entries)
        package += Int32(entry.Name.size()) + entry.Name + Int32(entry.Bytes.size()) + entry.Bytes;
    // A name size of -1 ends the entries; the zero and the four fixed bytes after it make the
    // eight-byte trailer.
    return package + Int32(-1) + Int32(0) + QByteArray("\xEE\xFF\xEE\xFF", 4);
}

void InstallTest::SetUp()
{
    Root = testfiles::MakeTempFolder();
    Home = Root + "/home";
    DataHome = Root + "/data";
    m_oldHome = qgetenv("HOME");
    m_oldDataHome = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", Home.toLocal8Bit());
    qputenv("XDG_DATA_HOME", DataHome.toLocal8Bit());
    // What a desktop user has before any install.
    QDir().mkpath(Home + "/Desktop");
    QDir().mkpath(DataHome + "/applications");
    QDir().mkpath(Root + "/tmp");

    SystemFolder = GetSystemDir();
    QDir().rmdir(SystemFolder);  // made when asked for; a user has none before the first install
    Record = Root + "/record.txt";
    Data.Name = "Night Sky";
    Place.SystemFolder = SystemFolder;
    Place.TempFolder = Root + "/tmp";
    // Folders the install asks to open are collected here rather than shown, so tests can check
    // them.
    Place.OpenFolder = [this](const QString& folder) { Opened += folder; };
}

void InstallTest::TearDown()
{
    qputenv("HOME", m_oldHome);
    qputenv("XDG_DATA_HOME", m_oldDataHome);
}

TInstallReport InstallTest::Install(const QList<TTestEntry>& entries)
{
    QByteArray bytes = PackageEntries(entries);
    QBuffer package(&bytes);
    package.open(QIODevice::ReadOnly);
    // Reset for each run, so a test that installs twice sees only the second run's total, files
    // and blocks.
    Progress = TProgressRecorder();
    return RunInstallStep(Data, package, Place, &Progress);
}

QList<TTestEntry> InstallTest::SaverEntries() const
{
    const QString script = Root + "/recorder.sh";
    desktoptools::WriteRecorder(script, Record);
    QByteArray name;
    // Entry names are stored in Windows-1252, so the product name must convert; a failure is
    // reported while the test goes on.
    EXPECT_TRUE(TextToAnsi(Data.Name, name));
    return {
        {name + ".scr", testfiles::ReadFile(script)},
        {name + ".ssp", QByteArray("settings")},
        {name + ".mda", QByteArray(40000, 'm')},
    };
}

QString InstallTest::MenuFolder() const
{
    return DataHome + "/applications/" + Data.Name;
}

QStringList InstallTest::Tree() const
{
    QStringList entries;
    QDirIterator it(Root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries += it.next().mid(Root.size() + 1);
    // The recorder script and its output are test tools rather than install results, so they are
    // not counted.
    entries.removeAll("record.txt");
    entries.removeAll("recorder.sh");
    entries.sort();
    return entries;
}
