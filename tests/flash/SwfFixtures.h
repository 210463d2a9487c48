#pragma once
// Test fixtures made by third-party tools at run time: SWF movies written by ffmpeg, and
// the same movies re-packed with zlib or LZMA compression.
#include <QByteArray>
#include <QString>

namespace swffixtures {

// Writes an ffmpeg test-pattern movie (`testsrc`, MJPEG in SWF) of `frames` frames into
// `folder` and returns its path; fails the current test when ffmpeg fails.
QString MakeFfmpegSwf(const QString& folder, const QString& name, int width, int height, int rate,
                      int frames);

// The PNG that ffmpeg writes for frame `frame` (0-based) of the same test pattern.
QString MakeFfmpegPng(const QString& folder, const QString& name, int width, int height, int rate,
                      int frame);

// A movie written by the FreeHEP SWF writer (Java) and the PNG that Java2D draws of the
// same picture, `pngScale` times the movie's size: shapes, a gradient, strokes, `shapes`
// small shapes and, with `text`, a word. Returns the two paths; fails the current test
// when Java fails.
struct FreeHepDrawing {
    QString swf;
    QString png;
};
FreeHepDrawing MakeFreeHepSwf(const QString& folder, const QString& name, int width, int height, int shapes,
                              bool text, int pngScale = 1);

// An uncompressed (FWS) movie re-packed as CWS (zlib) or ZWS (LZMA), as Flash writers do.
QByteArray CompressZlib(const QByteArray& fws);
QByteArray CompressLzma(const QByteArray& fws);

}  // namespace swffixtures
