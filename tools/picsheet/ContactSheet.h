#pragma once
// A contact sheet of transition styles: one tile per style and progress point, the frame
// composed from two pictures, with the style's number and name under it.

#include <QImage>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

struct SheetLayout {
    QSize tile{192, 108};  // size each frame is composed at
    int columns = 8;
};

// Numbers and ranges such as "1-127" or "3,5,9-12", each within low..high, in the order
// given; nothing on a malformed list.
std::optional<std::vector<int>> ParseNumberList(const QString& text, int low, int high);

// The picture scaled to fill the tile, cut equally on the sides that stick out.
QImage FillTile(const QImage& picture, QSize tile);

// Tiles in rows of layout.columns: for each style, for each percent, the frame of that
// style at that progress. The label carries the percent too when there are several.
QImage RenderContactSheet(const QImage& from, const QImage& to, const std::vector<int>& styles,
                          const std::vector<int>& percents, const SheetLayout& layout);
