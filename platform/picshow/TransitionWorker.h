#pragma once
// Runs one transition on a thread of its own: prepares the style's tables, composes a frame
// every delay milliseconds and leaves it in a mailbox for the GUI thread, which only draws.
// Three buffers circulate (the one being composed, the one in the mailbox, the one shown),
// so no frame is ever copied. Destroying the worker cancels the transition and waits for
// the thread, which notices a cancel within one row of preparation or one frame.

#include "platform/picshow/FrameComposer.h"

#include <QImage>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace picshow {

class TransitionWorker {
public:
    struct Timing {
        int step;   // percent of progress per frame, 1 to 100
        int delay;  // milliseconds between frames
    };
    // Both are called on the worker thread: frameReady after each frame put in the
    // mailbox, finished once after the last frame (never when cancelled).
    struct Callbacks {
        std::function<void()> frameReady;
        std::function<void()> finished;
    };

    TransitionWorker(std::shared_ptr<FrameComposer> composer, Timing timing, Callbacks callbacks);
    ~TransitionWorker();
    TransitionWorker(const TransitionWorker&) = delete;
    TransitionWorker& operator=(const TransitionWorker&) = delete;

    // When a frame waits in the mailbox: swaps it with shown (whose buffer the worker may
    // then reuse) and gives its progress in percent. Returns false when none waits.
    bool TakeFrame(QImage& shown, int& progress);

private:
    void Run();
    void Publish(QImage& frame, int progress);
    bool WaitUntil(std::chrono::steady_clock::time_point when);

    std::shared_ptr<FrameComposer> m_composer;
    Timing m_timing;
    Callbacks m_callbacks;

    std::atomic<bool> m_cancel{false};
    std::mutex m_mutex;  // guards the mailbox and the cancel wake-up
    std::condition_variable m_wake;
    QImage m_mailbox;
    int m_mailboxProgress = 0;
    bool m_mailboxFull = false;

    std::thread m_thread;  // last, so it starts after everything above exists
};

}  // namespace picshow
