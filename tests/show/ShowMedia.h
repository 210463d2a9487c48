#pragma once
// Media for show tests, made by ffmpeg at run time: solid-colour Flash movies (MJPEG in SWF),
// movies, Real media clips and tones, so that screenshots can tell each item by its colour.

#include <QString>

namespace showmedia {

// `colour` is an ffmpeg colour name or 0xRRGGBB. Each fails the current test when ffmpeg fails.
QString MakeSwf(const QString& folder, const QString& name, const QString& colour, int width, int height, int rate,
                int frames);
// The same with an MP3 soundtrack: a tone of `frequency` Hz as long as the frames.
QString MakeSwfWithTone(const QString& folder, const QString& name, const QString& colour, int width, int height,
                        int rate, int frames, int frequency);
QString MakeMovie(const QString& folder, const QString& name, const QString& colour, int width, int height,
                  double seconds);
QString MakeRealClip(const QString& folder, const QString& name, const QString& colour, int width, int height,
                     double seconds);
QString MakeTone(const QString& folder, const QString& name, int frequency, double seconds);
// Bytes no decoder recognises, under `name`.
QString MakeNoise(const QString& folder, const QString& name, int bytes);

}  // namespace showmedia
