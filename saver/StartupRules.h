#pragma once
// The pure rules of the saver's start-up: which mode a command line selects and where
// the package's files lie relative to the program.

#include "saver/SaverGlobals.h"

#include <QStringList>
#include <optional>

// The mode of the first argument: the first of the letters C, S, P, V, Z, U (in that
// order) that equals its first or second character, upper-cased. No argument selects
// Configure; an argument matching no letter selects Nothing.
TRunMode ParseRunMode(const QStringList& arguments);

// `path` with the extension of its file name (from the last "." on) replaced by
// `extension`, or `extension` appended when the file name has no dot. Dots in folder
// names never count.
QString WithExtension(const QString& path, const QString& extension);

// The settings file of a program: its path with the file extension (from the last "."
// of the file name on) replaced by ".ssp", or ".ssp" appended when it has none.
QString BindSettingsFile(const QString& programPath);

// The media archive beside a settings file: its extension replaced by ".mda".
QString MediaArchiveFor(const QString& settingsPath);

// The folder of a program file, without a trailing separator ("/" stays "/").
QString ProgramFolder(const QString& programPath);

// The preview area's window id: decimal, or hexadecimal with "0x". Empty, with the
// reason in `error`, for anything else.
std::optional<WId> ParsePreviewParent(const QString& text, QString& error);
