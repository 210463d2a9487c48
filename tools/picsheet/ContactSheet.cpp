/*
 * Renders a grid image of transition frames between two pictures, together with the list parser
 * that feeds it style and percent numbers. ParseNumberList expands comma-separated numbers and
 * ranges in the given order, keeping duplicates. FillTile crops both pictures to the tile size.
 * RenderContactSheet then makes one FrameComposer per style and reuses it for every percent. Tiles
 * are laid out row by row, each with a label under it.
 */
#include "tools/picsheet/ContactSheet.h"

#include "platform/picshow/FrameComposer.h"
#include "platform/picshow/TransitionStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

namespace {

constexpr int kMargin = 6;
const QColor kSheetColour(32, 32, 32);
const QColor kLabelColour(235, 235, 235);

QString Label(int style, int percent, bool withPercent)
{
    // For example, style 5 at 50 with several percents gives "5 <name> 50%".
    QString label = QString::number(style) + ' ' + picshow::FindTransitionStyle(style)->name;
    if (withPercent)
        label += QString(" %1%").arg(percent);
    return label;
}

}  // namespace

std::optional<std::vector<int>> ParseNumberList(const QString& text, int low, int high)
{
    std::vector<int> numbers;
    for (const QString& part : text.split(',')) {
        // "9-12" splits into two ends; "50" gives one end, so the last value equals the first. A
        // leading "-" leaves an empty first end, which fails toInt.
        const QStringList ends = part.trimmed().split('-');
        bool firstOk = false;
        bool lastOk = false;
        const int first = ends.first().toInt(&firstOk);
        const int last = ends.size() == 2 ? ends.last().toInt(&lastOk) : first;
        // Rejects a reversed range such as "12-9", empty items such as in "3,,5", more than one
        // dash, and anything outside low..high.
        if (ends.size() > 2 || !firstOk || (ends.size() == 2 && !lastOk) || first > last || first < low ||
            last > high)
            return std::nullopt;
        for (int n = first; n <= last; ++n)
            numbers.push_back(n);
    }
    return numbers;
}

QImage FillTile(const QImage& picture, QSize tile)
{
    // Scaling by expanding then cropping the centre: 400x200 into 192x108 scales to 216x108 and
    // cuts 12 pixels from each side.
    const QImage scaled = picture.scaled(tile, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return scaled
        .copy((scaled.width() - tile.width()) / 2, (scaled.height() - tile.height()) / 2, tile.width(),
              tile.height())
        .convertToFormat(QImage::Format_RGB32);
}

QImage RenderContactSheet(const QImage& from, const QImage& to, const std::vector<int>& styles,
                          const std::vector<int>& percents, const SheetLayout& layout)
{
    const QImage fromTile = FillTile(from, layout.tile);
    const QImage toTile = FillTile(to, layout.tile);
    QFont font;
    // The label font is a ninth of the tile height, at least 9 pixels, so a 108-pixel tile gets
    // 12-pixel text.
    font.setPixelSize(std::max(9, layout.tile.height() / 9));
    const QFontMetrics metrics(font);
    const QSize cell(layout.tile.width() + kMargin, layout.tile.height() + metrics.height() + kMargin);
    const int count = static_cast<int>(styles.size() * percents.size());
    // Columns are capped at the tile count, so 3 tiles with 8 columns make a sheet 3 tiles wide;
    // with no tiles, one column and zero rows remain.
    const int columns = std::max(1, std::min(layout.columns, count));
    const int rows = (count + columns - 1) / columns;

    QImage sheet(columns * cell.width() + kMargin, rows * cell.height() + kMargin, QImage::Format_RGB32);
    sheet.fill(kSheetColour);
    QPainter painter(&sheet);
    painter.setFont(font);
    painter.setPen(kLabelColour);
    int index = 0;
    for (int style : styles) {
        // Prepare runs once per style; Compose then overwrites the same frame for each percent.
        picshow::FrameComposer composer(style, fromTile, toTile, false);
        composer.Prepare();
        QImage frame = composer.NewFrame();
        for (int percent : percents) {
            composer.Compose(percent / 100.0f, frame);
            // Tiles go row by row: with 8 columns, index 10 lands in column 2 of row 1.
            const QPoint corner(kMargin + (index % columns) * cell.width(), kMargin + (index / columns) * cell.height());
            painter.drawImage(corner, frame);
            const QRect labelRect(corner.x(), corner.y() + layout.tile.height(), layout.tile.width(), metrics.height());
            // Labels longer than the tile are cut with an ellipsis at the tile's width.
            painter.drawText(labelRect, Qt::AlignLeft | Qt::AlignVCenter,
                             metrics.elidedText(Label(style, percent, percents.size() > 1), Qt::ElideRight,
                                                layout.tile.width()));
            ++index;
        }
    }
    return sheet;
}
