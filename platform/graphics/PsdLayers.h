#pragma once
// The layers of a Photoshop document, and their composite as Photoshop shows it, for the
// documents saved without a merged image of their own.

#include "platform/graphics/PsdChannels.h"

#include <QImage>
#include <QRect>

#include <vector>

struct TPsdLayer {
    struct TChannel {
        int Id = 0;            // 0.. colour, -1 transparency, -2 layer mask
        QByteArrayView Data;   // compression field and the data after it
    };
    QRect Bounds;              // in the document's pixels; may reach beyond them
    std::vector<TChannel> Channels;
    QByteArrayView BlendMode;  // four-letter key: "norm", "mul ", "scrn"...
    int Opacity = 255;
    int Fill = 255;            // opacity of the content without the layer's effects
    bool Clipped = false;      // clipped to the layer below it
    bool Hidden = false;
    int Section = 0;           // 1, 2: a group's own record; 3: a group's end marker
    QRect MaskBounds;          // empty: no layer mask (or a disabled one)
    int MaskDefault = 255;     // the mask outside its bounds
};

// Reads the layer records and locates their channel data (`layerInfo` starts with the layer
// count); the layers come bottom first. Returns the fault, or "".
QString ReadPsdLayers(QByteArrayView layerInfo, std::vector<TPsdLayer>& layers);

// Composites the visible layers over a transparent canvas of the document's size: bounds,
// opacity, fill, clipping, layer masks, groups (hidden ones hide what they hold, their
// opacity carries to what they hold) and the common blend modes. Returns the fault, or "".
QString CompositePsdLayers(const TPsdHeader& h, const std::vector<TPsdLayer>& layers, QByteArrayView palette,
                           QImage& image);
