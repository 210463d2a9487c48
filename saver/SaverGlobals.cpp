/*
 * Defines the saver's shared state with its values before start-up sets them.
 */
#include "saver/SaverGlobals.h"

TMulitFile* SaverFile = nullptr;
TRunMode RunMode = TRunMode::Nothing;
bool FlashAvailable = false;
bool RealAvailable = false;
bool MediaPlayerAvailable = false;
QString TempDir;
QString MediaFileName;
QString AppDir;
WId PreviewParent = 0;
