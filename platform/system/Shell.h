#pragma once
#include <QString>

// Opens a web or mail address, a file or a folder with the desktop's default handler.
// Failures are ignored: nothing is reported to the caller.
void OpenWithDesktop(const QString& address);

// True when the desktop names a program for folders (a file manager): `xdg-mime` answers
// for "inode/directory". Without one, opening a folder would start whatever else claims it.
bool HasFolderViewer();
