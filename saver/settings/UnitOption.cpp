/*
 * Runs the settings dialog for one screen saver package. The constructor builds the controls,
 * wires their signals and calls FormCreate, which applies a theme, hides what the package turns
 * off, fills every control from the package in LoadSettings and stacks the page selectors. While
 * loading, m_loading keeps the track bar handlers from dropping stored intervals the bars cannot
 * show. ApplySettings writes each control back through the package's setters, keeping stored
 * values no control could show. OK applies, rewrites and closes the package; Cancel only closes.
 */
#include "saver/settings/UnitOption.h"

#include "common/Ansi1252.h"
#include "common/UnitGlobe.h"
#include "platform/graphics/PictureLoader.h"
#include "platform/system/Shell.h"
#include "platform/theme/ThemeRegistry.h"
#include "saver/package/UnitScreenSaverFile.h"
#include "saver/settings/CaptionFontDialog.h"
#include "saver/settings/ClickLabel.h"
#include "saver/settings/RadioGroup.h"
#include "saver/settings/UnitVtButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// The dialog's look when the package names no registered theme.
const QString kDesignTheme = QStringLiteral("MetalLuna");

// A stored byte a list or group cannot show is kept as stored; any other is what it shows.
std::uint8_t ShownOrStored(int itemIndex, std::uint8_t stored)
{
    // A value a control cannot show reads back as -1, e.g. caption location 7 with a three-item
    // list, so the stored 7 is written back unchanged.
    return itemIndex < 0 ? stored : std::uint8_t(itemIndex);
}

// The track bar's position, unless the stored number it could not show is still kept.
std::int32_t PositionOrKept(const QSlider* bar, const std::optional<std::int32_t>& kept)
{
    // With a stored interval of 90 and a bar that stops at 60, the bar sits at 60 but 90 is saved
    // until the user moves it.
    return kept ? *kept : bar->value();
}

}  // namespace

TFormOption::TFormOption(TScreenSaverFile& package, const QString& mediaFileName, const QString& tempDir,
                         QWidget* parent)
    : QWidget(parent), m_package(package), m_mediaFileName(mediaFileName), m_tempDir(tempDir)
{
    // Creates every control pointer; the connects and FormCreate below use them, so this must come
    // first.
    CreateControls();
    connect(VtyButton1, &QPushButton::clicked, this, &TFormOption::Button1Click);
    connect(VtyButton2, &QPushButton::clicked, this, &TFormOption::Button2Click);
    connect(VtyButton4, &QPushButton::clicked, this, &TFormOption::sbtnCaptionFontClick);
    connect(spinImageInterval, &QSlider::valueChanged, this, &TFormOption::spinImageIntervalChange);
    connect(spinMusicInterval, &QSlider::valueChanged, this, &TFormOption::spinMusicIntervalChange);
    connect(chMusicRandomOne, &QCheckBox::clicked, this, &TFormOption::chMusicRandomOneClick);
    connect(LabelWebSite, &TClickLabel::Clicked, this, &TFormOption::LabelWebSiteClick);
    connect(LabelEMail, &TClickLabel::Clicked, this, &TFormOption::LabelEMailClick);
    connect(Image1, &TClickLabel::Clicked, this, &TFormOption::Image1Click);
    FormCreate();
}

TFormOption::~TFormOption() = default;

