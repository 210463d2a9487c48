#pragma once

// Selects the media stack every program of the system plays through: Qt Multimedia's
// GStreamer backend, which plays every kind of media here, headless too (Qt 6.4's ffmpeg
// backend crashes without a sound device and never ends audio-only files). Call in main()
// before the application object exists; the engine, mediaplay and the tests all do.
void ChooseMediaBackend();
