#include "common/UnitGlobe.h"

#include <gtest/gtest.h>

namespace {

TEST(MediaKind, FromTheExtensionAsASubstringOfEachKindsList)
{
    struct {
        const char* name;
        TMediaKind kind;
    } cases[] = {
        {"photo.JPG", MediaKindPicture},
        {"/home/me/pics/photo.jpeg", MediaKindPicture},
        {"scan.tiff", MediaKindPicture},
        {"scan.tif", MediaKindPicture},     // a partial extension matches its first list
        {"x.jpe", MediaKindPicture},
        {"x.wm", MediaKindPicture},         // ".wm" is part of ".wmf" before ".wmv"
        {"x.r", MediaKindPicture},          // ".r" is part of ".rle"
        {"trailing.", MediaKindPicture},    // a bare "." is part of every list; pictures come first
        {"anim.swf", MediaKindFlash},
        {"x.s", MediaKindFlash},
        {"clip.MPEG", MediaKindMovie},
        {"clip.mov", MediaKindMovie},
        {"x.mp", MediaKindMovie},
        {"x.m", MediaKindMovie},
        {"clip.rm", MediaKindReal},
        {"list.ram", MediaKindReal},
        {"x.ra", MediaKindReal},
        {"song.mp3", MediaKindAudio},
        {"tune.MID", MediaKindAudio},
        {"notes.txt", MediaKindNone},
        {"noextension", MediaKindNone},
        {"folder.jpg/file", MediaKindNone}, // the dot lies in a folder name
        {"C:\\pics.v2\\photo", MediaKindNone},
        {"", MediaKindNone},
        {"png.png", MediaKindNone},         // not in any list
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMediaKind(QString::fromUtf8(c.name)), c.kind) << c.name;
}

TEST(FileExtension, KeepsTheStoredCaseAndTheDot)
{
    EXPECT_EQ(FileExtension("C:\\Pics\\PHOTO.JPG"), ".JPG");
    EXPECT_EQ(FileExtension("http://host/a.b/c"), "");
    EXPECT_EQ(FileExtension("archive.tar.gz"), ".gz");
    EXPECT_EQ(FileExtension("name."), ".");
}

}  // namespace
