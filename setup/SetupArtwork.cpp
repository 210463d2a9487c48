/*
 * Draws the wizard's two pictures in code instead of loading them from files. Each picture is
 * painted into an RGB32 image with QPainter and then reduced to a fixed sixteen-entry palette with
 * ordered dithering before it becomes a pixmap. DrawBands fills a vertical gradient as a stack of
 * flat stripes, and DrawMonitor draws a framed screen inside a given rectangle with a sun, hills
 * and a stand. Both callers end their painter before SixteenColours converts the image, so every
 * stroke is in the image by then.
 */
#include "setup/SetupArtwork.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// A night sky in bands of blue, a screen glowing with a landscape, a few stars.
void DrawMonitor(QPainter& painter, const QRectF& screen)
{
    painter.setPen(QPen(QColor(0x20, 0x20, 0x30), 2));
    painter.setBrush(QColor(0xc0, 0xc0, 0xc0));
    // The frame reaches 5 pixels beyond the screen on every side and has rounded corners with a
    // radius of 4.
    painter.drawRoundedRect(screen.adjusted(-5, -5, 5, 5), 4, 4);
    painter.setBrush(QColor(0x00, 0x00, 0x80));
    painter.drawRect(screen);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xff, 0xff, 0x00));
    // The sun is centred 72% of the way across and 30% of the way down. Both radii are a tenth of
    // the screen width, so it stays round on any screen shape.
    painter.drawEllipse(QPointF(screen.left() + screen.width() * 0.72, screen.top() + screen.height() * 0.3),
                        screen.width() * 0.1, screen.width() * 0.1);
    // The path runs up the left edge to 70% of the height, follows two quadratic curves to the
    // right edge and is closed along the bottom, so the fill covers everything below the curves.
    QPainterPath hills;
    hills.moveTo(screen.bottomLeft());
    hills.lineTo(screen.left(), screen.top() + screen.height() * 0.7);
    hills.quadTo(screen.left() + screen.width() * 0.3, screen.top() + screen.height() * 0.45,
                 screen.left() + screen.width() * 0.55, screen.top() + screen.height() * 0.68);
    hills.quadTo(screen.left() + screen.width() * 0.8, screen.top() + screen.height() * 0.55, screen.right(),
                 screen.top() + screen.height() * 0.66);
    hills.lineTo(screen.bottomRight());
    hills.closeSubpath();
    painter.setBrush(QColor(0x00, 0x80, 0x00));
    painter.drawPath(hills);
    painter.setBrush(QColor(0x80, 0x80, 0x80));
    const double footWidth = screen.width() * 0.4;
    // The stand is 40% of the screen width wide and centred. It starts 5 pixels below the screen,
    // at the frame's lower edge. On the header picture's 37-pixel screen it is 14.8 pixels wide.
    painter.drawRect(QRectF(screen.center().x() - footWidth / 2, screen.bottom() + 5, footWidth, 6));
}

void DrawBands(QPainter& painter, const QSize& size, const QColor& top, const QColor& bottom, int bands)
{
    for (int band = 0; band < bands; ++band) {
        // t runs from 0 for the first band to 1 for the last, so those two bands get exactly `top`
        // and `bottom`. With the 16 bands used here, band 5 gets t = 5/15 = 1/3.
        const double t = double(band) / (bands - 1);
        const QColor color = QColor::fromRgbF(top.redF() + (bottom.redF() - top.redF()) * t,
                                              top.greenF() + (bottom.greenF() - top.greenF()) * t,
                                              top.blueF() + (bottom.blueF() - top.blueF()) * t);
        // Each band's edges come from the same integer formula, so one band's bottom is the next
        // band's top and no row is missed. On 315 rows, band 0 covers rows 0 to 18 and band 1
        // starts at 315*1/16 = 19.
        const int y0 = size.height() * band / bands;
        const int y1 = size.height() * (band + 1) / bands;
        painter.fillRect(0, y0, size.width(), y1 - y0, color);
    }
}

// The sixteen colours of the classic VGA palette, which dialog pictures have always used.
QPixmap SixteenColours(const QImage& image)
{
    static const QList<QRgb> palette = {
        0xff000000, 0xff800000, 0xff008000, 0xff808000, 0xff000080, 0xff800080, 0xff008080, 0xffc0c0c0,
        0xff808080, 0xffff0000, 0xff00ff00, 0xffffff00, 0xff0000ff, 0xffff00ff, 0xff00ffff, 0xffffffff};
    // Going through Format_Indexed8 with this palette leaves only these sixteen colours in the
    // pixels. Converting back to RGB32 keeps them while giving QPixmap an ordinary format.
    return QPixmap::fromImage(image.convertToFormat(QImage::Format_Indexed8, palette, Qt::OrderedDither)
                                  .convertToFormat(QImage::Format_RGB32));
}

}  // namespace

QPixmap WizardSidePicture()
{
    // The 164 x 315 size is the size of the Image1 label that shows this picture on the wizard's
    // welcome page.
    QImage image(164, 315, QImage::Format_RGB32);
    QPainter painter(&image);
    DrawBands(painter, image.size(), QColor(0x00, 0x00, 0x80), QColor(0x00, 0x00, 0xff), 16);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    const QPointF stars[] = {{20, 24}, {60, 14}, {130, 30}, {100, 58}, {30, 80}, {144, 96}, {16, 150}, {140, 270}};
    for (const QPointF& star : stars)
        painter.drawEllipse(star, 1.6, 1.6);
    // The monitor sits below the upper stars. The star at (16, 150) is outside the screen
    // rectangle, and the one at (140, 270) is below the stand.
    DrawMonitor(painter, QRectF(30, 120, 104, 76));
    painter.end();
    return SixteenColours(image);
}

QPixmap WizardHeaderPicture()
{
    // The white fill matches the white header band that this picture sits in, and the monitor is
    // inset 9 pixels from the top-left corner.
    QImage image(55, 53, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    DrawMonitor(painter, QRectF(9, 9, 37, 26));
    painter.end();
    return SixteenColours(image);
}
