#pragma once
// The three icons of the saver engine, carried by both programs as resources: 0 the saver's
// own, 1 the uninstall shortcut's, 2 the configure shortcut's.

#include <QString>

inline constexpr int ProgramIconCount = 3;

// The resource path of icon `index` (0 to 2).
QString ProgramIconResource(int index);

// Writes icon `index` as a PNG file to `path`, replacing any file there. False on failure.
bool WriteProgramIcon(int index, const QString& path);
