#pragma once
#include <QString>

// The user's private temporary folder, without a trailing separator: the sub-folder
// `product` of $XDG_RUNTIME_DIR when the runtime folder is set, an absolute path, a real
// folder and owned by this user; otherwise <system temp>/<product>-<uid>. Never the runtime
// folder itself, whose sockets (the session bus among them) must not share names with the
// files kept here. The folder is created with mode 0700; one of that name that is a symbolic
// link, not a folder, or owned by someone else is never used: a fresh private folder with a
// unique name beside it is made instead. Returns an empty string only when no private folder
// can be made at all.
QString PrivateTempDir(const QString& product);
