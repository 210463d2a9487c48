#pragma once
#include <QString>

// The user's private temporary folder, without a trailing separator:
// $XDG_RUNTIME_DIR when it is set, a real folder and owned by this user; otherwise
// <system temp>/<product>-<uid>, created with mode 0700. A folder of that name that is
// a symbolic link, not a folder, or owned by someone else is never used: a fresh private
// folder with a unique name is made instead. Returns an empty string only when no
// private folder can be made at all.
QString PrivateTempDir(const QString& product);
