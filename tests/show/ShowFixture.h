#pragma once
// A package for show tests: the engine's globals pointed at a fresh package, a temp folder and
// an archive path of their own, and helpers that add picture items backed by real files.

#include "saver/SaverGlobals.h"
#include "saver/package/UnitScreenSaverFile.h"

#include <QImage>
#include <QString>
#include <gtest/gtest.h>

#include <memory>

class ShowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A solid-colour picture file of `size`, added as an external picture item.
    TItemRecord& AddPicture(QRgb colour, const QByteArray& caption = {}, QSize size = {64, 48});
    // An item of any kind and offset, added as given.
    TItemRecord& AddItem(std::uint8_t kind, std::int32_t offset, const QByteArray& fileName);

    QString Folder;
    std::unique_ptr<TMulitFile> Package;
    int PictureCount = 0;
};

// The colour in the middle of a picture, with JPEG noise allowed for.
bool SameColour(QRgb a, QRgb b, int tolerance = 8);
