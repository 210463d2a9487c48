#pragma once
// What the presentations of the show share with the show window: the window itself (for
// the foreground check), the size of the screen it covers, its random generator, and the
// folders media files are found in.

#include "saver/show/MediaFileToPlay.h"

#include <QSize>

class QRandomGenerator;
class QWidget;

struct TShowSite {
    QWidget* Window = nullptr;
    QSize Screen;
    QRandomGenerator* Random = nullptr;
    TMediaFolders Folders;
};

// Milliseconds before the next step after an item that ended by itself.
inline constexpr int AfterMediaItemMs = 10;
// Milliseconds an item rests on the screen when it cannot be played, before the next step.
inline constexpr int UnplayableItemRestMs = 1000;
