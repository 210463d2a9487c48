/*
 * Turns a whole SWF file into an immutable Movie: its characters, the main timeline and sprite
 * timelines, sounds and names. ReadMovie opens the container, checks the body header, and hands
 * the tag stream to a TimelineReader. The reader splits tags at ShowFrame into frames of commands,
 * stores definitions under keys, and recurses into DefineSprite bodies. One reader keeps shared
 * state across all nesting levels: the id-to-key table, JPEG tables, the running bitmap pixel
 * total and stream heads. Faults that refuse the movie come back as an error message, while a file
 * that ends early is kept and marked truncated.
 */
#include "platform/flash/SwfMovieReader.h"

#include "platform/flash/SwfActionReader.h"
#include "platform/flash/SwfBitmapReader.h"
#include "platform/flash/SwfButtonReader.h"
#include "platform/flash/SwfContainer.h"
#include "platform/flash/SwfHeader.h"
#include "platform/flash/SwfLimits.h"
#include "platform/flash/SwfMorphReader.h"
#include "platform/flash/SwfShapeReader.h"
#include "platform/flash/SwfSoundReader.h"
#include "platform/flash/SwfTextReader.h"

#include <QFile>
#include <QHash>

namespace swf {
namespace {

// The codes with their own case in ReadTag. The bitmap, font, text and morph codes come from the
// headers of their readers.
enum TagCode {
    kEnd = 0,
    kShowFrame = 1,
    kDefineShape = 2,
    kPlaceObject = 4,
    kRemoveObject = 5,
    kDefineButton = 7,
    kJpegTables = 8,
    kSetBackgroundColor = 9,
    kDoAction = 12,
    kDefineSound = 14,
    kStartSound = 15,
    kDefineButtonSound = 17,
    kSoundStreamHead = 18,
    kSoundStreamBlock = 19,
    kDefineShape2 = 22,
    kDefineButtonCxform = 23,
    kPlaceObject2 = 26,
    kRemoveObject2 = 28,
    kDefineShape3 = 32,
    kDefineButton2 = 34,
    kDefineSprite = 39,
    kFrameLabel = 43,
    kSoundStreamHead2 = 45,
    kExportAssets = 56,
    kDoInitAction = 59,
    kPlaceObject3 = 70,
    kSymbolClass = 76,
    kDefineShape4 = 83,
    kStartSound2 = 89,
};

// Display names for the tag list given to callers, keyed by code. Codes that are missing here show
// as "Unknown" through TagName.
const QHash<int, QString>& TagNames()
{
    static const QHash<int, QString> names = {
        {0, "End"}, {1, "ShowFrame"}, {2, "DefineShape"}, {4, "PlaceObject"}, {5, "RemoveObject"},
        {6, "DefineBits"}, {7, "DefineButton"}, {8, "JPEGTables"}, {9, "SetBackgroundColor"},
        {10, "DefineFont"}, {11, "DefineText"}, {12, "DoAction"}, {13, "DefineFontInfo"},
        {14, "DefineSound"}, {15, "StartSound"}, {17, "DefineButtonSound"}, {18, "SoundStreamHead"},
        {19, "SoundStreamBlock"}, {20, "DefineBitsLossless"}, {21, "DefineBitsJPEG2"},
        {22, "DefineShape2"}, {23, "DefineButtonCxform"}, {24, "Protect"}, {26, "PlaceObject2"},
        {28, "RemoveObject2"}, {32, "DefineShape3"}, {33, "DefineText2"}, {34, "DefineButton2"},
        {35, "DefineBitsJPEG3"}, {36, "DefineBitsLossless2"}, {37, "DefineEditText"},
        {39, "DefineSprite"}, {43, "FrameLabel"}, {45, "SoundStreamHead2"}, {46, "DefineMorphShape"},
        {48, "DefineFont2"}, {56, "ExportAssets"}, {57, "ImportAssets"}, {58, "EnableDebugger"},
        {59, "DoInitAction"}, {60, "DefineVideoStream"}, {61, "VideoFrame"}, {62, "DefineFontInfo2"},
        {64, "EnableDebugger2"}, {65, "ScriptLimits"}, {66, "SetTabIndex"}, {69, "FileAttributes"},
        {70, "PlaceObject3"}, {71, "ImportAssets2"}, {73, "DefineFontAlignZones"},
        {74, "CSMTextSettings"}, {75, "DefineFont3"}, {76, "SymbolClass"}, {77, "Metadata"},
        {78, "DefineScalingGrid"}, {82, "DoABC"}, {83, "DefineShape4"}, {84, "DefineMorphShape2"},
        {86, "DefineSceneAndFrameLabelData"}, {87, "DefineBinaryData"}, {88, "DefineFontName"},
        {89, "StartSound2"}, {90, "DefineBitsJPEG4"}, {91, "DefineFont4"},
    };
    return names;
}

// The fields PlaceObject3 adds after the clip depth: filters, blend mode, bitmap caching
// and, from SWF 11, visibility and an opaque background. Clip actions follow them.
void ReadPlaceObject3Extras(std::uint8_t moreFlags, BitReader& reader, PlaceCommand& place)
{
    // Each field is present only when its flag bit is set, and they are read in this order, the
    // file's order.
    if (moreFlags & 0x01)
        place.filters = ReadFilterList(reader);
    if (moreFlags & 0x02)
        place.blendMode = BlendModeFromByte(reader.U8());
    if (moreFlags & 0x04)
        place.cacheAsBitmap = reader.U8() != 0;
    if (moreFlags & 0x20)
        place.visible = reader.U8() != 0;
    if (moreFlags & 0x40) {
        // The opaque background is four bytes, with alpha last.
        const int r = reader.U8(), g = reader.U8(), b = reader.U8();
        place.opaqueBackground = QColor(r, g, b, reader.U8());
    }
}

PlaceCommand ReadPlaceObject(int code, BitReader& reader, int version)
{
    PlaceCommand place;
    // PlaceObject has a fixed layout and no flags. Its colour transform is optional and is present
    // only if bytes remain in the tag.
    if (code == kPlaceObject) {
        place.characterId = reader.U16();
        place.depth = reader.U16();
        place.matrix = ReadMatrix(reader);
        if (reader.Remaining() > 0)
            place.colorTransform = ReadColorTransform(reader, false);
        return place;
    }
    const std::uint8_t flags = reader.U8();
    std::uint8_t moreFlags = 0;
    if (code == kPlaceObject3)
        moreFlags = reader.U8();
    // Bit 0x01 modifies the object already at the depth instead of placing a new one.
    place.move = flags & 0x01;
    place.depth = reader.U16();
    const bool hasCharacter = flags & 0x02;
    // The class name comes before the character id. It is read when the 0x08 flag is set, or when
    // 0x10 is set together with a character.
    if (code == kPlaceObject3 && ((moreFlags & 0x08) || ((moreFlags & 0x10) && hasCharacter)))
        place.className = reader.String();
    if (hasCharacter)
        place.characterId = reader.U16();
    if (flags & 0x04)
        place.matrix = ReadMatrix(reader);
    if (flags & 0x08)
        place.colorTransform = ReadColorTransform(reader, true);
    if (flags & 0x10)
        place.ratio = reader.U16();
    if (flags & 0x20)
        place.name = reader.String();
    if (flags & 0x40)
        place.clipDepth = reader.U16();
    if (code == kPlaceObject3)
        ReadPlaceObject3Extras(moreFlags, reader, place);
    // Clip actions come last, after all the PlaceObject3 extras.
    if (flags & 0x80)
        place.clipActions = ReadClipActions(reader, version);
    return place;
}

// Reads the tags of one timeline: the movie's, or a sprite's (nesting > 0).
class TimelineReader {
public:
    // The tag list may be null, and then no tag offsets are recorded.
    TimelineReader(Movie& movie, QString* error, std::vector<TagInfo>* tags)
        : m_movie(movie), m_error(error), m_tags(tags)
    {
    }

