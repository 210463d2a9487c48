#pragma once
// State of the saver program, set once at start-up and read by every part of it.

#include <QString>
#include <QWindow>

class TMulitFile;

enum class TRunMode { Configure, Show, Preview, ViewOnly, Uninstall, Nothing };

extern TMulitFile* SaverFile;        // the one package; none in uninstall mode
extern TRunMode RunMode;
extern bool FlashAvailable;          // the Flash control can be created
extern bool RealAvailable;           // the Real media control can be created
extern bool MediaPlayerAvailable;    // the movie control can be created
extern QString TempDir;              // private temp folder, no trailing separator
extern QString MediaFileName;        // path of the media archive
extern QString AppDir;               // folder of the program file, no trailing separator
extern WId PreviewParent;            // X11 window of the preview area (preview mode)
