/*
 * Helpers shared by both programs: fit-and-centre layout arithmetic, file-extension and media-kind
 * lookup, and thin forwards to platform routines for web pages, folders and file checks.
 */
#include "common/UnitGlobe.h"

#include "platform/system/DataFolders.h"
#include "platform/system/FileSearch.h"
#include "platform/system/MulDiv.h"
#include "platform/system/PrivateTempDir.h"
#include "platform/system/Shell.h"

TFitRect FitRect(std::int32_t sourceWidth, std::int32_t sourceHeight, std::int32_t boxWidth, std::int32_t boxHeight)
{
    std::int32_t w = sourceWidth;
    std::int32_t h = sourceHeight;
    // FitRect(800, 600, 1024, 768): w becomes 1024 and h MulDiv(600, 1024, 800) = 768, so the
    // rectangle fills the box. FitRect(400, 400, 1024, 768): 1024 x 1024 is too tall, so w becomes
    // MulDiv(1024, 768, 1024) = 768, h 768, and Left is (1024 - 768) >> 1 = 128.
    if (sourceWidth != boxWidth) {
        w = boxWidth;
        h = MulDiv(sourceHeight, boxWidth, sourceWidth);
    }
    if (h > boxHeight) {
        w = MulDiv(w, boxHeight, h);
        h = boxHeight;
    }
    // The halved differences are taken as unsigned 32-bit numbers, as the layout always did.
    TFitRect rect;
    rect.Left = std::int32_t(std::uint32_t(boxWidth - w) >> 1);
    rect.Top = std::int32_t(std::uint32_t(boxHeight - h) >> 1);
    rect.Right = rect.Left + w;
    rect.Bottom = rect.Top + h;
    return rect;
}

QString FileExtension(const QString& name)
{
    // Names come from packages made on systems that separate folders with "\" and
    // drives with ":", so all three end a folder part.
    qsizetype folderEnd = -1;
    for (QChar separator : {QLatin1Char('/'), QLatin1Char('\\'), QLatin1Char(':')})
        folderEnd = std::max(folderEnd, name.lastIndexOf(separator));
    // "C:pic" has no dot after the separator and gives an empty result. "a.b/c" has its dot before
    // the slash and gives an empty result too.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > folderEnd ? name.mid(dot) : QString();
}

TMediaKind GetMediaKind(const QString& name)
{
    static const struct {
        TMediaKind kind;
        const char* extensions;
    } lists[] = {
        {MediaKindPicture, "*.bmp;*.rle;*.dib;*.jpg;*.jpeg;*.wmf;*.emf;*.tiff;*.psd;*.gif"},
        {MediaKindFlash, "*.swf"},
        {MediaKindMovie, "*.mpg;*.mpeg;*.wmv;*.avi;*.asf;*.mov"},
        {MediaKindReal, "*.rm;*.ram"},
        {MediaKindAudio, "*.mp3;*.wav;*.mid;*.smi;*.wma"},
    };
    const QString extension = FileExtension(name).toLower();
    if (extension.isEmpty())
        return MediaKindNone;
    for (const auto& list : lists) {
        // The lists are tried in order and the first containing list wins. ".jp" matches Picture
        // through "*.jpg", and ".mp" matches Movie through "*.mpg" before Audio's "*.mp3" is
        // reached.
        if (QLatin1String(list.extensions).contains(extension))
            return list.kind;
    }
    return MediaKindNone;
}

void OpenWebPage(const QString& address)
{
    OpenWithDesktop(address);
}

QString GetTempDir()
{
    return PrivateTempDir(QStringLiteral("screensaver"));
}

QString GetSystemDir()
{
    return ScreenSaverInstallFolder();
}

bool FileExists(const QString& path)
{
    return PathHasEntry(path);
}

bool IsBareFileName(const QByteArray& storedName)
{
    // QByteArray keeps its length, so contains('\0') finds a NUL byte anywhere in the name, not
    // just at the end.
    return !storedName.isEmpty() && storedName != "." && storedName != ".." && !storedName.contains('/') &&
           !storedName.contains('\\') && !storedName.contains('\0');
}
