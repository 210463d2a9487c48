#pragma once
// Named looks for the dialogs: each theme is a Qt style, a palette and a style sheet,
// registered once at start and found by its exact name.
//
//   if (const TTheme* theme = FindThemeClass(name))  // common/UnitGlobe.h
//       theme->ApplyTo(window);                      // the window and everything in it

#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

class QWidget;

struct TTheme {
    QString Name;        // exact, case-sensitive name stored in packages
    QString StyleName;   // a Qt style key, such as "Fusion"
    QColor Window;       // window and dialog background
    QColor Button;       // button face
    QColor Highlight;    // selection and focus
    QColor Text;         // text on windows and buttons
    QColor Base;         // background of text fields, lists and check boxes
    QImage WindowTexture;  // tiled over window backgrounds when not null
    QString StyleSheet;  // rules for the themed window and everything in it

    // Gives the widget and every widget inside it this look, those created later included:
    // the style is set on each of them, the palette and the style sheet are inherited.
    void ApplyTo(QWidget& widget) const;
};

class ThemeRegistry {
public:
    // The one registry of the program, holding the built-in themes from the start.
    static ThemeRegistry& Instance();

    // Appends a theme; a later theme of the same name is never found before the first.
    void Register(TTheme theme);

    // Themes in registration order.
    const std::vector<TTheme>& Themes() const { return m_themes; }

private:
    ThemeRegistry();
    std::vector<TTheme> m_themes;
};
