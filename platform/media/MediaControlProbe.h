#pragma once
// Start-up checks of the media controls: each creates one control without an owner and
// frees it, and checks that the media backend and the plug-ins the control needs are
// installed. False means the control must not be used; nothing is shown either way.

// The movie and audio control (TWindowsMediaPlayer).
bool ProbeMediaPlayerControl();

// The Real media control (TRealAudio): also needs the Real media demuxer and a RealVideo
// decoder.
bool ProbeRealControl();