void TFormOption::FormCreate()
{
    ApplyTheme();
    PageControl1->setCurrentWidget(OptionSheet);
    Notebook1->setCurrentIndex(0);
    setWindowTitle(QStringLiteral("%1 Properties").arg(AnsiToText(m_package.Title)));
    if (!m_package.ShowOptionPage)
        PageControl1->setTabVisible(PageControl1->indexOf(OptionSheet), false);
    if (!m_package.ShowLogo) {
        Image1->hide();
        // Shrinks the form by the logo's height and moves the tabs up into its place.
        setFixedSize(width(), height() - Image1->height());
        PageControl1->move(0, 0);
    }
    LoadSettings();
    // Runs after the resize above, since hidden selectors are parked at the form's final height.
    PlacePageSelectors();
    // Centres on the primary screen's free area; with no screen the form keeps its position.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TFormOption::ApplyTheme()
{
    const TTheme* theme = FindThemeClass(AnsiToText(m_package.ThemeName));
    if (!theme)
        theme = FindThemeClass(kDesignTheme);
    if (theme)
        theme->ApplyTo(*this);
}

void TFormOption::LoadSettings()
{
    // setValue below fires the interval handlers; this flag keeps them from clearing the kept
    // intervals.
    m_loading = true;
    const TScreenSaverFile& p = m_package;
    LabelAuthorName->setText(AnsiToText(p.AuthorName));
    LabelCopyright->setText(AnsiToText(p.Copyright));
    LabelWebSite->setText(AnsiToText(p.WebSite));
    LabelEMail->setText(AnsiToText(p.EMail));
    for (QLabel* label : {LabelAuthorName, LabelCopyright, static_cast<QLabel*>(LabelWebSite),
                          static_cast<QLabel*>(LabelEMail)})
        label->adjustSize();

    m_captionFont = p.CaptionFont;

    chDisableMouse->setChecked(p.DisableMouse);
    cbMediaPlayOrder->SetItemIndex(p.MediaPlayOrder);
    // A stored byte past the list's end selects nothing, which ApplySettings reads as keeping the
    // stored value.
    cbCaptionLocation->setCurrentIndex(p.CaptionLocation < cbCaptionLocation->count() ? p.CaptionLocation : -1);
    chDisableKeyPress->setChecked(p.DisableKeyPress);
    spinImageInterval->setValue(p.ImageInterval);
    // Drops any interval kept from an earlier load before deciding afresh.
    m_keptImageInterval.reset();
    // The bar clamps values it cannot show, so a differing position means the stored value must be
    // kept apart.
    if (spinImageInterval->value() != p.ImageInterval)
        m_keptImageInterval = p.ImageInterval;
    // The handler fired by setValue ran before the kept value was set, and does not fire when the
    // position is unchanged, so the label is refreshed here.
    spinImageIntervalChange();
    chImageEnlargeFit->setChecked(p.ImageEnlargeFit);
    chImageTile->setChecked(p.ImageTile);
    chImageRandomPosition->setChecked(p.ImageRandomPosition);
    cbMovieDisplaySize->setCurrentIndex(p.MovieDisplaySize < cbMovieDisplaySize->count() ? p.MovieDisplaySize : -1);
    chMovieRandomPosition->setChecked(p.MovieRandomPosition);
    chMovieMute->setChecked(p.MovieMute);
    cbFlashDisplaySize->setCurrentIndex(p.FlashDisplaySize < cbFlashDisplaySize->count() ? p.FlashDisplaySize : -1);
    chFlashRandomPosition->setChecked(p.FlashRandomPosition);
    chFlashAllowMouse->setChecked(p.FlashAllowMouse);
    chAutoFlip->setChecked(p.AutoFlip);
    chMusicRandomOne->setChecked(p.MusicRandomOne);
    cbMusicPlayOrder->SetItemIndex(p.MusicPlayOrder);
    // Disabled while one random track is chosen, as chMusicRandomOneClick does on a click.
    cbMusicPlayOrder->setEnabled(!p.MusicRandomOne);
    chMusicMute->setChecked(p.MusicMute);
    spinMusicInterval->setValue(p.MusicInterval);
    m_keptMusicInterval.reset();
    if (spinMusicInterval->value() != p.MusicInterval)
        m_keptMusicInterval = p.MusicInterval;
    spinMusicIntervalChange();

    MemoNote->setPlainText(AnsiToText(p.Note));
    LoadLogo();
    Image1->setToolTip(QStringLiteral("Visit ") + LabelWebSite->text());
    m_loading = false;
}

void TFormOption::LoadLogo()
{
    // A logo that cannot be copied out of the archive or decoded is left out: this runs
    // before the event loop, where nothing could report it.
    TPictureResult picture = TPictureResult::Failure(QString());
    // With an offset the logo sits inside the media archive and is copied to a temporary file; -1
    // takes LogoPicture as a path on disk.
    if (m_package.LogoPictureOffset != -1) {
        const QString target = StoredMediaTarget(m_tempDir, m_package.LogoPicture);
        if (target.isEmpty())
            return;
        try {
            // The picture is decoded only when extraction returns a non-empty result; file errors
            // are swallowed.
            if (!TScreenSaverFile::ExtractToFile(m_mediaFileName, target, m_package.LogoPictureOffset,
                                                 m_package.LogoPictureSize)
                     .isEmpty())
                picture = LoadPicture(target);
        } catch (const EFileError&) {
        }
        // The temporary copy is removed whether extraction worked, failed or threw a file error.
        QFile::remove(target);
    } else {
        const QString path = AnsiToText(m_package.LogoPicture);
        if (FileExists(path))
            picture = LoadPicture(path);
    }
    if (picture)
        Image1->setPixmap(QPixmap::fromImage(picture.Image));
}

void TFormOption::PlacePageSelectors()
{
    int y = VtRadioButton1->y() + 40;
    // Each shown selector takes the next slot 40 pixels down; a hidden one is moved to the form's
    // height instead, so the shown ones stay packed, e.g. with no video the flash selector sits 80
    // below the first.
    const auto place = [&](TVtRadioButton* button, bool shown) {
        if (shown) {
            button->move(button->x(), y);
            y += 40;
        } else {
            button->move(button->x(), height());
        }
    };
    place(VtRadioButton2, m_package.MediaItems.HasImage());
    place(VtRadioButton3, m_package.MediaItems.HasVideo());
    place(VtRadioButton4, m_package.MediaItems.HasFlash());
    place(VtRadioButton5, m_package.MusicItems.Count() > 0);
}

void TFormOption::ApplySettings()
{
    // Mirrors LoadSettings field by field, so an option added there needs its setter call here
    // too.
    TScreenSaverFile& p = m_package;
    p.SetCaptionFont(m_captionFont);
    p.SetDisableMouse(chDisableMouse->isChecked());
    p.SetMediaPlayOrder(ShownOrStored(cbMediaPlayOrder->ItemIndex(), p.MediaPlayOrder));
    p.SetCaptionLocation(ShownOrStored(cbCaptionLocation->currentIndex(), p.CaptionLocation));
    p.SetDisableKeyPress(chDisableKeyPress->isChecked());
    p.SetImageInterval(PositionOrKept(spinImageInterval, m_keptImageInterval));
    p.SetImageEnlargeFit(chImageEnlargeFit->isChecked());
    p.SetImageTile(chImageTile->isChecked());
    p.SetImageRandomPosition(chImageRandomPosition->isChecked());
    p.SetMovieDisplaySize(ShownOrStored(cbMovieDisplaySize->currentIndex(), p.MovieDisplaySize));
    p.SetMovieRandomPosition(chMovieRandomPosition->isChecked());
    p.SetMovieMute(chMovieMute->isChecked());
    p.SetFlashDisplaySize(ShownOrStored(cbFlashDisplaySize->currentIndex(), p.FlashDisplaySize));
    p.SetFlashRandomPosition(chFlashRandomPosition->isChecked());
    p.SetFlashAllowMouse(chFlashAllowMouse->isChecked());
    p.SetAutoFlip(chAutoFlip->isChecked());
    p.SetMusicRandomOne(chMusicRandomOne->isChecked());
    p.SetMusicPlayOrder(ShownOrStored(cbMusicPlayOrder->ItemIndex(), p.MusicPlayOrder));
    p.SetMusicMute(chMusicMute->isChecked());
    p.SetMusicInterval(PositionOrKept(spinMusicInterval, m_keptMusicInterval));
}

void TFormOption::Button1Click()
{
    ApplySettings();
    if (!m_package.Rewrite()) {
        // The dialog stays open, so nothing the user chose is lost without a word.
        ShowSaveError();
        return;
    }
    // The package is closed only after a successful rewrite.
    m_package.Close();
    close();
}

void TFormOption::ShowSaveError()
{
    // Shown window-modal without blocking, with the package's last error under the message;
    // WA_DeleteOnClose frees it once dismissed.
    auto* box = new QMessageBox(QMessageBox::Critical, windowTitle(),
                                QStringLiteral("The settings could not be saved.\n%1").arg(m_package.LastError()),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("SaveError"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void TFormOption::Button2Click()
{
    close();
}

void TFormOption::VtRadioButton1Click()
{
    // The sender's Tag holds its notebook page; a call not coming from a TVtButton changes
    // nothing.
    if (auto* button = qobject_cast<TVtButton*>(sender()))
        Notebook1->setCurrentIndex(button->Tag);
}

void TFormOption::sbtnCaptionFontClick()
{
    FontDlg->Execute(m_captionFont);
}

void TFormOption::spinImageIntervalChange()
{
    // A move by the user drops the kept interval so the bar's position is saved; during loading it
    // stays.
    if (!m_loading)
        m_keptImageInterval.reset();
    // Shows the kept value while there is one, so the label matches what OK saves.
    Label13->setText(QStringLiteral("Display interval time (%1 sec):")
                         .arg(PositionOrKept(spinImageInterval, m_keptImageInterval)));
    Label13->adjustSize();
}

void TFormOption::spinMusicIntervalChange()
{
    if (!m_loading)
        m_keptMusicInterval.reset();
    Label27->setText(QStringLiteral("Play interval time (%1 sec):")
                         .arg(PositionOrKept(spinMusicInterval, m_keptMusicInterval)));
    Label27->adjustSize();
}

void TFormOption::chMusicRandomOneClick()
{
    cbMusicPlayOrder->setEnabled(!chMusicRandomOne->isChecked());
}

void TFormOption::LabelWebSiteClick()
{
    OpenWebPage(LabelWebSite->text());
}

void TFormOption::Image1Click()
{
    LabelWebSiteClick();
}

void TFormOption::LabelEMailClick()
{
    OpenWithDesktop(QStringLiteral("mailto:") + LabelEMail->text());
}
