#pragma once
// The media archive: the file beside the settings file that holds the stored media, each
// item a byte range of it. Copying a range out into a file or into memory.

#include <QString>
#include <QtGlobal>
#include <stdexcept>

class QBuffer;

// A file that could not be opened or created; the message names the file and the reason.
class EFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace MediaArchive {

// Copies `count` bytes from `position` of the archive into the target file; a count of 0
// copies the whole archive. The range is checked first and the bytes are written under a
// temporary name that replaces the target only once complete, so on failure an existing
// target is left as it was. Returns the target path, or an empty string when the archive
// does not hold that range, the copy failed or the target path is empty. Throws EFileError
// when the archive cannot be opened or no file can be created beside the target.
QString ExtractToFile(const QString& archivePath, const QString& targetPath, qint64 position, qint64 count);

// Replaces the stream's contents with `count` bytes from `position` of the archive
// (0: the whole archive) and leaves its position at the end. Returns false, with the stream
// emptied, when the archive does not hold that range. Throws EFileError when the archive
// cannot be opened.
bool ExtractToStream(const QString& archivePath, QBuffer& stream, qint64 position, qint64 count);

}  // namespace MediaArchive
