/*
 * Keeps string values per key in an INI-like file under the generic data location, one file per
 * key, with slash-separated key parts as subfolders. Writes merge with the stored values and
 * replace the file whole through QSaveFile; reads take each name=value line outside section
 * headers and comments.
 */
#include "platform/system/KeyStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// Each value must stay on one line, so line breaks are escaped, and the backslash too.
QString Escaped(const QString& text)
{
    QString result;
    for (QChar c : text) {
        if (c == QLatin1Char('\\'))
            result += QStringLiteral("\\\\");
        else if (c == QLatin1Char('\n'))
            result += QStringLiteral("\\n");
        else if (c == QLatin1Char('\r'))
            result += QStringLiteral("\\r");
        else
            result += c;
    }
    return result;
}

QString Unescaped(const QString& text)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A lone trailing backslash is kept as it is; an unknown escape gives its second
        // character.
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text[++i];
            result += next == QLatin1Char('n') ? QChar('\n') : next == QLatin1Char('r') ? QChar('\r') : next;
        } else {
            result += text[i];
        }
    }
    return result;
}

bool IsBareName(const QString& part)
{
    // Refusing empty, "." and ".." parts keeps every key file inside the store folder.
    if (part.isEmpty() || part == QLatin1String(".") || part == QLatin1String(".."))
        return false;
    for (QChar c : part) {
        if (c.unicode() < 0x20 || c == QLatin1Char('\\'))
            return false;
    }
    return true;
}

// A value name becomes the part before "=", so it must not hold "=" or start a section.
bool IsValueName(const QString& name)
{
    return IsBareName(name) && !name.contains(QLatin1Char('=')) && !name.startsWith(QLatin1Char('['))
           && !name.startsWith(QLatin1Char(';')) && name.trimmed() == name;
}

}  // namespace

QString KeyStoreFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/screensaver-keys");
}

QString KeyStoreFile(const QString& key)
{
    // "a/b" maps to a/b.ini under the store; "a//b" or "../x" holds a bad part and gives an empty
    // path.
    const QStringList parts = key.split(QLatin1Char('/'));
    for (const QString& part : parts) {
        if (!IsBareName(part))
            return {};
    }
    return KeyStoreFolder() + QLatin1Char('/') + key + QStringLiteral(".ini");
}

bool WriteKeyValues(const QString& key, const TKeyValues& values)
{
    const QString path = KeyStoreFile(key);
    if (path.isEmpty())
        return false;
    // Stored values stay unless a new one has the same name; a missing or unreadable file starts
    // the merge empty.
    TKeyValues merged = ReadKeyValues(key).value_or(TKeyValues{});
    for (auto it = values.begin(); it != values.end(); ++it) {
        // One bad name rejects the whole write before any folder or file is touched.
        if (!IsValueName(it.key()))
            return false;
        merged[it.key()] = it.value();
    }
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QString text = QStringLiteral("[Values]\n");
    for (auto it = merged.begin(); it != merged.end(); ++it)
        text += it.key() + QLatin1Char('=') + Escaped(it.value()) + QLatin1Char('\n');
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(text.toUtf8());
    return file.commit();
}

std::optional<TKeyValues> ReadKeyValues(const QString& key)
{
    const QString path = KeyStoreFile(key);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    TKeyValues values;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A name needs at least one character, so "=x" and the empty piece after the final newline
        // are skipped.
        if (equals <= 0 || line.startsWith(QLatin1Char('[')) || line.startsWith(QLatin1Char(';')))
            continue;
        // Only the first '=' splits, so values may hold '='; a repeated name keeps its last value.
        values[line.left(equals)] = Unescaped(line.mid(equals + 1));
    }
    return values;
}

bool DeleteKey(const QString& key)
{
    const QString path = KeyStoreFile(key);
    if (path.isEmpty() || !QFile::remove(path))
        return false;
    // Folders left empty go too, up to the store's own, so a removed key leaves no trace.
    QDir folder = QFileInfo(path).dir();
    const QString root = QDir(KeyStoreFolder()).absolutePath();
    // Stops at a folder that is not empty or cannot be removed; the store folder itself is removed
    // when left empty, and then the loop ends.
    while (folder.absolutePath().startsWith(root) && folder.isEmpty() && QDir().rmdir(folder.absolutePath())) {
        if (folder.absolutePath() == root)
            break;
        folder.cdUp();
    }
    return true;
}
