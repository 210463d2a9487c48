/*
 * Keeps one settings file open as a QFile and moves its record between that file and the fields
 * inherited from TPackageFields. OpenFile opens the file and calls LoadFromStream, which reads
 * from the current position, lets ParseSettings fill the fields and leaves the stream just after
 * the record. Save serializes the fields at the current position, and Rewrite runs Save from
 * offset 0 and then truncates. Clear resets only the inherited fields, so the open file, its name
 * and the change handler survive it. Setters go through SetAndNotify, and each failure leaves its
 * reason in m_lastError.
 */
#include "saver/package/UnitScreenSaverFile.h"

#include "common/Ansi1252.h"
#include "common/UnitGlobe.h"

#include <algorithm>

TScreenSaverFile::TScreenSaverFile()
{
    Clear();
}

TScreenSaverFile::~TScreenSaverFile()
{
    // Releases the stream when the package is destroyed while a file is still open.
    Close();
}

bool TScreenSaverFile::OpenFile(const QString& path, bool writable)
{
    // FileName is stored before any check, so it names the path even when the open fails.
    FileName = path;
    m_lastError.clear();
    // Checked first because a QFile opened ReadWrite would create a missing file instead of
    // failing.
    if (!FileExists(path)) {
        m_lastError = QStringLiteral("settings file %1 does not exist").arg(path);
        return false;
    }
    // The file lives in a local until it opens, so a failed open leaves Stream as it was.
    auto file = std::make_unique<QFile>(path);
    if (!file->open(writable ? QIODevice::ReadWrite : QIODevice::ReadOnly)) {
        m_lastError = QStringLiteral("cannot open settings file %1: %2").arg(path, file->errorString());
        return false;
    }
    Stream = std::move(file);
    // Only Damaged drops the stream; any other result, such as a wrong signature, still counts as
    // opened.
    if (LoadFromStream() == SettingsParseResult::Damaged) {
        Stream.reset();
        return false;
    }
    Opened = true;
    return true;
}

bool TScreenSaverFile::Load()
{
    // A wrong signature and a damaged file both give false here, but only a damaged file resets
    // the fields.
    return LoadFromStream() == SettingsParseResult::Loaded;
}

SettingsParseResult TScreenSaverFile::LoadFromStream()
{
    m_lastError.clear();
    if (!Stream) {
        m_lastError = QStringLiteral("no settings file is open");
        return SettingsParseResult::Damaged;
    }
    // readAll moves the position to the end of the file, so the start is kept for the seek below.
    // Example: at 0 in a 300-byte file holding a 120-byte record, readAll leaves 300 and the seek
    // sets 120, right after the record.
    const qint64 start = Stream->pos();
    const QByteArray bytes = Stream->readAll();
    if (Stream->error() != QFileDevice::NoError) {
        m_lastError = QStringLiteral("cannot read settings file %1: %2").arg(FileName, Stream->errorString());
        Clear();
        return SettingsParseResult::Damaged;
    }
    const SettingsParseOutcome outcome = ParseSettings(bytes, *this);
    Stream->seek(start + outcome.BytesRead);
    if (outcome.Result == SettingsParseResult::Damaged) {
        m_lastError = outcome.Error;
        // Clear discards whatever ParseSettings had already filled in before it found the damage.
        Clear();
    }
    return outcome.Result;
}

bool TScreenSaverFile::Save()
{
    m_lastError.clear();
    // Stamped before the stream check, so the fields carry the current signature and version even
    // when Save fails.
    Signature = kSettingsSignature;
    Version = kSettingsVersion;
    if (!Stream) {
        m_lastError = QStringLiteral("no settings file is open");
        return false;
    }
    const QByteArray bytes = SerializeSettings(*this);
    // A short write and a failed flush both count as failure; part of the record may already be in
    // the file.
    if (Stream->write(bytes) != bytes.size() || !Stream->flush()) {
        m_lastError = QStringLiteral("cannot write settings file %1: %2").arg(FileName, Stream->errorString());
        return false;
    }
    return true;
}

bool TScreenSaverFile::Rewrite()
{
    if (!Stream) {
        m_lastError = QStringLiteral("no settings file is open");
        return false;
    }
    // Overwrite from the start, then cut the old tail: the file is never empty in between.
    if (!Stream->seek(0) || !Save())
        return false;
    // After Save the position is the end of the new record, so resizing there removes the old
    // tail: a 120-byte record written over a 300-byte file leaves a 120-byte file.
    if (!Stream->resize(Stream->pos())) {
        m_lastError = QStringLiteral("cannot truncate settings file %1: %2").arg(FileName, Stream->errorString());
        return false;
    }
    return true;
}

