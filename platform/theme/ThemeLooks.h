#pragma once
// The built-in looks.

#include "platform/theme/ThemeRegistry.h"

// Brushed-metal grey: a streaked silver-grey surface, bevelled grey buttons and tabs.
TTheme MetalLunaTheme();

// Blue and silver: silver surfaces, blue-edged glossy buttons, blue tabs and titles.
TTheme LunaTheme();

// A seamless tile of brushed metal around `base`: fine horizontal streaks of lighter and
// darker grey, the same for every run.
QImage BrushedMetalTile(QColor base, int width = 256, int height = 128);
