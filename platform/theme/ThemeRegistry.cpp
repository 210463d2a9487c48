#include "platform/theme/ThemeRegistry.h"

#include <QCoreApplication>
#include <QHash>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace {

// Silver, brushed-metal frames with blue selection.
TTheme MetalLuna()
{
    return {QStringLiteral("MetalLuna"), QStringLiteral("Fusion"),
            QColor(0xd8, 0xdb, 0xe2), QColor(0xc4, 0xc9, 0xd4), QColor(0x31, 0x6a, 0xc5), QColor(0x1a, 0x1a, 0x1a),
            QStringLiteral("QPushButton { border: 1px solid #7f8a9e; border-radius: 3px; padding: 3px 12px;"
                           " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #f4f5f8, stop:1 #b9bfcc); }"
                           "QPushButton:pressed { background: #a9b0bf; }")};
}

// Light beige surfaces with rounded, blue-edged buttons.
TTheme Luna()
{
    return {QStringLiteral("Luna"), QStringLiteral("Fusion"),
            QColor(0xec, 0xe9, 0xd8), QColor(0xf5, 0xf4, 0xea), QColor(0x31, 0x6a, 0xc5), QColor(0x00, 0x00, 0x00),
            QStringLiteral("QPushButton { border: 1px solid #003c74; border-radius: 3px; padding: 3px 12px;"
                           " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #e3e1d5); }"
                           "QPushButton:pressed { background: #e0dfd8; }")};
}

}  // namespace

void TTheme::ApplyTo(QWidget& widget) const
{
    // One style object per style name for the whole program, owned by the application.
    static QHash<QString, QStyle*> styles;
    QStyle*& style = styles[StyleName];
    if (!style && (style = QStyleFactory::create(StyleName)))
        style->setParent(QCoreApplication::instance());
    if (style)
        widget.setStyle(style);
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Window);
    palette.setColor(QPalette::Button, Button);
    palette.setColor(QPalette::Highlight, Highlight);
    palette.setColor(QPalette::WindowText, Text);
    palette.setColor(QPalette::ButtonText, Text);
    widget.setPalette(palette);
    widget.setStyleSheet(StyleSheet);
}

ThemeRegistry& ThemeRegistry::Instance()
{
    static ThemeRegistry registry;
    return registry;
}

ThemeRegistry::ThemeRegistry()
{
    Register(MetalLuna());
    Register(Luna());
}

void ThemeRegistry::Register(TTheme theme)
{
    m_themes.push_back(std::move(theme));
}