    // False with an error for a fault that refuses the whole movie.
    bool Read(BitReader& reader, Timeline& timeline, int nesting, std::int64_t baseOffset)
    {
        // Each DefineSprite calls Read again one level deeper, so this check bounds the recursion.
        if (nesting > kMaxSpriteNesting)
            return Fail(QStringLiteral("SWF: sprites nested deeper than %1 levels").arg(kMaxSpriteNesting));
        std::vector<FrameCommand> pending;
        while (!reader.AtEnd()) {
            const std::int64_t offset = reader.Position();
            // The upper 10 bits hold the tag code and the lower 6 bits hold the length: 0x0040 is
            // ShowFrame with no body. A length of 0x3f means the real length follows in 32 bits.
            const std::uint16_t header = reader.U16();
            const int code = header >> 6;
            std::int64_t length = header & 0x3f;
            if (length == 0x3f)
                length = reader.U32();
            // A tag that claims more bytes than remain ends reading. The frames already complete
            // are kept, and the movie is marked truncated instead of refused.
            if (reader.Failed() || length > reader.Remaining()) {
                m_movie.truncated = true;
                break;
            }
            // Each tag is read through its own sub-reader of exactly `length` bytes. A handler
            // that reads too little or too much therefore cannot shift the start of the next tag.
            BitReader body = reader.Sub(length);
            // Only main-timeline tags are listed, at offsets moved by the caller's base.
            if (m_tags && nesting == 0)
                m_tags->push_back({code, baseOffset + offset, length});
            if (code == kEnd)
                break;
            if (code == kShowFrame) {
                if (static_cast<int>(timeline.frames.size()) >= kMaxFrames)
                    return Fail(QStringLiteral("SWF: more than %1 frames").arg(kMaxFrames));
                // Counts main-timeline frames so that Define can record in which frame a
                // redefinition was read.
                if (nesting == 0)
                    ++m_mainFrame;
                // The commands gathered since the last ShowFrame become one frame.
                timeline.frames.push_back(std::move(pending));
                pending.clear();
                continue;
            }
            if (!ReadTag(code, body, timeline, pending, nesting))
                return false;
        }
        // Commands after the last ShowFrame are shown only by a movie that has no frame.
        if (timeline.frames.empty())
            timeline.frames.push_back(std::move(pending));
        // Stream heads are keyed by the timeline's address. A sprite's Timeline is a local that a
        // later sprite may reuse, so its entry must go.
        m_streamFormats.erase(&timeline);  // a later sprite may be read at the same address
        return true;
    }

private:
    bool Fail(const QString& text)
    {
        if (m_error)
            *m_error = text;
        return false;
    }

