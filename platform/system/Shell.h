#pragma once
#include <QString>

// Opens a web or mail address, a file or a folder with the desktop's default handler.
// Failures are ignored: nothing is reported to the caller.
void OpenWithDesktop(const QString& address);
