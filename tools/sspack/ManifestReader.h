#pragma once
// Reads a package manifest: a JSON object whose keys are the package's fields (as the
// dump command writes them) plus media sources. See the README for the format.

#include "saver/package/PackageFields.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

// A file whose bytes go into the media archive; its offset and size are filled in
// when the archive is written.
struct StoredSource {
    QString path;
    std::int32_t* offset;
    std::int32_t* size;
};

struct BuildPlan {
    QString name;                            // base name of the .ssp and .mda
    std::unique_ptr<TPackageFields> fields;  // stable address: sources point into it
    std::vector<StoredSource> stored;        // in archive order
};

// Reads and checks a manifest; relative paths are taken from the manifest's folder.
// Empty, with the reason in `error`, for a manifest that cannot be built.
std::optional<BuildPlan> ReadManifest(const QString& manifestPath, QString& error);
