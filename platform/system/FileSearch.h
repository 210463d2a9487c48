#pragma once
#include <QString>

// True when a directory search for the path finds an entry: an existing file or folder
// (a dangling symbolic link is an entry too), or, when the last component holds the
// wildcards "*" or "?", any entry of that folder that matches. An empty path gives false.
bool PathHasEntry(const QString& path);
