#pragma once
// The file a media item or music track is played from: an external path or web address as
// it stands, a file in the program folder, or the stored bytes copied into the temp folder
// under the item's bare name (the copy is written again each time and left in place).

#include "saver/package/ItemList.h"

#include <QString>

struct TMediaFolders {
    QString MediaFileName;  // the media archive
    QString TempDir;
    QString AppDir;
};

// Empty when a stored item cannot be copied out (or its name is not a bare file name).
QString MediaFileToPlay(const TItemRecord& item, const TMediaFolders& folders);
