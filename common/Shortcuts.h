#pragma once
// The user's special folders and the shortcuts the setup program makes in them. A shortcut is
// a desktop entry (see platform/system/DesktopEntry.h); its file name ends in ".desktop".

#include <QString>

// The user's desktop folder (XDG_DESKTOP_DIR, by default ~/Desktop).
QString GetDesktopFolder();

// The folder of the user's application menu entries (by default ~/.local/share/applications):
// a folder made in it appears as a group of the menu.
QString GetProgramsFolder();

// The picture of icon `index` of a program: "<folder>/<base name>-<index>.png" beside the
// program file, where the install step writes the three icons of the engine.
QString ProgramIconFile(const QString& target, int index);

// A shortcut that starts `target` with `arguments` (passed as one argument; empty: none) in
// the target's folder, showing the program's icon `index` and `description` as its comment.
// A target that is not a program (not ".exe" or ".scr" and not executable), such as a text
// file, gets a shortcut that opens it with the desktop's viewer instead. The entry's label is
// the shortcut's file name without ".desktop". True when the file was written.
bool CreateShortcut(const QString& target, const QString& arguments, const QString& shortcutPath, int iconIndex,
                    const QString& description);

// The same, with the picture `iconFile` as the shortcut's icon.
bool CreateIconShortcut(const QString& target, const QString& arguments, const QString& shortcutPath,
                        const QString& iconFile, const QString& description);

// A shortcut that opens a web address in the browser, with a description and nothing else.
bool CreateWebShortcut(const QString& address, const QString& shortcutPath, const QString& description);

// `address` unchanged when its upper-case form contains "HTTP" anywhere; otherwise
// "http://" + address.
QString NormalizeWebAddress(const QString& address);
