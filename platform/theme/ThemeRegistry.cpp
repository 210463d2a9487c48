/*
 * Builds the built-in themes into a registry for the whole program and turns a theme's colours,
 * texture, style key and style sheet into a Qt look on a widget tree. Instance creates the
 * registry on its first call, and that call registers the two built-in looks in a fixed order.
 * ApplyTo keeps one cached style object per style name, shared by every call, and applies it
 * together with a palette and the style sheet.
 */
#include "platform/theme/ThemeRegistry.h"

#include "platform/theme/ThemeLooks.h"

#include <QCoreApplication>
#include <QHash>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

void TTheme::ApplyTo(QWidget& widget) const
{
    // One style object per style name for the whole program, owned by the application.
    static QHash<QString, QStyle*> styles;
    // The reference into the hash keeps a failed create as a null entry, so an unknown style name
    // is tried again on each call, and the palette then starts from the widget's own.
    QStyle*& style = styles[StyleName];
    if (!style && (style = QStyleFactory::create(StyleName)))
        style->setParent(QCoreApplication::instance());

    // A style set on a widget does not reach its children by itself: it is set on each
    // widget there is now, and widgets created later inherit it through the style sheet.
    if (style) {
        widget.setStyle(style);
        for (QWidget* child : widget.findChildren<QWidget*>())
            child->setStyle(style);
    }

    // Starting from the style's standard palette keeps roles not set below in line with that
    // style.
    QPalette palette = style ? style->standardPalette() : widget.palette();
    const QBrush window = WindowTexture.isNull() ? QBrush(Window) : QBrush(WindowTexture);
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Window, window);
        palette.setColor(group, QPalette::Button, Button);
        palette.setColor(group, QPalette::Base, Base);
        palette.setColor(group, QPalette::AlternateBase, Window);
        palette.setColor(group, QPalette::Highlight, Highlight);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        // Every bevel shade comes from Button. For example, a Button value of 160 gives Light 200
        // (lighter by a quarter) and Dark 100 (darker(160) divides by 1.6).
        palette.setColor(group, QPalette::Light, Button.lighter(125));
        palette.setColor(group, QPalette::Midlight, Button.lighter(110));
        palette.setColor(group, QPalette::Mid, Button.darker(130));
        palette.setColor(group, QPalette::Dark, Button.darker(160));
        palette.setColor(group, QPalette::Shadow, Button.darker(250));
    }
    // Disabled text is the window colour darkened by 1.5, so a window value of 210 gives 140.
    const QColor disabledText = Window.darker(150);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
        palette.setColor(QPalette::Active, role, Text);
        palette.setColor(QPalette::Inactive, role, Text);
        palette.setColor(QPalette::Disabled, role, disabledText);
    }
    widget.setPalette(palette);
    // Without this the widget does not paint its palette's Window brush itself, texture included.
    widget.setAutoFillBackground(true);
    widget.setStyleSheet(StyleSheet);
}

ThemeRegistry& ThemeRegistry::Instance()
{
    // A function-local static, built on the first call, so the built-in themes exist before any
    // lookup.
    static ThemeRegistry registry;
    return registry;
}

ThemeRegistry::ThemeRegistry()
{
    // Registration order sets the order of Themes() and decides which of two same-named themes is
    // found first.
    Register(MetalLunaTheme());
    Register(LunaTheme());
}

void ThemeRegistry::Register(TTheme theme)
{
    m_themes.push_back(std::move(theme));
}
