#pragma once

// When a program may run without a display, from scripts and tests.
enum class OffscreenWhen {
    NoPlatformChosen,  // draws but never shows: offscreen unless QT_QPA_PLATFORM says otherwise
    NoDisplay,         // shows windows where it can: offscreen only when no display exists
};

// Chooses Qt's offscreen platform as `when` says; call before the application object exists.
void PreferOffscreenPlatform(OffscreenWhen when);
