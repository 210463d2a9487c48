/*
 * Each show test gets its own package and temp folder: SetUp points the engine's globals at them,
 * TearDown clears the package pointer, and the helpers write picture files and add items for them.
 */
#include "ShowFixture.h"

#include "TestFiles.h"

#include <QDir>

void ShowFixture::SetUp()
{
    Folder = testfiles::MakeTempFolder();
    Package = std::make_unique<TMulitFile>();
    Package->ImageInterval = 1;
    SaverFile = Package.get();
    RunMode = TRunMode::Show;
    TempDir = Folder + "/temp";
    QDir().mkpath(TempDir);
    MediaFileName = Folder + "/package.mda";
    AppDir = Folder;
    FlashAvailable = true;
    RealAvailable = false;
    MediaPlayerAvailable = false;
}

void ShowFixture::TearDown()
{
    // Cleared because Package is destroyed with the fixture after TearDown, which would leave the
    // global pointing at a freed package.
    SaverFile = nullptr;
}

TItemRecord& ShowFixture::AddPicture(QRgb colour, const QByteArray& caption, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // Pre-increment numbers files from 1, so each call writes a new name such as picture1.png.
    const QString path = QStringLiteral("%1/picture%2.png").arg(Folder).arg(++PictureCount);
    EXPECT_TRUE(image.save(path));
    TItemRecord& item = AddItem(ItemKindPicture, OffsetExternalFile, path.toLocal8Bit());
    item.Caption = caption;
    return item;
}

TItemRecord& ShowFixture::AddItem(std::uint8_t kind, std::int32_t offset, const QByteArray& fileName)
{
    TItemRecord record;
    record.Kind = kind;
    record.Offset = offset;
    record.FileName = fileName;
    return Package->MediaItems.Add(std::move(record));
}

bool SameColour(QRgb a, QRgb b, int tolerance)
{
    // Alpha is ignored: with tolerance 8, (250,3,0) matches (255,0,0), since the differences are
    // 5, 3 and 0.
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}
