#pragma once
// Writes the install package appended to the setup program, in the order the setup's
// package reader reads it.

#include "setup/InstallData.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <vector>

// A file stored in the package: its stored name and where its bytes come from.
struct TSetupFile {
    QByteArray StoredName;  // a bare Windows-1252 file name
    QString SourcePath;
};

struct TSetupPackage {
    TInstallData Header;
    // Start entries as the header's names say: licence, information before, information
    // after, icon, backdrop picture; each path is empty when the entry is absent.
    QString LicensePath, InfoBeforePath, InfoAfterPath, IconPath, BackdropPath;
    std::vector<TSetupFile> InstallFiles;
};

// Appends the package and the trailer to `out`, which already holds the program image and
// stands at its end. Returns false with the reason in `error`.
bool WriteSetupPackage(const TSetupPackage& package, QIODevice& out, QString& error);