bool TScreenSaverFile::Close()
{
    // FileName and Opened are reset only when a stream exists; the fields are reset either way.
    if (Stream) {
        Stream.reset();
        FileName.clear();
        Opened = false;
    }
    Clear();
    return true;
}

bool TScreenSaverFile::Clear()
{
    // The surviving parts move into a fresh default object, which is then assigned over the
    // TPackageFields part only, so Opened, FileName, Stream, OnChange and m_lastError are
    // untouched. The OnChange handlers of both item lists are carried over and stay attached after
    // the lists are emptied.
    TPackageFields defaults;
    defaults.ThemeName = std::move(ThemeName);
    defaults.Reserved.BeforeThemeName = Reserved.BeforeThemeName;
    defaults.MediaItems.OnChange = std::move(MediaItems.OnChange);
    defaults.MusicItems.OnChange = std::move(MusicItems.OnChange);
    static_cast<TPackageFields&>(*this) = std::move(defaults);
    return true;
}

template <typename T>
void TScreenSaverFile::SetAndNotify(T& field, T value)
{
    // Changed runs only on a real difference, so setting the same value twice notifies once.
    if (field != value) {
        field = value;
        Changed();
    }
}

void TScreenSaverFile::SetDisableMouse(bool value) { SetAndNotify(DisableMouse, value); }
void TScreenSaverFile::SetDisableKeyPress(bool value) { SetAndNotify(DisableKeyPress, value); }
void TScreenSaverFile::SetCaptionLocation(std::uint8_t value) { SetAndNotify(CaptionLocation, value); }
void TScreenSaverFile::SetMediaPlayOrder(std::uint8_t value) { SetAndNotify(MediaPlayOrder, value); }
void TScreenSaverFile::SetImageInterval(std::int32_t seconds) { SetAndNotify(ImageInterval, seconds); }
void TScreenSaverFile::SetImageEnlargeFit(bool value) { SetAndNotify(ImageEnlargeFit, value); }
void TScreenSaverFile::SetImageTile(bool value) { SetAndNotify(ImageTile, value); }
void TScreenSaverFile::SetImageRandomPosition(bool value) { SetAndNotify(ImageRandomPosition, value); }
void TScreenSaverFile::SetMovieDisplaySize(std::uint8_t value) { SetAndNotify(MovieDisplaySize, value); }
void TScreenSaverFile::SetMovieRandomPosition(bool value) { SetAndNotify(MovieRandomPosition, value); }
void TScreenSaverFile::SetMovieMute(bool value) { SetAndNotify(MovieMute, value); }
void TScreenSaverFile::SetFlashDisplaySize(std::uint8_t value) { SetAndNotify(FlashDisplaySize, value); }
void TScreenSaverFile::SetFlashRandomPosition(bool value) { SetAndNotify(FlashRandomPosition, value); }
void TScreenSaverFile::SetAutoFlip(bool value) { SetAndNotify(AutoFlip, value); }
void TScreenSaverFile::SetFlashAllowMouse(bool value) { SetAndNotify(FlashAllowMouse, value); }
void TScreenSaverFile::SetMusicPlayOrder(std::uint8_t value) { SetAndNotify(MusicPlayOrder, value); }
void TScreenSaverFile::SetMusicInterval(std::int32_t seconds) { SetAndNotify(MusicInterval, seconds); }
void TScreenSaverFile::SetMusicRandomOne(bool value) { SetAndNotify(MusicRandomOne, value); }
void TScreenSaverFile::SetMusicMute(bool value) { SetAndNotify(MusicMute, value); }

void TScreenSaverFile::SetCaptionFont(const TCaptionFont& font)
{
    CaptionFont = font;
    Changed();
}

void TScreenSaverFile::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TScreenSaverFile::GetTransitions(std::array<std::int32_t, kMaxTransitions>& buffer, int& count) const
{
    // Clamped to 0..kMaxTransitions: a negative TransitionCount copies nothing and an oversized
    // one copies kMaxTransitions entries, never writing past buffer.
    count = std::clamp(TransitionCount, 0, kMaxTransitions);
    std::copy_n(Transitions.begin(), count, buffer.begin());
}

QString StoredMediaTarget(const QString& tempDir, const QByteArray& storedName)
{
    if (!IsBareFileName(storedName))
        return {};
    // AnsiToText turns the stored bytes into text, which is joined to tempDir with a forward
    // slash.
    return tempDir + QLatin1Char('/') + AnsiToText(storedName);
}
