// The three icons both programs carry.
#include "TestFiles.h"
#include "common/ProgramIcons.h"

#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// For each index, the written file must equal the resource's bytes and must load as a 64 by 64 PNG
// with alpha that differs from every icon before it.
TEST(ProgramIcons, ThreeDistinctPicturesAreWrittenAsPngFiles)
{
    const QString folder = testfiles::MakeTempFolder();
    QList<QImage> icons;
    for (int index = 0; index < ProgramIconCount; ++index) {
        const QString path = folder + QString("/Night Sky-%1.png").arg(index);
        ASSERT_TRUE(WriteProgramIcon(index, path));
        QFile resource(ProgramIconResource(index));
        ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
        EXPECT_EQ(testfiles::ReadFile(path), resource.readAll());
        QImage icon;
        ASSERT_TRUE(icon.load(path, "PNG")) << index;
        EXPECT_EQ(icon.size(), QSize(64, 64));
        EXPECT_TRUE(icon.hasAlphaChannel());
        // Comparing with each earlier icon covers every pair.
        for (const QImage& other : icons)
            EXPECT_NE(icon, other) << index;
        icons += icon;
    }
}

TEST(ProgramIcons, IndexesOutsideTheThreeAreRefused)
{
    const QString folder = testfiles::MakeTempFolder();
    // Indexes 3 and -1 are refused and leave no file.
    EXPECT_FALSE(WriteProgramIcon(3, folder + "/x.png"));
    EXPECT_FALSE(WriteProgramIcon(-1, folder + "/x.png"));
    EXPECT_FALSE(QFile::exists(folder + "/x.png"));
    // A valid index still fails when the target's folder is missing: no folder is created.
    EXPECT_FALSE(WriteProgramIcon(0, folder + "/missing/x.png"));
}

}  // namespace
