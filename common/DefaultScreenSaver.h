#pragma once
// The user's current screen saver: the X screen saver daemon's preferences file
// (~/.xscreensaver, see platform/system/XScreenSaverPrefs.h) names the saver to run.

#include <QString>

// The programs entry that runs a saver (as text; the file holds its UTF-8 bytes):
// "\"<label>\"  <path> /s", the label being the file's
// base name (without characters the file format cannot hold) and the path shell-quoted, as the
// daemon runs the line through /bin/sh. Empty when the path holds a backslash or a control
// character, which the file cannot carry unchanged.
QString XScreenSaverEntry(const QString& scrPath);

// Makes the saver at `scrPath` the current one: its entry becomes the first of `programs:`
// (an earlier entry running the same file is dropped), with `mode: one` and `selected: 0`. A
// missing file is created with `timeout: 0:10:00`, `mode`, `selected` and `programs`; an
// existing one is replaced in one step with every other line kept. The choice it replaces
// (mode and selected saver) is remembered in the key store under "XScreenSaver/<base name>".
// False when the file could not be read or written, or the path cannot be registered.
bool SetDefaultScreenSaver(const QString& scrPath);

// Takes the saver at `scrPath` out of the file again. When it was the current saver, the
// remembered choice comes back (the saver that was selected before, and the mode); where none
// was remembered, the `mode` and `selected` lines are removed so that the daemon's defaults
// apply; a list left empty is removed, so that the daemon's own savers apply, and a file that
// was made for the saver and holds nothing else is deleted. Another saver
// that is current stays current. The file is left alone when it holds no entry of this saver.
// False when the file could not be read or written.
bool RemoveDefaultScreenSaver(const QString& scrPath);
