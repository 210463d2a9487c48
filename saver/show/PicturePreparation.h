#pragma once
// The composition of one picture frame of the show: the picture read (media archive, file or
// program folder), decoded at the size it is shown at, and placed over a copy of the
// background. Uses nothing of the window, so it runs on a worker thread.

#include "saver/package/ItemList.h"

#include <QImage>
#include <QString>

struct TPictureJob {
    QImage Background;           // screen-sized in device pixels; the frame starts as a copy of it
    TItemRecord Item;
    QString MediaFileName;       // the media archive
    QString AppDir;              // where items with Offset -2 are looked up
    bool EnlargeFit = false;
    bool Tile = false;
    bool RandomPosition = false;
};

struct TPreparedPicture {
    QImage Frame;   // the background's size and pixel ratio; null on failure
    QString Error;  // why there is no frame
    explicit operator bool() const { return !Frame.isNull(); }
};

// Reads, decodes, scales and places the item's picture. A missing external file gives a black
// screen-sized picture; an unreadable archive range or a picture that does not decode fails.
TPreparedPicture PreparePicture(const TPictureJob& job);
