/*
 * Plays Flash, movie and Real items in the controls it is given. Play stops any earlier item,
 * resolves the file and starts the matching control. The end comes from the controls' state
 * reports for movies and Real media, or from polling Flash every 500 ms. Every end goes through
 * EndLater, which emits Ended from a zero-time single-shot timer. m_active drops reports that
 * arrive after Stop or after an end was already reported.
 */
#include "saver/show/MediaPresentation.h"

#include "common/Ansi1252.h"
#include "common/UnitGlobe.h"
#include "platform/flash/ShockwaveFlash.h"
#include "platform/media/TRealAudio.h"
#include "platform/media/TWindowsMediaPlayer.h"
#include "saver/package/UnitScreenSaverFile.h"

#include <QWidget>

namespace {
// Delay before the next step after an item that ended by itself.
constexpr int kAfterItemMs = 10;
// How often a playing Flash movie is looked at.
constexpr int kFlashPollMs = 500;
}  // namespace

TMediaPresentation::TMediaPresentation(TControls controls, QString mediaFileName, QString tempDir, QString appDir,
                                       QObject* parent)
    : QObject(parent), m_controls(controls), m_mediaFileName(std::move(mediaFileName)),
      m_tempDir(std::move(tempDir)), m_appDir(std::move(appDir))
{
    m_flashPoll.setInterval(kFlashPollMs);
    connect(&m_flashPoll, &QTimer::timeout, this, &TMediaPresentation::PollFlash);
    // Single-shot, so one EndLater gives at most one timeout.
    m_rest.setSingleShot(true);
    if (m_controls.Movie) {
        // Handlers are bound once for the object's life; m_active filters stop reports for items
        // that are no longer current.
        m_controls.Movie->OnPlayStateChange = [this](QObject*, int, int newState) {
            if (newState == TWindowsMediaPlayer::PlayPlaying && m_controls.MoviePanel)
                m_controls.MoviePanel->show();
            if (newState == TWindowsMediaPlayer::PlayStopped && m_active)
                EndLater(kAfterItemMs);
        };
    }
    if (m_controls.Real) {
        m_controls.Real->OnPlayStateChange = [this](QObject*, int newState) {
            if (newState == TRealAudio::StatePlaying)
                m_controls.Real->show();
            if (newState == TRealAudio::StateStopped && m_active)
                EndLater(kAfterItemMs);
        };
    }
}

QString TMediaPresentation::MediaFile(const TItemRecord& item) const
{
    switch (item.Offset) {
    case OffsetExternalFile:
        return AnsiToText(item.FileName);
    case OffsetProgramFolder:
        return StoredMediaTarget(m_appDir, item.FileName);
    // A web address gives no file here, so such items take the unplayable rest.
    case OffsetWebAddress:
        return {};
    default:
        break;
    }
    // Stored media are copied into the temp folder under their bare name.
    const QString target = StoredMediaTarget(m_tempDir, item.FileName);
    if (target.isEmpty())
        return {};
    try {
        return TScreenSaverFile::ExtractToFile(m_mediaFileName, target, item.Offset, item.Size);
    } catch (const EFileError&) {
        return {};
    }
}

void TMediaPresentation::Play(const TItemRecord& item)
{
    Stop();
    m_active = true;
    const QString file = MediaFile(item);
    // A missing file ends the item instead of reaching a control.
    const bool exists = !file.isEmpty() && FileExists(file);
    switch (item.Kind) {
    case ItemKindFlash:
        if (m_controls.Flash && exists) {
            m_controls.Flash->SetMovie(file);
            m_controls.Flash->show();
            m_controls.Flash->Play();
            // Starting at -1 keeps a first frame of 0 from counting as going back.
            m_lastFlashFrame = -1;
            m_flashPoll.start();
            return;
        }
        break;
    case ItemKindMovie:
        if (m_controls.Movie && exists) {
            m_controls.Movie->Open(file);
            return;
        }
        break;
    case ItemKindReal:
        if (m_controls.Real && exists) {
            m_controls.Real->SetSource(file);
            m_controls.Real->DoPlay();
            return;
        }
        break;
    default:
        break;
    }
    // Reached when the kind is unhandled, its control is absent, or the file is missing.
    EndLater(UnplayableItemRestMs);
}

void TMediaPresentation::Stop()
{
    m_active = false;
    m_flashPoll.stop();
    m_rest.stop();
    // Drops an end still waiting on m_rest, so Stop never leads to Ended.
    disconnect(&m_rest, nullptr, this, nullptr);
}

void TMediaPresentation::EndLater(int delayMs)
{
    m_active = false;
    m_flashPoll.stop();
    // The end is reported from the event loop, never from inside the caller.
    disconnect(&m_rest, nullptr, this, nullptr);
    connect(&m_rest, &QTimer::timeout, this, [this, delayMs] {
        // The lambda disconnects itself before emitting, so each EndLater emits Ended at most
        // once.
        disconnect(&m_rest, nullptr, this, nullptr);
        emit Ended(delayMs);
    });
    m_rest.start(0);
}

void TMediaPresentation::PollFlash()
{
    // The movie is over when it stopped, failed, or its frame went back (it looped).
    TShockwaveFlash* flash = m_controls.Flash;
    const int frame = flash->CurrentFrame();
    const bool over = flash->ReadyState() == TShockwaveFlash::kReadyStateError || !flash->IsPlaying() ||
                      frame < m_lastFlashFrame || (flash->FrameCount() > 0 && frame >= flash->FrameCount() - 1);
    m_lastFlashFrame = frame;
    if (over) {
        flash->Stop();
        EndLater(kAfterItemMs);
    }
}
