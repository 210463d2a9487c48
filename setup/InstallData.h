#pragma once
// The header of the install package appended to the setup program: filled once at start
// by TPackageReader::ReadHeader and only read afterwards by the wizard, the backdrop and
// the installation actions. Strings are the package's Windows-1252 text decoded for use;
// every name that becomes a path has been checked to be a bare file name.

#include <QString>
#include <cstdint>

struct TInstallData {
    // Product name: the %s of the wizard texts, the captions "Setup - " + name, the base
    // name of the installed files (Name + ".scr", ".exe", ".ico", ".log"), the menu folder
    // and the backdrop title. Never empty, always a bare file name.
    QString Name;
    // The backdrop's copyright line.
    QString Copyright;
    // Target of the "on the Web" shortcut.
    QString WebAddress;
    // File name of the licence text in the temp folder; empty: no licence page.
    QString LicenseFile;
    // File name of the text shown before installing; empty: no such page.
    QString InfoBeforeFile;
    // File name of the text shown after installing; empty: no such page.
    QString InfoAfterFile;
    // Base name of the desktop shortcut file.
    QString DesktopLinkName;
    // File name of the backdrop picture (a JPEG) in the temp folder; only meaningful
    // when HasBackdropPicture is set.
    QString BackdropPicture;
    // File name of the desktop shortcut's icon in the temp folder; empty: the program's own.
    QString IconFile;
    // Name of the theme the wizard is drawn in.
    QString ThemeName;

    // Backdrop gradient colours, Windows colour values 0x00BBGGRR.
    std::int32_t GradientStartColor = 0;
    std::int32_t GradientEndColor = 0;
    // Backdrop gradient direction; only the low byte counts: 0 left to right, 1 right to
    // left, 2 top to bottom, 3 bottom to top.
    std::int32_t GradientDirection = 0;

    // Booleans are stored as int32 in the package; only the low byte counts.
    bool ShowBackdrop = false;        // show the full-screen backdrop behind the wizard
    bool StartMenuFolder = false;     // create the menu folder with its shortcuts
    bool WebLink = false;             // "on the Web" shortcut in that folder
    bool UninstallLink = false;       // Uninstall shortcut in that folder
    bool ConfigureLink = false;       // Configure shortcut in that folder
    bool RunLink = false;             // Run shortcut in that folder
    bool DesktopIcon = false;         // shortcut on the desktop
    bool HasBackdropPicture = false;  // the package holds the backdrop picture and the backdrop draws it
    bool Readme = false;              // install one information text as "readme.txt" with a shortcut
    bool ReadmeFromBefore = false;    // true: that text is the information-before text; false: the after one
};

// The one header of the running setup, filled at start.
extern TInstallData InstallData;
