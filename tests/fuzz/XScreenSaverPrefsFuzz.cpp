// Feeds arbitrary bytes to the X screen saver preferences editor: unedited text comes back
// byte for byte, and a rewritten program list and mode read back as they were set.
#include "platform/system/XScreenSaverPrefs.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    TXScreenSaverPrefs prefs(text);
    if (prefs.Text() != text)
        __builtin_trap();

    QStringList programs = prefs.Programs();
    programs.prepend(QStringLiteral("\"Night Sky\"  '/home/me/Night Sky.scr' /s"));
    prefs.SetPrograms(programs);
    prefs.SetValue(QStringLiteral("mode"), QStringLiteral("one"));
    prefs.SetValue(QStringLiteral("selected"), QStringLiteral("0"));
    const TXScreenSaverPrefs again(prefs.Text());
    if (again.Programs() != programs || again.Value(QStringLiteral("mode")) != QStringLiteral("one")
        || again.Value(QStringLiteral("selected")) != QStringLiteral("0"))
        __builtin_trap();
    return 0;
}
