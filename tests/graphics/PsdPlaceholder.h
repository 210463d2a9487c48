#pragma once
// Photoshop documents as saved without compatibility, made from documents GIMP wrote.

#include <QByteArray>

// The version resource of a document: whether its merged image is a real one.
QByteArray PsdVersionResource(bool realMergedData);

// The document with its merged image replaced by the white placeholder such documents
// carry (raw, every channel 255), and the version resource telling that it is no real one.
QByteArray WithPlaceholderMergedImage(QByteArray psd);

// Where the layer records start in a document: the offset of its layer count.
qsizetype PsdLayerCountOffset(const QByteArray& psd);

// The document with every zip-compressed layer channel (compression 2) stored again with
// prediction (compression 3): each row as the differences between neighbouring samples.
QByteArray WithPredictedZipLayers(const QByteArray& psd);
