#pragma once
// A small store of named keys, each holding named string values: the stand-in for the
// registry keys this system writes. Every key is one INI file under
// <XDG data home>/screensaver-keys/, its name a path of bare names ("Uninstall/My Saver"
// lives in "Uninstall/My Saver.ini").

#include <QMap>
#include <QString>
#include <optional>

using TKeyValues = QMap<QString, QString>;

// The folder that holds every key.
QString KeyStoreFolder();

// The file of a key, or empty when the key name is not a path of bare names (an empty part,
// ".", "..", a control character or a backslash is refused).
QString KeyStoreFile(const QString& key);

// Opens the key, creating it when missing, and sets the given values; values already there
// and not given are kept. The file is replaced in one step. False when the key name is
// refused or the file cannot be written.
bool WriteKeyValues(const QString& key, const TKeyValues& values);

// The key's values, or nothing when the key does not exist or cannot be read.
std::optional<TKeyValues> ReadKeyValues(const QString& key);

// Deletes the key with its values, and the folders that this leaves empty. False when it did
// not exist or could not be deleted.
bool DeleteKey(const QString& key);
