// A font choice applied to a stored caption font: what the user leaves alone keeps its
// stored value.
#include "saver/settings/CaptionFontDialog.h"

#include <gtest/gtest.h>

namespace {

TEST(ApplyFontChoice, ReplacesOnlyTheAttributesThatWereChanged)
{
    // The face and character set differ from the shown font. An unchanged attribute taken from the
    // dialog instead of from `stored` would therefore fail the comparison.
    const TCaptionFont stored{"Stored Face", std::int32_t(0x80000008), 238, 14, 0xF4};  // underline + high bits
    QFont shown(QStringLiteral("DejaVu Sans"));
    shown.setPointSize(14);
    shown.setUnderline(true);
    const QColor shownColor(0, 0, 0);

    struct Case {
        const char* name;
        std::function<void(QFont&, QColor&)> choose;
        TCaptionFont expected;
    };
    // Every expected style keeps the stored high bits 0xF0, and only the bold, italic, underline
    // and strike-out bits move: 0xF4 plus bold gives 0xF5. A face that Windows-1252 can spell is
    // stored in that encoding ("\xe9"); one it cannot leaves everything as stored. The colour is
    // kept red-first in the low byte, so (0x12, 0x34, 0x56) becomes 0x563412.
    const Case cases[] = {
        {"nothing changed", [](QFont&, QColor&) {}, stored},
        {"size", [](QFont& f, QColor&) { f.setPointSize(30); }, {"Stored Face", stored.Color, 238, 30, 0xF4}},
        {"bold added", [](QFont& f, QColor&) { f.setBold(true); }, {"Stored Face", stored.Color, 238, 14, 0xF5}},
        {"underline removed, italic and strike-out added",
         [](QFont& f, QColor&) {
             f.setUnderline(false);
             f.setItalic(true);
             f.setStrikeOut(true);
         },
         {"Stored Face", stored.Color, 238, 14, 0xF0 | TCaptionFont::Italic | TCaptionFont::StrikeOut}},
        {"face", [](QFont& f, QColor&) { f.setFamily(QString::fromUtf8("Caf\u00e9 Sans")); },
         {"Caf\xe9 Sans", stored.Color, 238, 14, 0xF4}},
        {"face with no Windows-1252 spelling", [](QFont& f, QColor&) { f.setFamily(QString::fromUtf8("\u6587\u5b57")); },
         stored},
        {"colour", [](QFont&, QColor& c) { c = QColor(0x12, 0x34, 0x56); },
         {"Stored Face", 0x563412, 238, 14, 0xF4}},
    };
    // Each case edits fresh copies of what the dialog showed, so one case cannot leak into the
    // next. `shown` and `shownColor` are the baseline that separates changed attributes from
    // unchanged ones.
    for (const Case& c : cases) {
        QFont chosen = shown;
        QColor chosenColor = shownColor;
        c.choose(chosen, chosenColor);
        EXPECT_EQ(ApplyFontChoice(stored, shown, shownColor, chosen, chosenColor), c.expected) << c.name;
    }
}

}  // namespace
