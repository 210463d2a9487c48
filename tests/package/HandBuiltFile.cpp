/*
 * Builds a complete sample settings file field by field in file order through HandBuiltFile, which
 * stores numbers complemented and strings behind a length word. The version decides what is
 * written: from 0x10001 an extra word and each item's FileType, from 0x10005 an extra string. The
 * media list and then the music list close the file, each as a count word followed by its records.
 */
#include "HandBuiltFile.h"

namespace {

// Each item is its kind, caption and file name, then FileType from version 0x10001, then offset,
// size, width, height and reserved as five words.
void WriteItems(HandBuiltFile& file, std::uint32_t version, std::initializer_list<SampleItem> items)
{
    // The count comes first even for an empty list, so a file with no items still ends in two
    // count words.
    file.Word(std::uint32_t(items.size()));
    for (const SampleItem& item : items) {
        file.Word(item.kind).String(item.caption).String(item.fileName);
        if (version >= 0x10001)
            file.String(item.fileType);
        // The signed fields are cast to uint32, so a negative value is stored as its two's
        // complement before Word complements it.
        file.Words({std::uint32_t(item.offset), std::uint32_t(item.size), std::uint32_t(item.width),
                    std::uint32_t(item.height), std::uint32_t(item.reserved)});
    }
}

}  // namespace

QByteArray BuildSampleFile(std::uint32_t version, std::initializer_list<SampleItem> mediaItems,
                           std::initializer_list<SampleItem> musicItems)
{
    HandBuiltFile file;
    // Signature, then version, both complemented like every other word.
    file.Words({0xFFEEFFEE, version});
    file.String("Title \xe9t\xe9").String("Author").String("(c) 2026").String("http://example.org/").String("me@example.org");
    file.Words({1, 1, 5});                                     // DisableMouse, DisableKeyPress, CaptionLocation
    file.String("Arial").Words({0x0000FF, 0, 24, 2});          // font: red, charset 0, 24 pt, italic
    file.Words({1, 30});                                       // MediaPlayOrder, ImageInterval
    file.Words({1, 1, 1, 3, 1, 1, 6, 1, 1, 1});                // EnlargeFit .. FlashAllowMouse
    file.Words({1, 42, 1, 1});                                 // MusicPlayOrder, MusicInterval, RandomOne, Mute
    file.Words({1, 0x00336699, 7, 0x00FF0000, 0x0000FF00, 3}); // background mode, colour, reserved, gradient
    file.String("back.jpg").Words({100, 2000, 2, 41});         // picture, offset, size, layout, reserved
    // Count 3 is followed by exactly three entries; DamagedSettingsTest finds the count by this
    // sequence.
    file.Words({1, 3, 11, 0x1FF, 127});                        // TransitionOrder, count 3, entries
    file.String("Line one\r\nLine two").String("logo.jpg");
    file.String("r1").String("").String("r3").String("r4");
    file.Words({9, 1, 1, 21, 22, 23, 24, 25, 77});             // reserved byte, ShowOptionPage, ShowLogo, 5 bytes, int
    file.Words({3000, 4000});                                  // LogoPictureSize, LogoPictureOffset
    file.String("preview.jpg").Words({1, 5000, 6000});         // PreviewFile, UsePreview, size, offset
    // The extra word and the string are written only for versions that contain them; reading an
    // older version must not expect them.
    if (version >= 0x10001)
        file.Word(0xAB);
    if (version >= 0x10005)
        file.String("MetalLuna");
    WriteItems(file, version, mediaItems);
    WriteItems(file, version, musicItems);
    return file.Bytes();
}
