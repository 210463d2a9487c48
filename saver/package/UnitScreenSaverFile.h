#pragma once
// The package: the settings file in memory, with every setting and both item lists, and
// the copying of stored media out of the media archive.

#include "saver/package/MediaArchive.h"
#include "saver/package/PackageFields.h"
#include "saver/package/SettingsFormat.h"

#include <QFile>
#include <QString>
#include <functional>
#include <memory>

class TScreenSaverFile : public TPackageFields {
public:
    // Defaults, no file, empty lists.
    TScreenSaverFile();
    virtual ~TScreenSaverFile();
    TScreenSaverFile(const TScreenSaverFile&) = delete;
    TScreenSaverFile& operator=(const TScreenSaverFile&) = delete;

    bool Opened = false;
    QString FileName;              // path of the open settings file
    std::unique_ptr<QFile> Stream; // the open settings file, or none
    std::function<void(TScreenSaverFile*)> OnChange;

    // Stores the path in FileName; returns false when nothing is found there. Otherwise
    // opens the file (read/write when `writable`; other processes may read and write it
    // meanwhile) and loads it from its start. A file with a wrong signature still opens,
    // with every setting at its default. A file that cannot be opened or is damaged gives
    // false with no stream; LastError() then says why.
    virtual bool OpenFile(const QString& path, bool writable);

    // Reads the record from the stream's position. False for a wrong signature (only
    // Signature changes) and for a damaged file (every setting back at its default).
    virtual bool Load();

    // Writes the whole record at the stream's position with the current version.
    // False when no file is open or the bytes could not be written.
    virtual bool Save();

    // Writes the file anew from its start and cuts anything after the record.
    // False when no file is open or writing failed (for instance on a read-only file).
    bool Rewrite();

    // Releases the file (when one is open) and resets every setting; always true.
    bool Close();

    // Every setting back to its default and both lists emptied; ThemeName and the
    // reserved byte before it stay as they are. Always true.
    virtual bool Clear();

    // The reason the last OpenFile, Load, Save or Rewrite failed; empty after a success.
    const QString& LastError() const { return m_lastError; }

    // Setters of the settings dialog: each stores a changed value and calls Changed.
    void SetDisableMouse(bool value);
    void SetDisableKeyPress(bool value);
    void SetCaptionLocation(std::uint8_t value);
    void SetMediaPlayOrder(std::uint8_t value);
    void SetImageInterval(std::int32_t seconds);
    void SetImageEnlargeFit(bool value);
    void SetImageTile(bool value);
    void SetImageRandomPosition(bool value);
    void SetMovieDisplaySize(std::uint8_t value);
    void SetMovieRandomPosition(bool value);
    void SetMovieMute(bool value);
    void SetFlashDisplaySize(std::uint8_t value);
    void SetFlashRandomPosition(bool value);
    void SetAutoFlip(bool value);
    void SetFlashAllowMouse(bool value);
    void SetMusicPlayOrder(std::uint8_t value);
    void SetMusicInterval(std::int32_t seconds);
    void SetMusicRandomOne(bool value);
    void SetMusicMute(bool value);
    // Copies every property of `font` and calls Changed, even when nothing differs.
    void SetCaptionFont(const TCaptionFont& font);

    // Calls OnChange with the package as sender, when one is installed.
    void Changed();

    // Copies the first TransitionCount entries into `buffer` and returns the count.
    void GetTransitions(std::array<std::int32_t, kMaxTransitions>& buffer, int& count) const;

    // Copying stored media out of the media archive (see MediaArchive.h).
    static QString ExtractToFile(const QString& archivePath, const QString& targetPath, qint64 position,
                                 qint64 count)
    {
        return MediaArchive::ExtractToFile(archivePath, targetPath, position, count);
    }
    static bool ExtractToStream(const QString& archivePath, QBuffer& stream, qint64 position, qint64 count)
    {
        return MediaArchive::ExtractToStream(archivePath, stream, position, count);
    }

private:
    template <typename T>
    void SetAndNotify(T& field, T value);

    SettingsParseResult LoadFromStream();

    QString m_lastError;
};

// The package class the engine creates; it adds nothing.
class TMulitFile : public TScreenSaverFile {
public:
    using TScreenSaverFile::TScreenSaverFile;
};

// The path a stored media file is extracted to: `storedName` inside `tempDir` when it is
// a bare file name (IsBareFileName); empty otherwise, so a package can never make the
// engine write outside its temp folder.
QString StoredMediaTarget(const QString& tempDir, const QByteArray& storedName);