    // The first definition of an id is stored under the id itself, and a later one under a fresh
    // key from 0x10000 up. For example, id 5 is defined in frame 0 and again in frame 3. Its
    // second key is 0x10000, and redefinitions[5] becomes {(0, 5), (3, 0x10000)}.
    void Define(std::uint16_t id, Character character)
    {
        ResolveReferences(character);
        const bool again = m_keys.contains(id);
        const CharacterKey key = again ? m_nextKey++ : id;
        if (again) {
            auto& definitions = m_movie.redefinitions[id];
            // The first definition joins the list only when the first redefinition appears, so ids
            // that are defined once have no entry.
            if (definitions.empty())
                definitions.emplace_back(m_firstFrame[id], m_keys[id]);
            definitions.emplace_back(m_mainFrame, key);
        } else {
            m_firstFrame[id] = m_mainFrame;
        }
        m_keys[id] = key;
        m_movie.characters[key] = std::make_shared<const Character>(std::move(character));
    }

    // A tag that adds to a button defined before: the button is replaced by the completed copy.
    void UpdateButton(int code, BitReader& body)
    {
        // Characters are shared and const, so a copy is completed and replaces the stored pointer.
        // An id that is unknown or not a button is ignored.
        const CharacterKey key = Resolve(body.U16());
        const auto found = m_movie.characters.find(key);
        const auto* button = found == m_movie.characters.end() ? nullptr : std::get_if<Button>(found->second.get());
        if (!button)
            return;
        Button updated = *button;
        if (code == kDefineButtonCxform)
            ReadButtonColorTransform(body, updated);
        else
            ReadButtonSounds(body, updated);  // sounds are found by their id when played
        found->second = std::make_shared<const Character>(std::move(updated));
    }

    // The key of the definition of `id` read last: what the file means by `id` here.
    CharacterKey Resolve(CharacterKey id) const
    {
        // An id that was never defined passes through unchanged.
        const auto found = m_keys.find(static_cast<std::uint16_t>(id));
        return found == m_keys.end() ? id : found->second;
    }

