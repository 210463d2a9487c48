#pragma once
// Reading and drawing the small movies the tests write, as the player does.
#include "platform/flash/SwfPlayer.h"

#include <QByteArray>
#include <QImage>
#include <memory>

namespace swftest {

// The movie of a whole SWF file; null, with a test failure naming the reader's error, when
// it cannot be read.
std::shared_ptr<const swf::Movie> LoadMovie(const QByteArray& file);

// The player's current frame drawn over white into a 100 x 100 image.
QImage RenderFrame(const swf::Player& player);

}  // namespace swftest
