#pragma once
#include "saver/package/PackageFields.h"

#include <QByteArray>

// Every field and item of a package as JSON, keys named as the fields, in file order;
// strings are Windows-1252 text, the reserved values sit under "Reserved" in file order.
QByteArray DumpPackage(const TPackageFields& fields);