    // Font references are fixed to the definition current at read time, so a later redefinition of
    // the font id does not change this text.
    void ResolveReferences(Character& character) const
    {
        // Bitmap fills keep their ids: they are resolved when drawn (Movie::KeyAt).
        if (auto* text = std::get_if<StaticText>(&character)) {
            for (auto& run : text->runs)
                run.fontId = Resolve(run.fontId);
        } else if (auto* edit = std::get_if<EditText>(&character)) {
            if (edit->fontId)
                edit->fontId = Resolve(*edit->fontId);
        }
    }

    // Returns false only for a fault that refuses the whole movie. A tag that fails to parse in
    // other ways is dropped or kept in part.
    bool ReadTag(int code, BitReader& body, Timeline& timeline, std::vector<FrameCommand>& pending, int nesting)
    {
        const int version = m_movie.version;
        switch (code) {
        case kDefineShape:
        case kDefineShape2:
        case kDefineShape3:
        case kDefineShape4: {
            const std::uint16_t id = body.U16();
            ReadRect(body);
            // Only DefineShape4 adds edge bounds and a flags byte, and bit 0x04 of that byte
            // selects the winding fill rule.
            const int shapeVersion = code == kDefineShape ? 1 : code == kDefineShape2 ? 2 : code == kDefineShape3 ? 3 : 4;
            bool windingFill = false;
            if (shapeVersion == 4) {
                ReadRect(body);
                windingFill = body.U8() & 0x04;  // then the stroke scaling flags
            }
            ShapeRecords records = ReadShapeWithStyle(body, shapeVersion);
            records.windingFill = windingFill;
            Define(id, BuildShape(records));
            break;
        }
        case kPlaceObject:
        case kPlaceObject2:
        case kPlaceObject3: {
            PlaceCommand place = ReadPlaceObject(code, body, version);
            // Resolved now, so that the placement keeps meaning the definition read before it even
            // if the id is defined again later.
            if (place.characterId)
                place.characterId = Resolve(*place.characterId);
            // A PlaceObject2 or PlaceObject3 cut short is dropped. PlaceObject is kept, since its
            // trailing colour transform is optional.
            if (!body.Failed() || code == kPlaceObject)
                pending.emplace_back(std::move(place));
            break;
        }
        case kRemoveObject:
            // RemoveObject also names the character, which is not needed to clear the depth.
            body.U16();
            pending.emplace_back(RemoveCommand{body.U16()});
            break;
        case kRemoveObject2:
            pending.emplace_back(RemoveCommand{body.U16()});
            break;
        case kSetBackgroundColor: {
            const QColor color = ReadRgb(body);
            if (!body.Failed()) {
                pending.emplace_back(BackgroundCommand{color});
                // Only the first main-timeline background becomes the movie's colour. Every
                // background still plays as a command in its frame.
                if (nesting == 0 && !m_sawBackground) {
                    m_movie.background = color;
                    m_sawBackground = true;
                }
            }
            break;
        }
        case kJpegTables:
            // Kept for the DefineBits tags that follow, which ReadBitmap decodes with these
            // tables.
            m_jpegTables = body.Bytes(body.Remaining());
            break;
        case kDefineBits:
        case kDefineBitsLossless:
        case kDefineBitsJpeg2:
        case kDefineBitsJpeg3:
        case kDefineBitsLossless2:
        case kDefineBitsJpeg4: {
            const std::uint16_t id = body.U16();
            QString bitmapError;
            bool overCap = false;
            auto bitmap = ReadBitmap(code, body, m_jpegTables, &bitmapError, &overCap);
            if (bitmap) {
                // A running total over all bitmaps: four of 4096 x 8192 reach exactly 134,217,728
                // pixels, which is still allowed, and any further pixel refuses the movie.
                m_bitmapPixels += std::int64_t(bitmap->image.width()) * bitmap->image.height();
                if (m_bitmapPixels > kMaxMovieBitmapPixels)
                    return Fail(QStringLiteral("SWF: bitmaps of more than %1 pixels in all").arg(kMaxMovieBitmapPixels));
                Define(id, std::move(*bitmap));
            }
            else if (overCap)
                return Fail(bitmapError);
            break;
        }
        case kDefineSprite: {
            const std::uint16_t id = body.U16();
            body.U16();  // frame count: the ShowFrame tags are counted instead
            Sprite sprite;
            // The sprite body is read as its own tag stream, one level deeper. Offsets are not
            // recorded there, so its base is 0.
            if (!Read(body, sprite.timeline, nesting + 1, 0))
                return false;
            Define(id, std::move(sprite));
            break;
        }
        case kFrameLabel: {
            const QByteArray label = body.String();
            if (!body.Failed())
                timeline.labels.emplace(label, static_cast<int>(timeline.frames.size()));
            break;
        }
        case kDoAction:
            pending.emplace_back(ReadActions(body));
            break;
        case kDoInitAction: {
            body.U16();  // the sprite it initialises: it runs on the main timeline
            ActionList actions = ReadActions(body);
            actions.init = true;
            pending.emplace_back(std::move(actions));
            break;
        }
        case kDefineButton:
        case kDefineButton2: {
            const std::uint16_t id = body.U16();
            Button button = ReadButton(code, body);
            for (ButtonRecord& record : button.records)
                record.characterId = Resolve(record.characterId);
            Define(id, std::move(button));
            break;
        }
        case kDefineButtonCxform:
        case kDefineButtonSound:
            UpdateButton(code, body);
            break;
        case kExportAssets:
        case kSymbolClass: {
            // Names of characters: clips scripts attach, and sounds StartSound2 starts.
            const int count = body.U16();
            for (int i = 0; i < count && !body.Failed(); ++i) {
                const std::uint16_t id = body.U16();
                const QByteArray name = body.String();
                if (body.Failed())
                    break;
                // Only ExportAssets fills the attach-by-name table. Both tags give sound names,
                // which keep the raw id because sounds are stored by raw id.
                if (code == kExportAssets)
                    m_movie.exports[name] = Resolve(id);
                m_movie.soundNames[name] = id;
            }
            break;
        }
        case kDefineMorphShape:
        case kDefineMorphShape2: {
            const std::uint16_t id = body.U16();
            Define(id, ReadMorphShape(code, body));
            break;
        }
        case kDefineFont:
        case kDefineFont2:
        case kDefineFont3: {
            const std::uint16_t id = body.U16();
            Define(id, ReadFont(code, body));
            break;
        }
        case kDefineFontInfo:
        case kDefineFontInfo2: {
            const std::uint16_t id = body.U16();
            // Font info completes a font defined earlier. The copy is defined again, so it gets a
            // fresh key and a redefinition entry. Info for an unknown id is ignored.
            if (const auto* font = std::get_if<Font>(m_movie.Find(Resolve(id)))) {
                Font updated = *font;
                ReadFontInfo(code, body, version, updated);
                Define(id, std::move(updated));
            }
            break;
        }
        case kDefineText:
        case kDefineText2: {
            const std::uint16_t id = body.U16();
            Define(id, ReadStaticText(code, body));
            break;
        }
        case kDefineEditText: {
            const std::uint16_t id = body.U16();
            Define(id, ReadEditText(body, version));
            break;
        }
        case kDefineSound:
        case kStartSound:
        case kStartSound2:
        case kSoundStreamHead:
        case kSoundStreamHead2:
        case kSoundStreamBlock:
            ReadSoundTag(code, body, timeline, pending);
            break;
        default:
            break;  // not drawn: skipped by its length
        }
        return true;
    }

