#pragma once
// Real metafiles (".ram"): plain text naming one clip address a line. No backend opens
// them, so the Real media control reads them itself and plays the first playable address.

#include <QString>
#include <QStringList>

struct RamContents {
    QStringList addresses;  // in file order; empty when the file could not be read
    QString error;          // why the file could not be read; empty on success
};

// Reads the addresses of a metafile. Blank lines and lines starting with "#" are skipped;
// files over 64 KiB are refused, since a metafile holds a few lines.
RamContents ReadRamFile(const QString& path);

// True for the name of a metafile (".ram", any case).
bool IsRamFile(const QString& path);

// The first address that can be played: an existing local file (a "file:" address or a
// path, relative ones taken from baseFolder) or an http, https or rtsp address. Empty
// when there is none.
QString FirstPlayableAddress(const QStringList& addresses, const QString& baseFolder);
