/*
 * Each probe runs its checks in order and stops at the first that fails. It starts GStreamer,
 * looks up the element factories that playback needs by name, and asks a Qt player whether the
 * backend is available. Last, it builds and destroys one control, and a thrown standard exception
 * counts as failure.
 */
#include "platform/media/MediaControlProbe.h"

#include "platform/media/TRealAudio.h"
#include "platform/media/TWindowsMediaPlayer.h"

#include <QMediaPlayer>
#include <exception>
#include <gst/gst.h>
#include <initializer_list>
#include <memory>

namespace {

bool HasElement(const char* name)
{
    GstElementFactory* factory = gst_element_factory_find(name);
    if (!factory)
        return false;
    // The factory lookup returns a reference that has to be released; only its presence matters
    // here.
    gst_object_unref(factory);
    return true;
}

bool HasAnyElement(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (HasElement(name))
            return true;
    }
    return false;
}

// The GStreamer pieces every control plays through.
bool BackendPresent()
{
    // No command line is passed; false means GStreamer itself could not start.
    if (!gst_init_check(nullptr, nullptr, nullptr))
        return false;
    if (!HasElement("playbin") || !HasElement("uridecodebin") || !HasElement("typefind"))
        return false;
    QMediaPlayer player;
    return player.isAvailable();
}

template <class Control>
bool CanCreate()
{
    try {
        std::unique_ptr<Control> control = std::make_unique<Control>(nullptr);
        control.reset();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

bool ProbeMediaPlayerControl()
{
    return BackendPresent() && CanCreate<TWindowsMediaPlayer>();
}

bool ProbeRealControl()
{
    return BackendPresent() && HasElement("rmdemux")
        && HasAnyElement({"avdec_rv10", "avdec_rv20", "avdec_rv30", "avdec_rv40"})
        && CanCreate<TRealAudio>();
}