    // Sound tags: a tag cut short is dropped; the movie plays on without it.
    void ReadSoundTag(int code, BitReader& body, const Timeline& timeline, std::vector<FrameCommand>& pending)
    {
        switch (code) {
        case kDefineSound:
            if (auto sound = ReadDefineSound(body))
                m_movie.sounds[sound->id] = std::make_shared<const EventSound>(std::move(*sound));
            break;
        case kStartSound:
        case kStartSound2: {
            StartSoundCommand start;
            if (code == kStartSound)
                start.sound = m_movie.FindSound(body.U16());
            else
                start.className = body.String();
            start.info = ReadSoundInfo(body);
            if (!body.Failed())
                pending.emplace_back(std::move(start));
            break;
        }
        case kSoundStreamHead:
        case kSoundStreamHead2:
            if (auto format = ReadStreamHead(body))
                m_streamFormats[&timeline] = *format;
            break;
        case kSoundStreamBlock: {
            const auto format = m_streamFormats.find(&timeline);
            if (format == m_streamFormats.end())
                break;  // a block without a head has no format to play it in
            if (auto block = ReadStreamBlock(body, format->second)) {
                pending.emplace_back(std::move(*block));
                m_movie.hasSoundStream = true;
            }
            break;
        }
        default:
            break;
        }
    }

