/*
 * Single quotes stop every shell expansion; a quote inside closes the quoting, adds an escaped
 * quote and reopens it: it's becomes 'it'\''s', and an empty word becomes ''.
 */
#include "platform/system/ShellQuote.h"

QString ShellQuote(const QString& word)
{
    static const QString plain = QStringLiteral("_@%+=:,./-");
    bool needsQuotes = word.isEmpty();
    for (QChar c : word) {
        // Letters and digits outside ASCII always force quotes.
        const bool safe = (c.unicode() < 0x80 && c.isLetterOrNumber()) || plain.contains(c);
        if (!safe)
            needsQuotes = true;
    }
    if (!needsQuotes)
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}
