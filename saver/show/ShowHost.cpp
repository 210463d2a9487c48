/*
 * Finds the window the show draws into, from the command line first and then the environment.
 * ParseWindowId turns the text into an id.
 */
#include "saver/show/ShowHost.h"

std::optional<WId> ParseWindowId(const QString& text)
{
    const QString trimmed = text.trimmed();
    bool ok = false;
    // The prefix test ignores case, so "0X1a" parses like "0x1a", giving 26.
    const qulonglong id = trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? trimmed.mid(2).toULongLong(&ok, 16)
                                                                                       : trimmed.toULongLong(&ok, 10);
    // X window ids are 29-bit numbers.
    if (!ok || id == 0 || id > 0x1FFFFFFFu)
        return std::nullopt;
    return WId(id);
}

std::optional<WId> ShowHostWindow(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QLatin1String("--window-id") || argument == QLatin1String("-window-id"))
            return i + 1 < arguments.size() ? ParseWindowId(arguments[i + 1]) : std::nullopt;
        if (argument.startsWith(QLatin1String("--window-id=")))
            return ParseWindowId(argument.mid(12));
    }
    // This point is reached only when no window flag appears.
    const QString fromDaemon = qEnvironmentVariable("XSCREENSAVER_WINDOW");
    if (!fromDaemon.isEmpty())
        return ParseWindowId(fromDaemon);
    return std::nullopt;
}
