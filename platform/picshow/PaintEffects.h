#pragma once
// The paint effects: whole-frame fades and mosaics.

#include <QImage>

namespace picshow {

void CrossFade(const QImage& from, const QImage& to, float t, QImage& frame);
void FadeThroughBlack(const QImage& from, const QImage& to, float t, QImage& frame);
void FadeThroughWhite(const QImage& from, const QImage& to, float t, QImage& frame);
// The old picture breaks into ever larger squares of one colour until half way, then the
// new picture comes back from the largest squares to full detail.
void Mosaic(const QImage& from, const QImage& to, float t, QImage& frame);
// As Mosaic, with the two pictures' squares cross-fading all the way.
void MosaicFade(const QImage& from, const QImage& to, float t, QImage& frame);

}  // namespace picshow
