/*
 * Checks the theme registry and how themes look: lookup by exact, case-sensitive name, the first
 * theme registered under a name winning, ApplyTo setting the window colour and style sheet on a
 * window and its children, including ones made afterwards, and MetalLuna's brushed-metal fill.
 * Buttons are compared as grabbed images.
 */
#include "common/UnitGlobe.h"
#include "platform/theme/ThemeLooks.h"
#include "platform/theme/ThemeRegistry.h"

#include <QPushButton>
#include <QSet>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(Themes, AreFoundByTheirExactName)
{
    const TTheme* metal = FindThemeClass("MetalLuna");
    ASSERT_NE(metal, nullptr);
    EXPECT_EQ(metal->Name, "MetalLuna");
    ASSERT_NE(FindThemeClass("Luna"), nullptr);
    EXPECT_NE(FindThemeClass("Luna"), metal);
    EXPECT_EQ(FindThemeClass("metalluna"), nullptr);  // case matters
    EXPECT_EQ(FindThemeClass(""), nullptr);
    EXPECT_EQ(FindThemeClass("Unknown"), nullptr);
}

TEST(Themes, TheFirstOfTwoThemesWithOneNameWins)
{
    // A copy of Luna with another style sheet, registered under the same name, must not replace
    // the one that lookup returns.
    TTheme copy = *FindThemeClass("Luna");
    copy.StyleSheet = "second";
    ThemeRegistry::Instance().Register(copy);
    EXPECT_NE(FindThemeClass("Luna")->StyleSheet, "second");
}

TEST(Themes, ApplyingOneGivesTheWindowItsColours)
{
    QWidget window;
    QPushButton button("OK", &window);
    const TTheme* luna = FindThemeClass("Luna");
    ASSERT_NE(luna, nullptr);
    luna->ApplyTo(window);
    EXPECT_EQ(window.palette().color(QPalette::Window), luna->Window);
    EXPECT_EQ(window.styleSheet(), luna->StyleSheet);
    EXPECT_EQ(button.palette().color(QPalette::Window), luna->Window);
}


// A button as drawn inside a window: the window given a theme (or none) holds a panel
// with a button made before the theme and a second one made afterwards.
struct ThemedButtons {
    QImage before, after;
};

// With nullptr the window stays unthemed, giving the baseline look; the late button sits in a
// nested widget made after ApplyTo.
ThemedButtons DrawButtons(const TTheme* theme)
{
    QWidget window;
    window.resize(200, 100);
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 0, 200, 100);
    auto* early = new QPushButton("OK", panel);
    early->setGeometry(10, 10, 75, 25);
    if (theme)
        theme->ApplyTo(window);
    auto* inner = new QWidget(panel);  // a nested child made after the theme
    inner->setGeometry(100, 0, 100, 100);
    auto* late = new QPushButton("OK", inner);
    late->setGeometry(10, 10, 75, 25);
    window.show();
    return {early->grab().toImage(), late->grab().toImage()};
}

TEST(Themes, ReachEveryWidgetOfAWindowAlsoThoseMadeLater)
{
    const ThemedButtons plain = DrawButtons(nullptr);
    std::vector<QImage> looks;
    for (const char* name : {"MetalLuna", "Luna"}) {
        const ThemedButtons themed = DrawButtons(FindThemeClass(name));
        // Under one theme a button looks the same whether it came before or after ApplyTo and
        // unlike the unthemed one; the two themes must also differ from each other.
        EXPECT_EQ(themed.before, themed.after) << name;
        EXPECT_NE(themed.before, plain.before) << name;
        looks.push_back(themed.before);
    }
    EXPECT_NE(looks[0], looks[1]);
}

TEST(Themes, MetalLunaFillsWindowsWithBrushedMetal)
{
    const QImage tile = BrushedMetalTile(QColor(200, 200, 200), 64, 32);
    EXPECT_EQ(tile, BrushedMetalTile(QColor(200, 200, 200), 64, 32));  // the same on every run
    // Streaks: neighbours along a row are much closer than rows are to each other.
    long along = 0, across = 0;
    // along sums grey differences between horizontal neighbours and across between vertical ones;
    // across above three times along means rows differ while each row stays even, which makes
    // horizontal streaks.
    for (int y = 0; y + 1 < tile.height(); ++y)
        for (int x = 0; x + 1 < tile.width(); ++x) {
            along += std::abs(qGray(tile.pixel(x, y)) - qGray(tile.pixel(x + 1, y)));
            across += std::abs(qGray(tile.pixel(x, y)) - qGray(tile.pixel(x, y + 1)));
        }
    EXPECT_GT(across, 3 * along);
    EXPECT_GT(along + across, 0);

    QWidget window;
    window.resize(120, 80);
    FindThemeClass("MetalLuna")->ApplyTo(window);
    const QImage drawn = window.grab().toImage();
    QSet<QRgb> shades;
    for (int y = 0; y < drawn.height(); ++y)
        shades.insert(drawn.pixel(60, y));
    EXPECT_GT(shades.size(), 3);  // not one flat colour
}

}  // namespace
