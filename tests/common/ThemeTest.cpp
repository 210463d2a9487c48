#include "common/UnitGlobe.h"
#include "platform/theme/ThemeRegistry.h"

#include <QPushButton>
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

}  // namespace
