#pragma once
// sspack setup: a copy of the built Install program with an install package appended.
// sspack unpack: the header of a setup file as JSON and every entry as a file.

#include <QString>
#include <QStringList>

// Reads the setup manifest (see the README), builds the package it names with the same
// steps as `sspack build`, and writes `outPath`: the Install program, the package header,
// the start entries, the install entries <Name>.scr (the engine), <Name>.ssp and
// <Name>.mda, the end marker and the trailer. `toolFolder` is where sspack itself lies;
// the programs are looked for in the build folder around it unless the manifest names
// them. The output appears whole or not at all. Returns false with the reason in `error`.
bool MakeSetup(const QString& manifestPath, const QString& outPath, const QString& toolFolder, QString& error);

// Writes <outDir>/header.json, <outDir>/start/<name> for each start entry and
// <outDir>/install/<name> for each install entry of the setup file. Returns the paths
// written, or an empty list with the reason in `error` (a damaged or hostile package is
// refused before anything is written).
QStringList UnpackSetup(const QString& setupPath, const QString& outDir, QString& error);
