/*
 * Renders frames of a picture transition. The constructor looks up the style and brings both
 * pictures to 32-bit RGB at the first one's size. Prepare builds the map that mask styles use, and
 * Compose draws the frame for a time from 0 to 1.
 */
#include "platform/picshow/FrameComposer.h"

#include "platform/picshow/MoveLayouts.h"

#include <algorithm>
#include <stdexcept>

namespace picshow {

namespace {

const TransitionStyle& StyleOf(int style)
{
    const TransitionStyle* found = FindTransitionStyle(style);
    // An unknown style number throws std::invalid_argument out of the constructor.
    if (!found)
        throw std::invalid_argument("no transition style " + std::to_string(style));
    return *found;
}

QImage As32Bit(const QImage& image, QSize size)
{
    QImage converted = image.convertToFormat(QImage::Format_RGB32);
    // Scaling ignores aspect ratio, so the second picture is stretched to the first one's size.
    if (converted.size() != size)
        converted = converted.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return converted;
}

}  // namespace

FrameComposer::FrameComposer(int style, const QImage& from, const QImage& to, bool reverse)
    : m_style(StyleOf(style)),
      m_from(As32Bit(from, from.size())),
      m_to(As32Bit(to, from.size())),
      m_reverse(reverse)
{
}

bool FrameComposer::Prepare(const std::atomic<bool>* cancel)
{
    if (const auto* mask = std::get_if<MaskEffect>(&m_style.effect))
        return m_map.Build(*mask, m_from.width(), m_from.height(), cancel);
    return true;
}

void FrameComposer::Compose(float t, QImage& frame) const
{
    t = std::clamp(t, 0.0f, 1.0f);
    const QImage& from = m_reverse ? m_to : m_from;
    const QImage& to = m_reverse ? m_from : m_to;
    // Reverse runs the effect backwards between the swapped pictures. At t 0.25 it draws the
    // effect at 0.75 from the second picture to the first, so it still shows the first picture at
    // 0 and the second at 1.
    if (m_reverse)
        t = 1.0f - t;

    if (std::holds_alternative<MaskEffect>(m_style.effect)) {
        m_map.Compose(from, to, t, frame);
    } else if (const auto* move = std::get_if<MoveEffect>(&m_style.effect)) {
        PieceList pieces;
        move->layout(pieces, frame.width(), frame.height(), t);
        DrawPieces(pieces, from, to, frame);
    } else {
        std::get<PaintEffect>(m_style.effect).paint(from, to, t, frame);
    }
}

QImage FrameComposer::NewFrame() const
{
    return QImage(m_from.size(), QImage::Format_RGB32);
}

}  // namespace picshow
