/*
 * Pure string rules of start-up: the mode letters, sibling file names by extension, the program
 * folder and the preview window id. None of them touches files or globals.
 */
#include "saver/StartupRules.h"

#include <QFileInfo>

TRunMode ParseRunMode(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return TRunMode::Configure;
    static const struct {
        QChar letter;
        TRunMode mode;
    } letters[] = {
        {QLatin1Char('C'), TRunMode::Configure}, {QLatin1Char('S'), TRunMode::Show},
        {QLatin1Char('P'), TRunMode::Preview},   {QLatin1Char('V'), TRunMode::ViewOnly},
        {QLatin1Char('Z'), TRunMode::Show},      {QLatin1Char('U'), TRunMode::Uninstall},
    };
    const QString first = arguments.first();
    for (const auto& entry : letters) {
        // Only the first two characters count, so "/s", "-S" and "s" all select Show. Letters are
        // tried in table order, so "PS" gives Show, because S comes before P.
        for (qsizetype i = 0; i < std::min<qsizetype>(2, first.size()); ++i) {
            if (first[i].toUpper() == entry.letter)
                return entry.mode;
        }
    }
    return TRunMode::Nothing;
}

QString WithExtension(const QString& path, const QString& extension)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Only a dot after the last slash starts an extension. For example, "a.b/c" has slash 3 and
    // dot 1, so it becomes "a.b/c.ssp".
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot > slash ? path.left(dot) : path) + extension;
}

QString BindSettingsFile(const QString& programPath)
{
    return WithExtension(programPath, QStringLiteral(".ssp"));
}

QString MediaArchiveFor(const QString& settingsPath)
{
    return WithExtension(settingsPath, QStringLiteral(".mda"));
}

QString ProgramFolder(const QString& programPath)
{
    const qsizetype slash = programPath.lastIndexOf(QLatin1Char('/'));
    // "saver" gives ".", "/saver" gives "/", and "/usr/bin/saver" gives "/usr/bin".
    if (slash < 0)
        return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : programPath.left(slash);
}

std::optional<WId> ParsePreviewParent(const QString& text, QString& error)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    qulonglong value = 0;
    // The prefix is matched case-insensitively, so "0X1F" is read as hexadecimal 31.
    if (trimmed.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        value = trimmed.mid(2).toULongLong(&ok, 16);
    else
        value = trimmed.toULongLong(&ok, 10);
    // A leading '+' is refused here, whatever the conversion makes of it. The message quotes the
    // text as given, before trimming.
    if (!ok || trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('+'))) {
        error = QStringLiteral("'%1' is not a valid integer value").arg(text);
        return std::nullopt;
    }
    return WId(value);
}
