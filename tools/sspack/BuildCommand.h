#pragma once
#include "tools/sspack/ManifestReader.h"

#include <QStringList>

// Writes <outDir>/<name>.mda with every stored file (only when something is stored) and
// <outDir>/<name>.ssp with the settings. Each file appears whole or not at all. Returns
// the paths written, or an empty list with the reason in `error`.
QStringList BuildPackage(BuildPlan& plan, const QString& outDir, QString& error);
