// sspack build records the size of photographs upright, as the show's picture loader turns
// them by their camera orientation.
#include "SspackRun.h"
#include "TestFiles.h"
#include "saver/package/UnitScreenSaverFile.h"

#include <QSize>
#include <gtest/gtest.h>

namespace {

struct TOrientedCase {
    const char* File;
    int Orientation;  // written by exiftool; 0: none
    QSize Recorded;
};

class SspackPictureSize : public testing::TestWithParam<TOrientedCase> {};

TEST_P(SspackPictureSize, RecordsTheUprightSize)
{
    const TOrientedCase& c = GetParam();
    const QString folder = testfiles::MakeTempFolder();
    const QString picture = folder + "/" + c.File;
    // Every picture starts out 64x48, in landscape.
    ASSERT_EQ(RunProgram("convert", {"-size", "64x48", "gradient:red-blue", picture}).exitCode, 0);
    if (c.Orientation != 0) {
        // -n writes the orientation as a plain number, and -overwrite_original leaves no backup
        // copy beside the picture.
        const ProcessResult tagged = RunProgram("exiftool", {"-q", "-n", QStringLiteral("-Orientation=%1").arg(c.Orientation),
                                                             "-overwrite_original", picture});
        ASSERT_EQ(tagged.exitCode, 0) << tagged.err.constData();
    }
    // An External item leaves the picture outside the archive, so sspack only measures it.
    testfiles::WriteFile(folder + "/Pack.json",
                         QStringLiteral(R"({"MediaItems": [{"External": "%1"}]})").arg(picture).toUtf8());
    const ProcessResult built = RunSspack({"build", folder + "/Pack.json", folder + "/out"});
    ASSERT_EQ(built.exitCode, 0) << built.err.constData();
    TMulitFile package;
    ASSERT_TRUE(package.OpenFile(folder + "/out/Pack.ssp", false)) << package.LastError().toStdString();
    ASSERT_EQ(package.MediaItems.Count(), 1);
    const TItemRecord& item = package.MediaItems.Records()[0];
    EXPECT_EQ(QSize(item.Width, item.Height), c.Recorded);
}

// EXIF orientations 5 to 8 include a quarter turn, so width and height swap. Orientations 2 and 3
// only mirror or turn the picture half round, so it stays 64x48. The TIFF cases check the same
// rule for a second format.
const TOrientedCase OrientedCases[] = {
    {"plain.jpg", 0, QSize(64, 48)},   {"mirrored.jpg", 2, QSize(64, 48)}, {"upside.jpg", 3, QSize(64, 48)},
    {"left.jpg", 6, QSize(48, 64)},    {"right.jpg", 8, QSize(48, 64)},    {"transposed.jpg", 5, QSize(48, 64)},
    {"left.tif", 6, QSize(48, 64)},    {"plain.tif", 0, QSize(64, 48)},
};

INSTANTIATE_TEST_SUITE_P(Photographs, SspackPictureSize, testing::ValuesIn(OrientedCases),
                         [](const testing::TestParamInfo<TOrientedCase>& info) {
                             std::string name = info.param.File;
                             // GoogleTest names may hold only letters, digits and underscores, so
                             // the first dot becomes _ and left.jpg gives left_jpg. The extension
                             // is kept so that left.jpg and left.tif get distinct names. Each File
                             // must contain a dot.
                             name[name.find('.')] = '_';
                             return name;
                         });

}  // namespace
