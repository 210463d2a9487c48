#pragma once
// Packages on disk for the settings dialog tests.

#include "../package/HandBuiltFile.h"
#include "saver/package/UnitScreenSaverFile.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

namespace settingsfixture {

// A media or music item of the given kind stored in the archive.
SampleItem Item(std::uint32_t kind);

// Writes `folder`/Test.ssp as the package's own writer saves it: the sample file with the
// given items, changed by `change` (when given) and rewritten.
QString WritePackage(const QString& folder, std::initializer_list<SampleItem> mediaItems = {},
                     std::initializer_list<SampleItem> musicItems = {},
                     const std::function<void(TScreenSaverFile&)>& change = {});

// Opens a package file; fails the current test when it cannot.
std::unique_ptr<TMulitFile> OpenPackage(const QString& path, bool writable);

}  // namespace settingsfixture
