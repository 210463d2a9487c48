#pragma once
// The start-up probe of the Flash control: creates a TShockwaveFlash without owner and
// frees it at once. True when that works; false (never an error) when it does not, for
// instance when no widget application exists yet.
bool ProbeFlashControl();
