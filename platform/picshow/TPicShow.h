#pragma once
// TPicShow: a widget that shows one picture and moves from it to the next with one of the
// transition styles 1 to 127 (TransitionTable.cpp). Set Style and Picture, then Execute: the
// frames are composed on a worker thread (Threaded, the default) or on the GUI thread, one
// every Delay milliseconds, each Step percent further, and OnComplete follows the last one.
// Style 0 and styles above 127 show the new picture at once.

#include "platform/picshow/FrameComposer.h"

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <memory>

namespace picshow {
class TransitionWorker;
}

// What fills the widget where the shown picture does not cover it.
enum class TBgMode { None, Tiled, Stretched, Centered };

class TPicShow : public QWidget {
    Q_OBJECT
public:
    explicit TPicShow(QWidget* parent = nullptr);
    ~TPicShow() override;

    int Style() const { return m_style; }
    void SetStyle(int style) { m_style = style; }
    // The picture the next transition moves to; it stays after the transition.
    const QImage& Picture() const { return m_picture; }
    void SetPicture(const QImage& picture) { m_picture = picture; }

    // Background: Color alone (BgMode None) or BgPicture tiled, stretched or centred on it.
    QColor Color() const { return m_color; }
    void SetColor(const QColor& color);
    TBgMode BgMode() const { return m_bgMode; }
    void SetBgMode(TBgMode mode);
    const QImage& BgPicture() const { return m_bgPicture; }
    void SetBgPicture(const QImage& picture);

    // Execute resizes the widget to the picture's size.
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool on) { m_autoSize = on; }
    // Percent of progress per frame (1 to 100) and milliseconds between frames.
    int Step() const { return m_step; }
    void SetStep(int percent);
    int Delay() const { return m_delay; }
    void SetDelay(int milliseconds);
    // Frames composed on a worker thread; otherwise by a timer on the GUI thread.
    bool Threaded() const { return m_threaded; }
    void SetThreaded(bool on) { m_threaded = on; }
    // No animation: the program moves the transition with SetProgress.
    bool Manual() const { return m_manual; }
    void SetManual(bool on) { m_manual = on; }
    // The shown picture fills the widget (Stretch) or sits in its middle (Center);
    // otherwise at the top-left corner.
    bool Stretch() const { return m_stretch; }
    void SetStretch(bool on);
    bool Center() const { return m_center; }
    void SetCenter(bool on);
    // The effect runs backwards (a wipe to the right becomes a wipe to the left).
    bool Reverse() const { return m_reverse; }
    void SetReverse(bool on) { m_reverse = on; }

    // Percent done of the running transition. Setting it moves a Manual transition;
    // reaching 100 completes it.
    int Progress() const { return m_progress; }
    void SetProgress(int percent);

    // A transition is running (from Execute until OnComplete or Stop).
    bool Busy() const { return m_busy; }
    // Starts the transition from what is shown now to Picture. Does nothing while one runs
    // or when there is no picture.
    void Execute();
    // Ends a running transition where it is; it reports no completion.
    void Stop();
    // Stops any transition and shows nothing but the background.
    void Clear();

    // What the widget shows now: the last frame drawn (null after Clear).
    const QImage& Shown() const { return m_shown; }

signals:
    // A transition reached its end. Always raised from the event loop on the GUI thread,
    // once per transition.
    void OnComplete();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage StartingFrame(QSize size) const;
    QRect PictureRect(QSize size) const;
    void PaintBackground(QPainter& painter, const QRegion& area) const;
    void StartWorker();
    void TakeWorkerFrame(uint64_t generation);
    void AdvanceTimer();
    void ComposeOnGuiThread(int progress);
    void CompleteLater();
    void Complete(uint64_t generation);

    int m_style = 0;
    QImage m_picture;
    QColor m_color = Qt::black;
    TBgMode m_bgMode = TBgMode::None;
    QImage m_bgPicture;
    bool m_autoSize = false;
    int m_step = 4;
    int m_delay = 40;
    bool m_threaded = true;
    bool m_manual = false;
    bool m_stretch = false;
    bool m_center = false;
    bool m_reverse = false;

    int m_progress = 0;
    bool m_busy = false;
    // Bumped by every start and stop; frames and completions of an older run are ignored.
    uint64_t m_generation = 0;
    QImage m_shown;
    QImage m_spare;  // the GUI thread's second frame buffer when it composes itself
    std::shared_ptr<picshow::FrameComposer> m_composer;
    std::unique_ptr<picshow::TransitionWorker> m_worker;
    QTimer m_timer;
};
