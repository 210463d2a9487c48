#pragma once
// Reads a whole SWF movie: the container, then every tag through the bounds-checked
// reader. Tags the player does not use (video, buttons, ActionScript 3, ...) are
// skipped by their length; a file that ends early keeps the frames read before the end.
#include "platform/flash/SwfMovie.h"

#include <QString>
#include <optional>
#include <vector>

namespace swf {

// One tag of the main timeline as the file stores it, for listings.
struct TagInfo {
    int code = 0;
    std::int64_t offset = 0;  // in the decompressed file, header included
    std::int64_t length = 0;  // of the tag body
};

// The name of a tag code ("DefineShape", "PlaceObject2", ...), or "Unknown".
QString TagName(int code);

// Reads a movie from memory; `tags`, when given, receives the main timeline's tags.
std::optional<Movie> ReadMovie(const QByteArray& file, QString* error, std::vector<TagInfo>* tags = nullptr);

// Reads the file at `path` (refused when larger than the movie cap).
std::optional<Movie> LoadMovie(const QString& path, QString* error, std::vector<TagInfo>* tags = nullptr);

}  // namespace swf
