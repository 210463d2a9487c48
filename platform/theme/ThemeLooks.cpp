/*
 * Builds the program's theme descriptions: palette colours, a Qt style, a style sheet and, for
 * MetalLuna, a window texture drawn in code. BrushedMetalTile makes that texture from noise with a
 * fixed seed, smeared along each row with wrapping, so it looks the same on every run and repeats
 * seamlessly from side to side. The two theme functions only fill in values and share no state.
 */
#include "platform/theme/ThemeLooks.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdint>
#include <vector>

QImage BrushedMetalTile(QColor base, int width, int height)
{
    QImage tile(width, height, QImage::Format_RGB32);
    std::uint32_t seed = 0x2545F491u;
    const auto next = [&seed] {  // xorshift: the same streaks on every run
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return int(seed % 2001) - 1000;  // -1000..1000
    };
    std::vector<int> noise(static_cast<std::size_t>(width));
    for (int y = 0; y < height; ++y) {
        // Integer division maps the noise to -4..4.
        const int rowShade = next() / 250;  // each row a little lighter or darker
        // Fresh noise for every row keeps the rows independent, so the streaks run only across.
        for (int& n : noise)
            n = next();
        for (int x = 0; x < width; ++x) {
            // Smearing the noise along the row (wrapping, so the tile repeats seamlessly)
            // draws the streaks of a brush.
            int sum = 0;
            // A 25-tap box sum over x-12..x+12, with the index wrapped modulo the width.
            for (int k = -12; k <= 12; ++k)
                sum += noise[std::size_t((x + k + width) % width)];
            // The sum lies within ±25000, so sum / 2500 adds at most ±10; with the row shade a
            // pixel moves at most 14 levels from the base.
            const int shade = rowShade + sum / 2500;
            // The same shade goes onto each channel, keeping the base hue; clamping holds the
            // channels in 0..255 near black or white.
            const auto channel = [shade](int value) { return std::clamp(value + shade, 0, 255); };
            tile.setPixel(x, y, qRgb(channel(base.red()), channel(base.green()), channel(base.blue())));
        }
    }
    return tile;
}

TTheme MetalLunaTheme()
{
    TTheme theme;
    theme.Name = QStringLiteral("MetalLuna");
    // Fusion is the base style; the style sheet then redraws the widgets it lists on top of it.
    theme.StyleName = QStringLiteral("Fusion");
    theme.Window = QColor(0xc9, 0xcc, 0xd1);
    theme.Button = QColor(0xd6, 0xd9, 0xde);
    theme.Highlight = QColor(0x4a, 0x5d, 0x7e);
    theme.Text = QColor(0x1a, 0x1a, 0x1a);
    theme.Base = QColor(0xf7, 0xf7, 0xf8);
    // The texture is drawn from the window colour, so it matches the palette.
    theme.WindowTexture = BrushedMetalTile(theme.Window);
    // Buttons get gradient stops at 0.48 and 0.52, a sharp step at mid height; the tab pane sits
    // 1px up so the tabs meet it; group boxes keep an 8px top margin that holds the title; slider
    // handles overhang the 4px groove by 8px above and below.
    theme.StyleSheet = QStringLiteral(
        "QPushButton { color: #1a1a1a; border: 1px solid #59606b; border-radius: 3px; padding: 3px 10px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fbfbfc, stop:0.48 #dcdfe3,"
        " stop:0.52 #c5c9d0, stop:1 #e2e4e8); }"
        "QPushButton:hover { border-color: #2e3f5c; }"
        "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #aab0ba,"
        " stop:1 #cfd3d9); }"
        "QPushButton:disabled { color: #8c9098; border-color: #9ca1a9; }"
        "QTabWidget::pane { border: 1px solid #6e747e; top: -1px; }"
        "QTabBar::tab { color: #1a1a1a; border: 1px solid #6e747e; border-bottom: none; padding: 3px 14px;"
        " margin-right: 1px; border-top-left-radius: 4px; border-top-right-radius: 4px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #eef0f2, stop:1 #b9bec6); }"
        "QTabBar::tab:selected { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff,"
        " stop:1 #d9dce1); }"
        "QGroupBox { border: 1px solid #7d838d; border-radius: 4px; margin-top: 8px; padding-top: 4px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #23272e; }"
        "QComboBox { border: 1px solid #646b76; border-radius: 2px; padding: 1px 4px; color: #1a1a1a;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fdfdfd, stop:1 #d7dade); }"
        "QPlainTextEdit, QTextEdit, QLineEdit { border: 1px solid #646b76; background: #f7f7f8; }"
        "QSlider::groove:horizontal { height: 4px; border: 1px solid #5e6570; border-radius: 2px;"
        " background: #8d939c; }"
        "QSlider::handle:horizontal { width: 10px; margin: -8px 0; border: 1px solid #4d535d; border-radius: 2px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #f7f8f9, stop:1 #b3b8c0); }");
    return theme;
}

TTheme LunaTheme()
{
    // Sets no WindowTexture; this look comes from the palette and the style sheet alone.
    TTheme theme;
    theme.Name = QStringLiteral("Luna");
    theme.StyleName = QStringLiteral("Fusion");
    theme.Window = QColor(0xe4, 0xe9, 0xf2);
    theme.Button = QColor(0xee, 0xf1, 0xf6);
    theme.Highlight = QColor(0x31, 0x6a, 0xc5);
    theme.Text = QColor(0x0b, 0x1e, 0x3f);
    theme.Base = QColor(0xff, 0xff, 0xff);
    // Built like MetalLuna's sheet; here the selected tab also changes its text colour and border,
    // and the tab pane has a background of its own.
    theme.StyleSheet = QStringLiteral(
        "QPushButton { color: #0b1e3f; border: 1px solid #1d4f9e; border-radius: 3px; padding: 3px 10px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:0.5 #e7ecf4,"
        " stop:1 #c3cedf); }"
        "QPushButton:hover { border-color: #e59a1c; }"
        "QPushButton:pressed { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #c7d3e6,"
        " stop:1 #e9eef6); }"
        "QPushButton:disabled { color: #9aa3b2; border-color: #a9b7cf; }"
        "QTabWidget::pane { border: 1px solid #6f8fbf; top: -1px; background: #f3f5f9; }"
        "QTabBar::tab { color: #0b1e3f; border: 1px solid #6f8fbf; border-bottom: none; padding: 3px 14px;"
        " margin-right: 1px; border-top-left-radius: 4px; border-top-right-radius: 4px;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #ffffff, stop:1 #d3dcea); }"
        "QTabBar::tab:selected { color: #ffffff; border-color: #1d4f9e;"
        " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5d8fe0, stop:1 #2458b3); }"
        "QGroupBox { border: 1px solid #8fa8cf; border-radius: 4px; margin-top: 8px; padding-top: 4px; }"
        "QGroupBox::title { subcontrol-origin: margin; left: 8px; padding: 0 3px; color: #1d4f9e; }"
        "QComboBox { border: 1px solid #7f9db9; border-radius: 2px; padding: 1px 4px; color: #0b1e3f;"
        " background: #ffffff; }"
        "QPlainTextEdit, QTextEdit, QLineEdit { border: 1px solid #7f9db9; background: #ffffff; }"
        "QSlider::groove:horizontal { height: 4px; border: 1px solid #8fa8cf; border-radius: 2px;"
        " background: #d6e0ef; }"
        "QSlider::handle:horizontal { width: 10px; margin: -8px 0; border: 1px solid #1d4f9e; border-radius: 3px;"
        " background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #8fb6f2, stop:1 #2c63c0); }");
    return theme;
}
