// picsheet: renders transition styles at chosen progress points from two pictures into one
// PNG, with each style's number and name under its tile.
//
//   picsheet [--styles 1-127] [--progress 50] [--tile 192x108] [--columns 8] [--palette]
//            FROM TO OUT.png

#include "platform/picshow/TransitionStyle.h"
#include "platform/system/HeadlessDisplay.h"
#include "tools/picsheet/ContactSheet.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImageWriter>
#include <cstdio>

namespace {

// Every error path prints the message with the tool's name and returns exit code 1.
int Fail(const QString& message)
{
    std::fprintf(stderr, "picsheet: %s\n", qPrintable(message));
    return 1;
}

// Accepts only "WIDTHxHEIGHT" with a lowercase x; each side must be a whole number from 1 to 4096.
std::optional<QSize> ParseSize(const QString& text)
{
    // "192x108" gives two parts; "192X108" or "192" gives a different count and is rejected.
    const QStringList parts = text.split('x');
    bool widthOk = false;
    bool heightOk = false;
    if (parts.size() != 2)
        return std::nullopt;
    const QSize size(parts[0].toInt(&widthOk), parts[1].toInt(&heightOk));
    // A failed toInt returns 0, so the ok flags are what separate "0x5" (out of range) from "ax5"
    // (not a number).
    if (!widthOk || !heightOk || size.width() < 1 || size.height() < 1 || size.width() > 4096 ||
        size.height() > 4096)
        return std::nullopt;
    return size;
}

}  // namespace

int main(int argc, char** argv)
{
    // Text on the sheet needs a GUI application, but no display has to be present.
    PreferOffscreenPlatform(OffscreenWhen::NoPlatformChosen);  // draws text without a display
    QGuiApplication app(argc, argv);

    QCommandLineParser parser;
    parser.setApplicationDescription("Renders transition styles from two pictures into one PNG.");
    parser.addHelpOption();
    // Each default applies when its option is absent, so a bare run shows all styles at 50%.
    parser.addOption({"styles", "Styles to show, such as 1-127 or 3,5,9-12.", "list", "1-127"});
    parser.addOption({"progress", "Progress points in percent, such as 50 or 25,50,75.", "list", "50"});
    parser.addOption({"tile", "Size of each tile, WIDTHxHEIGHT.", "size", "192x108"});
    parser.addOption({"columns", "Tiles per row.", "count", "8"});
    parser.addOption({"palette", "Write the sheet with 256 colours, for a smaller file."});
    parser.addPositionalArgument("from", "The picture the transitions start from.");
    parser.addPositionalArgument("to", "The picture they end on.");
    parser.addPositionalArgument("out", "The PNG file to write.");
    parser.process(app);

    const QStringList files = parser.positionalArguments();
    if (files.size() != 3)
        return Fail("give two pictures and the output file (see --help)");
    // Style numbers are limited to 1 through the number of transition styles known.
    const auto styles = ParseNumberList(parser.value("styles"), 1, picshow::kTransitionStyleCount);
    if (!styles)
        return Fail(QString("bad style list '%1': numbers 1 to %2").arg(parser.value("styles")).arg(picshow::kTransitionStyleCount));
    const auto percents = ParseNumberList(parser.value("progress"), 0, 100);
    if (!percents)
        return Fail(QString("bad progress list '%1': numbers 0 to 100").arg(parser.value("progress")));
    const auto tile = ParseSize(parser.value("tile"));
    if (!tile)
        return Fail(QString("bad tile size '%1'").arg(parser.value("tile")));
    bool columnsOk = false;
    // The aggregate takes the tile first, then the column count; a non-number or a count below 1
    // is refused.
    SheetLayout layout{*tile, parser.value("columns").toInt(&columnsOk)};
    if (!columnsOk || layout.columns < 1)
        return Fail(QString("bad column count '%1'").arg(parser.value("columns")));

    // QImage loads from the path and stays null when the file cannot be read or decoded.
    const QImage from(files[0]);
    if (from.isNull())
        return Fail(QString("cannot read picture %1").arg(files[0]));
    const QImage to(files[1]);
    if (to.isNull())
        return Fail(QString("cannot read picture %1").arg(files[1]));

    QImage sheet = RenderContactSheet(from, to, *styles, *percents, layout);
    // Diffuse dithering spreads the error of reducing to 256 colours.
    if (parser.isSet("palette"))
        sheet = sheet.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
    // The PNG format is set explicitly, so it does not depend on the output file's suffix.
    QImageWriter writer(files[2], "png");
    if (!writer.write(sheet))
        return Fail(QString("cannot write %1: %2").arg(files[2], writer.errorString()));
    // The tile count is styles times percents, the same product the renderer lays out.
    std::printf("%s: %d tiles, %dx%d\n", qPrintable(files[2]), static_cast<int>(styles->size() * percents->size()),
                sheet.width(), sheet.height());
    return 0;
}
