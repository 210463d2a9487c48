#pragma once
// Every value a settings file holds, with the defaults that a cleared package has.
// Strings are the file's Windows-1252 bytes (see Ansi1252.h), colours the stored
// 0x00BBGGRR values (see platform/graphics/WinColor.h), bools and bytes as the program uses them.

#include "saver/package/CaptionFont.h"
#include "saver/package/ItemList.h"

#include <QByteArray>
#include <array>
#include <cstdint>

inline constexpr std::uint32_t kSettingsSignature = 0xFFEEFFEE;
inline constexpr std::uint32_t kSettingsVersion = 0x10005;        // written by Save
inline constexpr std::uint32_t kVersionWithFileTypes = 0x10001;   // item FileType and the byte before ThemeName
inline constexpr std::uint32_t kVersionWithThemeName = 0x10005;
inline constexpr int kMaxTransitions = 256;
inline constexpr int kMaxStringLength = 255;  // longer strings cannot be read back

// Values that carry no meaning here but are read, kept and written back unchanged,
// named after their neighbours.
struct TReservedFields {
    std::uint8_t AfterBackgroundColor = 0;
    std::int32_t AfterBackgroundPictureLayout = 40;
    std::array<QByteArray, 4> AfterLogoPicture;
    std::uint8_t BeforeShowOptionPage = 0;
    std::array<std::uint8_t, 5> AfterShowLogo{};
    std::int32_t BeforeLogoPictureSize = 0;
    std::uint8_t BeforeThemeName = 0;  // not reset by Clear

    friend bool operator==(const TReservedFields&, const TReservedFields&) = default;
};

struct TPackageFields {
    std::uint32_t Signature = kSettingsSignature;
    std::uint32_t Version = kSettingsVersion;

    // About texts
    QByteArray Title, AuthorName, Copyright, WebSite, EMail;

    // Input and captions
    bool DisableMouse = false;
    bool DisableKeyPress = false;
    std::uint8_t CaptionLocation = 0;  // 0 none, 1..3 top left/middle/right, 4..6 bottom left/middle/right
    TCaptionFont CaptionFont;
    std::uint8_t MediaPlayOrder = 0;   // 0 list order, 1 random
    std::int32_t ImageInterval = 15;   // seconds a picture stays on screen

    // Pictures, movies, Flash and music
    bool ImageEnlargeFit = false;
    bool ImageTile = false;
    bool ImageRandomPosition = false;
    std::uint8_t MovieDisplaySize = 0;  // 0 original ... 6 full screen
    bool MovieRandomPosition = false;
    bool MovieMute = false;
    std::uint8_t FlashDisplaySize = 0;
    bool FlashRandomPosition = false;
    bool AutoFlip = false;
    bool FlashAllowMouse = false;
    std::uint8_t MusicPlayOrder = 0;
    std::int32_t MusicInterval = 5;     // seconds of silence between music items
    bool MusicRandomOne = false;
    bool MusicMute = false;

    // Background
    std::uint8_t BackgroundMode = 0;    // 0 solid colour, 1 gradient, 2 picture
    std::int32_t BackgroundColor = 0;
    std::int32_t GradientStartColor = 0xFFFFFF;
    std::int32_t GradientEndColor = 0;
    std::uint8_t GradientDirection = 0; // 0 left to right, 1 right to left, 2 top to bottom, 3 bottom to top
    QByteArray BackgroundPicture;
    std::int32_t BackgroundPictureOffset = 0;  // -1: BackgroundPicture is an external path
    std::int32_t BackgroundPictureSize = 0;
    std::uint8_t BackgroundPictureLayout = 1;  // 0 stretched, 1 fitted and centred, 2 tiled

    // Transitions: the first TransitionCount entries are valid; an entry's low byte is the style.
    std::uint8_t TransitionOrder = 0;   // 0 list order, 1 random
    std::int32_t TransitionCount = 0;
    std::array<std::int32_t, kMaxTransitions> Transitions{};

    // About note, logo and preview
    QByteArray Note;
    QByteArray LogoPicture;
    std::int32_t LogoPictureOffset = -1;
    std::int32_t LogoPictureSize = 0;
    bool ShowOptionPage = false;
    bool ShowLogo = false;
    bool UsePreview = false;
    QByteArray PreviewFile;
    std::int32_t PreviewOffset = -1;
    std::int32_t PreviewSize = 0;
    QByteArray ThemeName;               // not reset by Clear

    TReservedFields Reserved;

    TItemList MediaItems;
    TItemList MusicItems;

    friend bool operator==(const TPackageFields&, const TPackageFields&) = default;
};
