/*
 * Turns an item's Offset into a playable path. External files and web addresses are returned as
 * their stored text. Program-folder items are resolved by bare name. Any other Offset is copied
 * out of the archive into the temp folder.
 */
#include "saver/show/MediaFileToPlay.h"

#include "common/Ansi1252.h"
#include "saver/package/UnitScreenSaverFile.h"

QString MediaFileToPlay(const TItemRecord& item, const TMediaFolders& folders)
{
    switch (item.Offset) {
    case OffsetExternalFile:
    case OffsetWebAddress:
        return AnsiToText(item.FileName);
    case OffsetProgramFolder:
        return StoredMediaTarget(folders.AppDir, item.FileName);
    default:
        break;
    }
    const QString target = StoredMediaTarget(folders.TempDir, item.FileName);
    if (target.isEmpty())
        return {};
    try {
        // An EFileError gives an empty string rather than reaching the caller.
        return TScreenSaverFile::ExtractToFile(folders.MediaFileName, target, item.Offset, item.Size);
    } catch (const EFileError&) {
        return {};
    }
}
