#pragma once
// The window another program asks the show to draw into: `--window-id ID` (or
// `--window-id=ID`) on the command line, which the XScreenSaver settings program appends for its
// preview, else $XSCREENSAVER_WINDOW, which the daemon sets. IDs are decimal or "0x" hex.

#include <QStringList>
#include <QWindow>

#include <optional>

std::optional<WId> ShowHostWindow(const QStringList& arguments);

// An X window id written as decimal or "0x" hex; nothing for anything else or 0.
std::optional<WId> ParseWindowId(const QString& text);
