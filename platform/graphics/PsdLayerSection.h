#pragma once
// The layer and mask section of a Photoshop document: what it says about the merged image,
// and where its layer records are.

#include <QByteArrayView>

struct TPsdLayerSection {
    // The layer records and their channel data, starting with the layer count; empty when
    // the document has no layers.
    QByteArrayView LayerInfo;
    // The document's first extra channel holds the merged image's transparency. Without this
    // signal, extra channels are saved selections.
    bool MergedAlpha = false;
};

// Reads the section (without its length field). 16- and 32-bit documents keep their layers
// in a tagged block of the section's own. A damaged section gives an empty result: the
// merged image is still shown.
TPsdLayerSection ReadPsdLayerSection(QByteArrayView section);
