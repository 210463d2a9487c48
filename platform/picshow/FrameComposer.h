#pragma once
// Composes the frames of one transition between two pictures of the same size. The tables
// a style needs are made once by Prepare; Compose then only copies, selects and blends rows,
// so it may run on any thread.

#include "platform/picshow/ThresholdMap.h"
#include "platform/picshow/TransitionStyle.h"

#include <QImage>
#include <atomic>

namespace picshow {

class FrameComposer {
public:
    // style must name an entry of the style table. Both pictures are converted to 32-bit
    // RGB; the new one is scaled to the old one's size when they differ. With reverse the
    // effect runs backwards: the frame at progress t is the one the style would show at
    // 1 - t going from the new picture to the old.
    FrameComposer(int style, const QImage& from, const QImage& to, bool reverse);

    // Makes the style's tables. Returns false when cancel became true on the way.
    bool Prepare(const std::atomic<bool>* cancel = nullptr);

    // The frame at progress t (0 the old picture, 1 the new) into frame, which must be a
    // 32-bit RGB image of Size().
    void Compose(float t, QImage& frame) const;

    // A new frame buffer of the right size and format.
    QImage NewFrame() const;
    QSize Size() const { return m_from.size(); }

private:
    const TransitionStyle& m_style;
    QImage m_from;
    QImage m_to;
    bool m_reverse;
    ThresholdMap m_map;
};

}  // namespace picshow
