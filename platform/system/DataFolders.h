#pragma once
#include <QString>

// The folder that installed screen savers live in: <XDG data home>/screensavers
// (by default ~/.local/share/screensavers), created when missing.
QString ScreenSaverInstallFolder();
