/*
 * Runs one transition on its own thread: Run prepares the composer, composes frames at
 * step-percent intervals and swaps each into a mutex-guarded mailbox, which TakeFrame swaps out
 * for the GUI thread. The destructor raises m_cancel, wakes the wait and joins the thread.
 */
#include "platform/picshow/TransitionWorker.h"

#include <algorithm>
#include <utility>

namespace picshow {

TransitionWorker::TransitionWorker(std::shared_ptr<FrameComposer> composer, Timing timing,
                                   Callbacks callbacks)
    : m_composer(std::move(composer)),
      m_timing(timing),
      m_callbacks(std::move(callbacks)),
      m_thread([this] { Run(); })
{
}

TransitionWorker::~TransitionWorker()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the mutex so that WaitUntil cannot test the predicate, miss the change, and
        // then sleep through the notify.
        m_cancel = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

bool TransitionWorker::TakeFrame(QImage& shown, int& progress)
{
    std::lock_guard lock(m_mutex);
    if (!m_mailboxFull)
        return false;
    std::swap(shown, m_mailbox);
    progress = m_mailboxProgress;
    m_mailboxFull = false;
    return true;
}

void TransitionWorker::Run()
{
    if (!m_composer->Prepare(&m_cancel))
        return;
    QImage frame;
    auto due = std::chrono::steady_clock::now();
    for (int percent = m_timing.step;; percent += m_timing.step) {
        const int progress = std::min(percent, 100);
        // After a swap, frame may hold the empty first mailbox image or a buffer of another size,
        // so it is made anew.
        if (frame.size() != m_composer->Size() || frame.format() != QImage::Format_RGB32)
            frame = m_composer->NewFrame();
        m_composer->Compose(progress / 100.0f, frame);
        // A frame finished after a cancel is dropped, never published.
        if (m_cancel)
            return;
        Publish(frame, progress);
        if (progress == 100)
            break;
        // Each deadline advances from the previous one, not from now, so compose time does not add
        // up as drift.
        due += std::chrono::milliseconds(m_timing.delay);
        if (!WaitUntil(due))
            return;
    }
    m_callbacks.finished();
}

void TransitionWorker::Publish(QImage& frame, int progress)
{
    {
        std::lock_guard lock(m_mutex);
        std::swap(frame, m_mailbox);  // frame now holds a buffer nobody shows
        m_mailboxProgress = progress;
        m_mailboxFull = true;
    }
    m_callbacks.frameReady();
}

bool TransitionWorker::WaitUntil(std::chrono::steady_clock::time_point when)
{
    std::unique_lock lock(m_mutex);
    return !m_wake.wait_until(lock, when, [this] { return m_cancel.load(); });
}

}  // namespace picshow
