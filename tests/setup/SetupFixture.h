#pragma once
// A setup ready for its wizard: a package built by TestPackage, read by the package reader
// from memory, its start entries extracted into a fresh folder, and the stream left at the
// first install entry, as the start-up leaves it.

#include "TestPackage.h"
#include "setup/PackageReader.h"
#include "setup/UnitMain.h"

#include <QBuffer>
#include <memory>

namespace setuptest {

struct OpenSetup {
    QByteArray bytes;
    QBuffer stream;
    std::unique_ptr<TPackageReader> reader;
    TInstallData data;
    TWizardPlace place;
    QString error;

    // Reads `package`; `systemFolder` is where an install would go (a fresh folder when empty).
    explicit OpenSetup(const TestPackage& package, QString systemFolder = {});
    bool Ok() const { return error.isEmpty(); }
};

// A package named `name` with the texts asked for; each text is "<kind> text of <name>"
// with Windows line ends.
TestPackage PackageWithTexts(const QByteArray& name, bool license, bool infoBefore, bool infoAfter);

}  // namespace setuptest
