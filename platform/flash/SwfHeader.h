#pragma once
// What a SWF file says about itself in its header: version, stage size, frame rate and
// frame count. Cheap: only the start of the file is read and decompressed.
#include <QByteArray>
#include <QRect>
#include <QString>
#include <optional>

struct SwfHeaderInfo {
    char signature = 'F';   // 'F' stored, 'C' zlib-compressed, 'Z' LZMA-compressed
    int version = 0;
    int frameWidth = 0;     // stage size in pixels (twips / 20, rounded)
    int frameHeight = 0;
    double frameRate = 0;   // frames per second, as declared (8.8 fixed point)
    int frameCount = 0;     // as declared; some writers (ffmpeg) declare 0
};

// Reads the header of the SWF file at `path`. On failure returns nothing and, when `error`
// is given, a message naming the fault ("SWF: frame size 40000x300 exceeds ...").
std::optional<SwfHeaderInfo> ReadSwfHeader(const QString& path, QString* error);

// The same for a file already in memory.
std::optional<SwfHeaderInfo> ParseSwfHeader(const QByteArray& file, QString* error);

namespace swf {
class BitReader;

// The fields that open the (decompressed) body: frame rectangle in twips, rate and count.
struct BodyHeader {
    QRect frameTwips;
    double frameRate = 0;
    int frameCount = 0;
};
// Reads them from the start of the body and checks the stage size against its cap.
std::optional<BodyHeader> ReadBodyHeader(BitReader& reader, QString* error);
}  // namespace swf
