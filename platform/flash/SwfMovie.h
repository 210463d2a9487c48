#pragma once
// A movie after loading: its stage, its characters (shapes, bitmaps, sprites, morph shapes,
// fonts, texts) and the main timeline, a list of frames of display-list commands. The
// movie is immutable once read; playing state lives in the player.
#include "platform/flash/SwfButton.h"
#include "platform/flash/SwfColorTransform.h"
#include "platform/flash/SwfFilters.h"
#include "platform/flash/SwfShape.h"
#include "platform/flash/SwfSound.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTransform>
#include <map>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace swf {

// PlaceObject 1 to 3: what to put at a depth, or how to change what is there.
struct PlaceCommand {
    int depth = 0;
    bool move = false;  // modify the object at this depth instead of placing a new one
    std::optional<CharacterKey> characterId;
    std::optional<QTransform> matrix;
    std::optional<ColorTransform> colorTransform;
    std::optional<int> ratio;      // morph position, 0..65535
    std::optional<int> clipDepth;  // this object masks the depths up to clipDepth
    QByteArray name;
    // PlaceObject3 only.
    QByteArray className;
    std::optional<std::vector<Filter>> filters;
    std::optional<BlendMode> blendMode;
    std::optional<bool> cacheAsBitmap;
    std::optional<bool> visible;
    std::optional<QColor> opaqueBackground;
    std::shared_ptr<const ClipActions> clipActions;  // event handlers of a placed sprite
};

struct RemoveCommand {
    int depth = 0;
};

struct BackgroundCommand {
    QColor color;
};

using FrameCommand = std::variant<PlaceCommand, RemoveCommand, ActionList, BackgroundCommand, StartSoundCommand,
                                  StreamBlockCommand>;

struct Timeline {
    std::vector<std::vector<FrameCommand>> frames;
    std::map<QByteArray, int> labels;  // frame label to 0-based frame
};

struct Bitmap {
    QImage image;  // premultiplied ARGB, decoded at load time
};

struct Sprite {
    Timeline timeline;
};

struct MorphShape {
    ShapeRecords start;
    ShapeRecords end;  // the same edges and styles at ratio 65535
};

struct Font {
    std::vector<QPainterPath> glyphs;   // in font units: emSquare units per em
    std::vector<std::uint16_t> codes;   // character code of each glyph
    std::vector<double> advances;       // font units; empty without layout
    double emSquare = 1024;
    QString name;
    bool bold = false;
    bool italic = false;
};

struct TextRun {
    CharacterKey fontId = 0;
    QColor color;
    double height = 0;  // twips per em
    QPointF origin;     // twips
    std::vector<std::pair<int, double>> glyphs;  // glyph index and advance (twips)
};
struct StaticText {
    QTransform matrix;
    std::vector<TextRun> runs;
};

struct EditText {
    QRectF bounds;  // twips
    std::optional<CharacterKey> fontId;
    QString fontClass;
    double height = 240;  // twips
    QColor color = Qt::black;
    int align = 0;  // 0 left, 1 right, 2 centre, 3 justify
    double leftMargin = 0, rightMargin = 0, indent = 0, leading = 0;
    bool useOutlines = false;
    bool wordWrap = false;
    bool multiline = false;
    bool html = false;
    bool border = false;
    QString text;
};

using Character = std::variant<BuiltShape, Bitmap, Sprite, MorphShape, Font, StaticText, EditText, Button>;

struct Movie {
    int version = 0;
    QRect stageTwips;
    double frameRate = 12;
    QColor background = Qt::white;  // until a SetBackgroundColor tag says otherwise
    Timeline timeline;
    // By key: the character id, or for an id defined again later in the file (writers
    // free and reuse ids) a fresh key above 0xffff; references are resolved when read.
    std::map<CharacterKey, std::shared_ptr<const Character>> characters;
    bool truncated = false;  // the file ended early: what could be read plays
    // ExportAssets names, for scripts that attach a library sprite by name.
    std::map<QByteArray, CharacterKey> exports;

    int FrameCount() const { return static_cast<int>(timeline.frames.size()); }
    const Character* Find(CharacterKey key) const;

    // Ids that the file defines more than once: the main-timeline frame in which each
    // definition was read, and its key, in file order.
    std::map<std::uint16_t, std::vector<std::pair<int, CharacterKey>>> redefinitions;
    // The key a reference by id made at draw time means while the main timeline shows
    // `frame` (bitmap fills refer to bitmaps by id, and writers redefine those ids).
    CharacterKey KeyAt(CharacterKey id, int frame) const;

    // Event sounds by id (the definition read last for an id defined again), and the
    // names that SymbolClass and ExportAssets give to characters (StartSound2 starts a
    // sound by such a name).
    std::map<std::uint16_t, std::shared_ptr<const EventSound>> sounds;
    std::map<QByteArray, std::uint16_t> soundNames;
    bool HasSound() const { return !sounds.empty() || hasSoundStream; }
    bool hasSoundStream = false;  // some timeline has stream blocks
    std::shared_ptr<const EventSound> FindSound(std::uint16_t id) const;
    std::shared_ptr<const EventSound> FindSoundByName(const QByteArray& name) const;
};

}  // namespace swf
