#include "saver/UnitFormPreview.h"

#include "common/Ansi1252.h"
#include "common/ErrorReportingApplication.h"
#include "saver/SaverGlobals.h"
#include "saver/package/UnitScreenSaverFile.h"
#include "saver/playback/UnitMediaPlayer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>

#include <limits>

TForm1::TForm1()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    resize(249, 176);
    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer1->start();
    FormCreate();
}

TForm1::~TForm1() = default;

// X11 window ids have 32 bits; a larger number names no window (and must not be cut down
// to one that happens to exist).
ForeignWindowId TForm1::Area()
{
    return PreviewParent <= std::numeric_limits<ForeignWindowId>::max() ? ForeignWindowId(PreviewParent) : 0;
}

void TForm1::FormCreate()
{
    m_player.reset();
    const ForeignWindowId area = Area();
    if (!m_windows.Exists(area) || !SaverFile || !SaverFile->UsePreview)
        return;  // the area stays untouched; the timer ends the program when it goes
    const std::optional<QRect> rect = m_windows.ScreenRect(area);
    if (!rect)
        return;  // gone in the meantime
    m_player = std::make_unique<TVtMediaPlayer>(area, 0, 0, rect->width(), rect->height(), Qt::black);
    m_player->AutoPlay = true;
    m_player->SetHideControls(true);
    if (SaverFile->PreviewOffset == -1)
        m_player->PlayFile(AnsiToText(SaverFile->PreviewFile));
    else
        PlayStoredPreview();
}

// The stored preview is a picture: it is copied out of the media archive under a ".jpg"
// name, read whole by the player and deleted at once.
void TForm1::PlayStoredPreview()
{
    const QString target = TempDir + QLatin1Char('/') + StaticPictureName();
    QFile::remove(target);  // a copy left by a killed run must not stand in for a short archive
    try {
        TScreenSaverFile::ExtractToFile(MediaFileName, target, SaverFile->PreviewOffset, SaverFile->PreviewSize);
    } catch (const EFileError& error) {
        ErrorReportingApplication::ShowError(QString::fromLocal8Bit(error.what()));
        return;  // the preview area shows the black panel only
    }
    m_player->PlayFile(target);
    QFile::remove(target);
}

void TForm1::Timer1Timer()
{
    if (!m_windows.IsViewable(Area()))
        close();
}

void TForm1::FormClose()
{
    m_player.reset();
}

void TForm1::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
    // The form is the main window: closing it ends the program. exit() rather than
    // quit(), which does not end a loop whose only window was never shown. The timer
    // keeps running: should this happen inside an error box's loop during FormCreate,
    // before the main loop runs, the next tick ends the main loop too.
    QCoreApplication::exit(0);
}