    Movie& m_movie;
    QString* m_error;
    std::vector<TagInfo>* m_tags;
    QByteArray m_jpegTables;
    bool m_sawBackground = false;
    // Maps each file id to the key of its definition read last.
    std::map<std::uint16_t, CharacterKey> m_keys;
    // The main-timeline frame of each id's first definition, needed when a redefinition appears.
    std::map<std::uint16_t, int> m_firstFrame;
    int m_mainFrame = 0;
    // Fresh keys start above every 16-bit id, so they cannot collide with a first definition.
    CharacterKey m_nextKey = 0x10000;
    // Pixels of all bitmaps defined so far, checked against kMaxMovieBitmapPixels.
    std::int64_t m_bitmapPixels = 0;
    std::map<const Timeline*, SoundFormat> m_streamFormats;  // the stream head of each timeline
};

}  // namespace

QString TagName(int code)
{
    return TagNames().value(code, QStringLiteral("Unknown"));
}

const Character* Movie::Find(CharacterKey key) const
{
    const auto found = characters.find(key);
    return found == characters.end() ? nullptr : found->second.get();
}

CharacterKey Movie::KeyAt(CharacterKey id, int frame) const
{
    // Keys above 0xffff already name one definition. Ids defined only once have no list and are
    // returned as they are.
    const auto found = id <= 0xffff ? redefinitions.find(static_cast<std::uint16_t>(id)) : redefinitions.end();
    if (found == redefinitions.end())
        return id;
    // Starts from the first definition, so a frame earlier than every recorded one still gets a
    // key. The last definition read at or before the frame wins: with {(0, 5), (3, 0x10000)},
    // frame 2 gives 5 and frame 4 gives 0x10000.
    CharacterKey key = found->second.front().second;
    for (const auto& [definedIn, definition] : found->second)
        if (definedIn <= frame)
            key = definition;
    return key;
}

std::shared_ptr<const EventSound> Movie::FindSound(std::uint16_t id) const
{
    const auto found = sounds.find(id);
    return found == sounds.end() ? nullptr : found->second;
}

std::shared_ptr<const EventSound> Movie::FindSoundByName(const QByteArray& name) const
{
    const auto found = soundNames.find(name);
    // A name whose sound id has no DefineSound gives null, as does an unknown name.
    return found == soundNames.end() ? nullptr : FindSound(found->second);
}

std::optional<Movie> ReadMovie(const QByteArray& file, QString* error, std::vector<TagInfo>* tags)
{
    auto container = OpenContainer(file, error);
    if (!container)
        return std::nullopt;
    BitReader reader(container->body);
    const auto header = ReadBodyHeader(reader, error);
    if (!header)
        return std::nullopt;
    Movie movie;
    movie.version = container->version;
    movie.stageTwips = header->frameTwips;
    movie.frameRate = header->frameRate;
    movie.truncated = container->truncated;
    // The tags start right after the body header. Their offset, moved by 8, is the base for the
    // recorded tag offsets.
    const std::int64_t tagsAt = reader.Position();
    BitReader tagReader = reader.Sub(reader.Remaining());
    TimelineReader timelineReader(movie, error, tags);
    if (!timelineReader.Read(tagReader, movie.timeline, 0, 8 + tagsAt))
        return std::nullopt;
    return movie;
}

std::optional<Movie> LoadMovie(const QString& path, QString* error, std::vector<TagInfo>* tags)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("SWF: cannot open %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // The size is checked before readAll, so a file over the cap is never read into memory.
    if (file.size() > kMaxMovieBytes) {
        if (error)
            *error = QStringLiteral("SWF: file of %1 bytes exceeds the cap of %2").arg(file.size()).arg(kMaxMovieBytes);
        return std::nullopt;
    }
    return ReadMovie(file.readAll(), error, tags);
}

}  // namespace swf
