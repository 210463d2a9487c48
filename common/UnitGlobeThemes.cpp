// The theme lookup of UnitGlobe, apart from the widget-free routines: themes need Qt Widgets.
#include "common/UnitGlobe.h"

#include "platform/theme/ThemeRegistry.h"

const TTheme* FindThemeClass(const QString& name)
{
    for (const TTheme& theme : ThemeRegistry::Instance().Themes()) {
        if (theme.Name == name)
            return &theme;
    }
    return nullptr;
}
