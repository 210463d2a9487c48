/*
 * Reads the font and text tags: DefineFont glyph tables, DefineFont2 and 3 with their codes and
 * advances, DefineFontInfo, DefineText and DefineEditText. Glyph outlines go through
 * ReadShapeRecords and BuildShape and are merged into one odd-even path each. Font offsets count
 * from the start of the offset table, so the readers seek inside a view that starts there.
 */
#include "platform/flash/SwfTextReader.h"

#include "platform/flash/SwfShapeReader.h"

#include <QRegularExpression>

namespace swf {
namespace {

QString DecodeString(const QByteArray& bytes, int version)
{
    return version >= 6 ? QString::fromUtf8(bytes) : QString::fromLatin1(bytes);
}

// A glyph is a shape without style arrays whose edges use fill style 1.
QPainterPath ReadGlyph(BitReader& reader)
{
    ShapeRecords::StyleGroup styles;
    // Glyph edges refer to fill style 1, so one default fill is supplied for them to index.
    styles.fills.push_back(FillStyle{});
    const BuiltShape shape = BuildShape(ReadShapeRecords(reader, 1, std::move(styles)));
    QPainterPath path;
    path.setFillRule(Qt::OddEvenFill);
    for (const auto& layer : shape.layers)
        for (const auto& fill : layer.fills)
            path.addPath(fill.path);
    return path;
}

// Glyph shapes addressed by an offset table that starts where `table` starts.
std::vector<QPainterPath> ReadGlyphs(BitReader table, const std::vector<std::uint32_t>& offsets,
                                     std::uint32_t end)
{
    std::vector<QPainterPath> glyphs;
    for (size_t i = 0; i < offsets.size(); ++i) {
        // A glyph ends where the next begins, and the last one at `end`; offsets {4, 4, 20} thus
        // make glyph 0 empty. The end only decides emptiness, since a glyph is read from its
        // offset by its own records.
        const std::uint32_t next = i + 1 < offsets.size() ? offsets[i + 1] : end;
        BitReader glyph = table;
        glyph.Seek(offsets[i]);
        glyphs.push_back(next > offsets[i] && !glyph.Failed() ? ReadGlyph(glyph) : QPainterPath());
    }
    return glyphs;
}

QString PlainTextOfHtml(QString html)
{
    // Line breaks and paragraph ends become newlines before every other tag is removed.
    html.replace(QRegularExpression(QStringLiteral("<(br|/p)[^>]*>"), QRegularExpression::CaseInsensitiveOption),
                 QStringLiteral("\n"));
    html.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    // The &amp; entity is replaced last, so the text &amp;lt; ends as &lt; and not as <.
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html.trimmed();
}

}  // namespace

Font ReadFont(int tagCode, BitReader& reader)
{
    Font font;
    if (tagCode == kDefineFont) {
        BitReader table = reader.Sub(reader.Remaining());
        // Glyphs follow the offset table, so the first offset is also its size in bytes: 10 means
        // 5 glyphs. It is read through a copy so that table stays at its start.
        const std::uint32_t first = BitReader(table).U16();
        std::vector<std::uint32_t> offsets;
        for (std::uint32_t i = 0; i < first / 2 && !table.Failed(); ++i)
            offsets.push_back(table.U16());
        font.glyphs = ReadGlyphs(table, offsets, static_cast<std::uint32_t>(table.Size()));
        return font;
    }
    const std::uint8_t flags = reader.U8();
    const bool hasLayout = flags & 0x80;
    const bool wideOffsets = flags & 0x08;
    const bool wideCodes = flags & 0x04;
    font.italic = flags & 0x02;
    font.bold = flags & 0x01;
    reader.U8();  // language
    font.name = QString::fromUtf8(reader.Bytes(reader.U8())).section(QChar(0), 0, 0);
    const int count = reader.U16();
    if (tagCode == kDefineFont3)
        font.emSquare = 20480;
    const std::int64_t tableStart = reader.Position();
    BitReader table = reader;
    table.Seek(tableStart);
    // Glyph offsets count from here, the start of the offset table, up to the end of the tag.
    BitReader tableView = table.Sub(table.Remaining());
    std::vector<std::uint32_t> offsets;
    for (int i = 0; i < count && !reader.Failed(); ++i)
        offsets.push_back(wideOffsets ? reader.U32() : reader.U16());
    // The code table offset follows the glyph offsets and marks where the last glyph ends; when
    // there are no glyphs, it is not read.
    const std::uint32_t codeTableOffset = count > 0 ? (wideOffsets ? reader.U32() : reader.U16()) : 0;
    font.glyphs = ReadGlyphs(tableView, offsets, codeTableOffset);
    reader.Seek(tableStart + codeTableOffset);
    for (int i = 0; i < count && !reader.Failed(); ++i)
        font.codes.push_back(wideCodes ? reader.U16() : reader.U8());
    if (hasLayout && !reader.Failed()) {
        reader.S16();  // ascent
        reader.S16();  // descent
        reader.S16();  // leading
        // One advance per glyph follows the ascent, descent and leading; anything after the
        // advances is not read.
        for (int i = 0; i < count && !reader.Failed(); ++i)
            font.advances.push_back(reader.S16());
    }
    return font;
}

void ReadFontInfo(int tagCode, BitReader& reader, int version, Font& font)
{
    font.name = DecodeString(reader.Bytes(reader.U8()), version);
    const std::uint8_t flags = reader.U8();
    // DefineFontInfo2 always uses 16-bit codes. The bold and italic bits here sit in other
    // positions than in DefineFont2's flags.
    const bool wideCodes = tagCode == kDefineFontInfo2 || (flags & 0x01);
    font.italic = flags & 0x04;
    font.bold = flags & 0x02;
    if (tagCode == kDefineFontInfo2)
        reader.U8();  // language
    font.codes.clear();
    // There is one code per glyph already read, so the font's DefineFont must be read first.
    for (size_t i = 0; i < font.glyphs.size() && !reader.Failed(); ++i)
        font.codes.push_back(wideCodes ? reader.U16() : reader.U8());
}

StaticText ReadStaticText(int tagCode, BitReader& reader)
{
    StaticText text;
    ReadRect(reader);
    text.matrix = ReadMatrix(reader);
    const int glyphBits = reader.U8();
    const int advanceBits = reader.U8();
    TextRun style;
    QPointF pen;
    while (!reader.Failed()) {
        const std::uint8_t flags = reader.U8();
        if (flags == 0)
            break;
        if (flags & 0x08)
            style.fontId = reader.U16();
        if (flags & 0x04)
            style.color = tagCode == kDefineText2 ? ReadRgba(reader) : ReadRgb(reader);
        if (flags & 0x01)
            pen.setX(reader.S16());
        if (flags & 0x02)
            pen.setY(reader.S16());
        // The height comes under the same flag as the font id but after the offsets, in the order
        // the file stores them.
        if (flags & 0x08)
            style.height = reader.U16();
        TextRun run = style;
        run.glyphs.clear();
        run.origin = pen;
        const int count = reader.U8();
        for (int i = 0; i < count && !reader.Failed(); ++i) {
            const int index = static_cast<int>(reader.UBits(glyphBits));
            const double advance = reader.SBits(advanceBits);
            run.glyphs.emplace_back(index, advance);
            // The pen carries on across records, so a record with no x offset starts where the
            // last one ended.
            pen.rx() += advance;
        }
        // Glyph entries are bit-packed, and the next record starts on a byte boundary.
        reader.AlignBits();
        text.runs.push_back(std::move(run));
    }
    return text;
}

EditText ReadEditText(BitReader& reader, int version)
{
    EditText text;
    text.bounds = ReadRect(reader);
    const std::uint16_t flags = static_cast<std::uint16_t>(reader.U8() << 8);
    const std::uint16_t all = flags | reader.U8();
    const bool hasText = all & 0x8000;
    text.wordWrap = all & 0x4000;
    text.multiline = all & 0x2000;
    const bool hasColor = all & 0x0400;
    const bool hasMaxLength = all & 0x0200;
    const bool hasFont = all & 0x0100;
    const bool hasFontClass = all & 0x0080;
    const bool hasLayout = all & 0x0020;
    text.border = all & 0x0008;
    text.html = all & 0x0002;
    text.useOutlines = all & 0x0001;
    if (hasFont)
        text.fontId = reader.U16();
    if (hasFontClass)
        text.fontClass = DecodeString(reader.String(), version);
    // The height follows when the font is given either by id or by class.
    if (hasFont || hasFontClass)
        text.height = reader.U16();
    if (hasColor)
        text.color = ReadRgba(reader);
    if (hasMaxLength)
        reader.U16();
    if (hasLayout) {
        text.align = reader.U8();
        text.leftMargin = reader.U16();
        text.rightMargin = reader.U16();
        text.indent = reader.U16();
        text.leading = reader.S16();
    }
    reader.String();  // variable name
    if (hasText) {
        text.text = DecodeString(reader.String(), version);
        // HTML text is kept as plain text, with its breaks turned into newlines.
        if (text.html)
            text.text = PlainTextOfHtml(text.text);
    }
    return text;
}

}  // namespace swf
