/*
 * Implements the setup wizard as one fixed-size dialog whose pages are QStackedWidgets nested
 * three deep. The pages are switched by object name from a table of six layouts, indexed by
 * m_pageIndex. Notebook1 chooses between the welcome page, with its side picture and Notebook3,
 * and the process page, with its header band and Notebook2. Next and Back move m_pageIndex,
 * skipping the license and information pages when the package has no file for them, and ShowPage
 * applies the chosen row. The Install caption runs the install step on the shared package stream,
 * and the Finish caption runs the finish actions and closes the window, which also closes the
 * backdrop and emits Closed.
 */
#include "setup/UnitMain.h"

#include "common/Ansi1252.h"
#include "common/ErrorReportingApplication.h"
#include "common/UnitGlobe.h"
#include "platform/theme/ThemeRegistry.h"
#include "setup/InstallActions.h"
#include "setup/SetupArtwork.h"
#include "setup/WizardTexts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <limits>

namespace {

constexpr int kClientWidth = 494;
constexpr int kClientHeight = 366;
// The strip top is 366 - 51 = 315, the same as the height of the side picture that fills the
// welcome page above the strip.
constexpr int kStripTop = kClientHeight - 51;  // the button strip is 51 pixels high
constexpr int kBandHeight = 57;
// Button states are bit sets: bit 0 makes a button visible and bit 1 enables it (see
// SetButtonState). kShown = 3 therefore means visible and enabled.
constexpr int kHidden = 0;
constexpr int kShown = 3;

// Button2Click picks its action by comparing Button2's caption with these strings, so a caption
// here also selects the behaviour.
const char kBack[] = "< Back";
const char kNext[] = "Next >";
const char kCancel[] = "Cancel";
const char kInstall[] = "Install";
const char kFinish[] = "Finish";

// The buttons and notebook pages of each page.
struct PageLayout {
    // These are object names of notebook pages, looked up by ShowNotebookPage. A name that no page
    // has leaves that notebook where it was.
    const char* notebook1;
    const char* notebook2;
    const char* notebook3;
    const char* next;
    const char* cancel;  // nullptr: caption unchanged
    int backState, nextState, cancelState;
};
// One row per page in the order the wizard walks: welcome, license, information before, ready,
// information after, end. On the information-after row, Back and Cancel are hidden because the
// install has already run. On the end row, Cancel is hidden and its caption is left as it was.
const PageLayout kPageLayouts[6] = {
    {"Welcome", "License Agreement", "Begin", kNext, kCancel, kHidden, kShown, kShown},
    {"Process", "License Agreement", "Begin", "Yes", "No", kShown, kShown, kShown},
    {"Process", "Information before", "Begin", kNext, kCancel, kShown, kShown, kShown},
    {"Process", "Ready to install", "Begin", kInstall, kCancel, kShown, kShown, kShown},
    {"Process", "Information after", "Begin", kNext, kCancel, kHidden, kShown, kHidden},
    {"Welcome", "Ready to install", "End", kFinish, nullptr, kHidden, kShown, kHidden},
};

// The object name set here is what ShowNotebookPage searches for later.
QWidget* Page(QStackedWidget* notebook, const char* name)
{
    auto* page = new QWidget(notebook);
    page->setObjectName(QLatin1String(name));
    notebook->addWidget(page);
    return page;
}

void ShowNotebookPage(QStackedWidget* notebook, const char* name)
{
    // Only the notebook's own pages are searched. This stops a lookup on one notebook from
    // matching a page of a notebook nested inside it.
    if (auto* page = notebook->findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        notebook->setCurrentWidget(page);
}

template <typename T>
T* Place(T* control, const char* name, const QRect& geometry)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    return control;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, const QRect& geometry)
{
    // Wrapping and top alignment let several lines of text fill the fixed rectangle from its top.
    auto* label = Place(new QLabel(text, parent), name, geometry);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QPlainTextEdit* MakeMemo(QWidget* parent, const char* name, const QRect& geometry)
{
    // The memos only display the package's texts. Lines are not wrapped, so long lines scroll
    // sideways.
    auto* memo = Place(new QPlainTextEdit(parent), name, geometry);
    memo->setReadOnly(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

// Shows the install step's progress in LabelFileName and ProgressBar1.
class WizardProgress : public TInstallProgress {
public:
    WizardProgress(QLabel* fileName, QProgressBar* bar) : m_fileName(fileName), m_bar(bar) {}

    void InstallStarted(qint64 totalBytes) override
    {
        // The bar counts in units small enough that the total fits an int.
        m_unit = std::max<qint64>(1, totalBytes / std::numeric_limits<int>::max() + 1);
        m_done = 0;
        m_bar->setRange(0, int(totalBytes / m_unit));
        m_bar->setValue(0);
    }
    void FileStarted(const QString& path) override { m_fileName->setText(path); }
    void BytesWritten(qint64 count) override
    {
        m_done += count;
        // Clamped to the maximum so that writing more bytes than announced cannot push the bar
        // past its end.
        m_bar->setValue(int(std::min<qint64>(m_done / m_unit, m_bar->maximum())));
    }

private:
    QLabel* m_fileName;
    QProgressBar* m_bar;
    qint64 m_unit = 1;
    qint64 m_done = 0;
};

}  // namespace

TFormMain::TFormMain(const TInstallData& data, QIODevice& package, const TWizardPlace& place, QWidget* backdrop)
    : QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint),
      m_data(data), m_package(package), m_place(place), m_backdrop(backdrop)
{
    setObjectName(QStringLiteral("FormMain"));
    // The wizard lives on the stack in RunWizard, so closing it must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFixedSize(kClientWidth, kClientHeight);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);

    Notebook1 = Place(new QStackedWidget(this), "Notebook1", QRect(0, 0, kClientWidth, kStripTop));
    BuildWelcomePage(Page(Notebook1, "Welcome"));
    BuildProcessPage(Page(Notebook1, "Process"));
    BuildButtonStrip();

    // Centres the fixed-size window on the primary screen's usable area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // Comes last because FormCreate fills labels and memos that the build steps above create.
    FormCreate();
}

void TFormMain::BuildWelcomePage(QWidget* page)
{
    auto* image1 = Place(new QLabel(page), "Image1", QRect(0, 0, 164, 315));
    image1->setPixmap(WizardSidePicture());

    // Notebook3 takes the rest of the width beside the 164-pixel side picture.
    Notebook3 = Place(new QStackedWidget(page), "Notebook3", QRect(164, 0, kClientWidth - 164, kStripTop));
    QWidget* begin = Page(Notebook3, "Begin");
    // The welcome title keeps its %1 placeholder until FormCreate fills in the product name.
    Label1 = MakeLabel(begin, "Label1", QLatin1String(kWelcomeTitleText), QRect(12, 14, 306, 52));
    QFont big = Label1->font();
    big.setPixelSize(19);
    big.setBold(true);
    Label1->setFont(big);
    Label2 = MakeLabel(begin, "Label2", QLatin1String(kWelcomeInstallText), QRect(12, 80, 306, 30));
    MakeLabel(begin, "Label3", QLatin1String(kWelcomeCloseAppsText), QRect(12, 116, 306, 60));
    MakeLabel(begin, "Label4", QLatin1String(kWelcomeContinueText), QRect(12, 184, 306, 30));

    QWidget* end = Page(Notebook3, "End");
    Label10 = MakeLabel(end, "Label10", QLatin1String(kEndFinishedText), QRect(12, 14, 306, 40));
    MakeLabel(end, "Label12", QLatin1String(kEndDefaultText), QRect(12, 84, 306, 40));
    cbSetDefault = Place(new QCheckBox(QLatin1String(kEndSetDefaultText), end), "cbSetDefault", QRect(12, 132, 306, 22));
    // Checked by default, so Finish makes the saver the default screen saver unless the user
    // clears the box.
    cbSetDefault->setChecked(true);
    MakeLabel(end, "Label11", QLatin1String(kEndClickFinishText), QRect(12, 280, 306, 20));
}

void TFormMain::BuildProcessPage(QWidget* page)
{
    auto* panel2 = Place(new QFrame(page), "Panel2", QRect(0, 0, kClientWidth, kBandHeight));
    panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel2->setAutoFillBackground(true);
    // The selector names Panel2 only, so the white background and border do not spread to the
    // labels inside it.
    panel2->setStyleSheet(QStringLiteral("#Panel2 { background: white; border-bottom: 1px solid #808080; }"));
    // 494 - 55 - 2 = 437 puts the 55 x 53 header picture against the right edge with a 2-pixel
    // margin.
    auto* image2 = Place(new QLabel(panel2), "Image2", QRect(kClientWidth - 55 - 2, 2, 55, 53));
    image2->setPixmap(WizardHeaderPicture());
    LabelTitle = MakeLabel(panel2, "LabelTitle", QString(), QRect(16, 9, 400, 16));
    QFont bold = LabelTitle->font();
    bold.setBold(true);
    LabelTitle->setFont(bold);
    LabelDesc = MakeLabel(panel2, "LabelDesc", QString(), QRect(32, 27, 400, 28));

    Notebook2 = Place(new QStackedWidget(page), "Notebook2",
                      QRect(0, kBandHeight, kClientWidth, kStripTop - kBandHeight));
    QWidget* license = Page(Notebook2, "License Agreement");
    MakeLabel(license, "Label7", QLatin1String(kLicenseReadText), QRect(24, 8, 446, 30));
    MemoLicense = MakeMemo(license, "MemoLicense", QRect(24, 42, 446, 156));
    QPalette memoPalette = MemoLicense->palette();
    memoPalette.setColor(QPalette::Base, QColor(0xF8, 0xF8, 0xFF));  // stored as 0xFFF8F8 (0x00BBGGRR)
    MemoLicense->setPalette(memoPalette);
    Label8 = MakeLabel(license, "Label8", QLatin1String(kLicenseAcceptText), QRect(24, 204, 446, 44));

    QWidget* before = Page(Notebook2, "Information before");
    MakeLabel(before, "Label13", QLatin1String(kContinueText), QRect(24, 8, 446, 18));
    MemoBefore = MakeMemo(before, "MemoBefore", QRect(24, 30, 446, 220));

    QWidget* ready = Page(Notebook2, "Ready to install");
    Label9 = MakeLabel(ready, "Label9", QLatin1String(kReadyText), QRect(24, 8, 446, 18));
    MakeLabel(ready, "Label5", QLatin1String(kReadyClickInstallText), QRect(24, 28, 446, 30));
    MemoInstall = MakeMemo(ready, "MemoInstall", QRect(24, 62, 446, 128));
    LabelFileName = MakeLabel(ready, "LabelFileName", QString(), QRect(24, 196, 446, 16));
    // A file name stays on one line instead of pushing the progress bar's text area to a second
    // line.
    LabelFileName->setWordWrap(false);
    ProgressBar1 = Place(new QProgressBar(ready), "ProgressBar1", QRect(24, 216, 446, 18));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setValue(0);

    QWidget* after = Page(Notebook2, "Information after");
    MakeLabel(after, "Label14", QLatin1String(kContinueText), QRect(24, 8, 446, 18));
    MemoAfter = MakeMemo(after, "MemoAfter", QRect(24, 30, 446, 220));
}

void TFormMain::BuildButtonStrip()
{
    auto* bevel1 = Place(new QFrame(this), "Bevel1", QRect(0, kStripTop, kClientWidth, 2));
    bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    // The buttons sit 13 pixels below the strip's top. Cancel is set apart from Back and Next by a
    // wider gap.
    const int top = kStripTop + 13;
    Button1 = Place(new QPushButton(QLatin1String(kBack), this), "Button1", QRect(232, top, 75, 25));
    Button2 = Place(new QPushButton(QLatin1String(kNext), this), "Button2", QRect(312, top, 75, 25));
    Button3 = Place(new QPushButton(QLatin1String(kCancel), this), "Button3", QRect(408, top, 75, 25));
    connect(Button1, &QPushButton::clicked, this, &TFormMain::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFormMain::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFormMain::Button3Click);
}

void TFormMain::FormCreate()
{
    // A name that no registered theme has exactly keeps the stored one.
    const TTheme* theme = FindThemeClass(m_data.ThemeName);
    if (!theme)
        theme = FindThemeClass(QStringLiteral("MetalLuna"));
    if (theme) {
        theme->ApplyTo(*this);
        m_themeName = theme->Name;
    }
    setWindowTitle(QStringLiteral("Setup - ") + m_data.Name);
    // Only these labels carry a %1 for the product name. The other texts are shown as written.
    for (QLabel* label : {Label1, Label2, Label8, Label9, Label10})
        label->setText(label->text().arg(m_data.Name));

    // Each flag decides whether Advance and Button1Click stop at the matching page or skip it.
    m_hasLicense = !m_data.LicenseFile.isEmpty();
    m_hasInfoBefore = !m_data.InfoBeforeFile.isEmpty();
    m_hasInfoAfter = !m_data.InfoAfterFile.isEmpty();
    if (m_hasLicense)
        LoadText(MemoLicense, m_data.LicenseFile);
    if (m_hasInfoBefore)
        LoadText(MemoBefore, m_data.InfoBeforeFile);
    if (m_hasInfoAfter)
        LoadText(MemoAfter, m_data.InfoAfterFile);
    m_pageIndex = PageWelcome;
    ShowPage();
}

void TFormMain::LoadText(QPlainTextEdit* memo, const QString& fileName)
{
    // The texts come from the temporary folder into which the start entries were extracted under
    // the header's names.
    QFile file(m_place.TempFolder + QLatin1Char('/') + fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // The page stays, empty; the user is told why.
        ErrorReportingApplication::ShowError(
            QStringLiteral("Cannot open file \"%1\": %2").arg(file.fileName(), file.errorString()));
        return;
    }
    // The package texts are Windows-1252. Turning CRLF into LF keeps the memo from showing an
    // extra break per line.
    QString text = AnsiToText(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    memo->setPlainText(text);
}

void TFormMain::SetButtonState(int back, int next, int cancel)
{
    const std::pair<QPushButton*, int> states[] = {{Button1, back}, {Button2, next}, {Button3, cancel}};
    for (const auto& [button, state] : states) {
        // For example, kShown & 1 = 1 shows a button but leaves it disabled.
        button->setVisible((state & 1) != 0);
        button->setEnabled((state & 2) != 0);
    }
}

void TFormMain::ShowPage()
{
    LabelTitle->setText(QLatin1String(kPageTitles[m_pageIndex]));
    LabelDesc->setText(QLatin1String(kPageDescriptions[m_pageIndex]));
    const PageLayout& layout = kPageLayouts[m_pageIndex];
    ShowNotebookPage(Notebook1, layout.notebook1);
    ShowNotebookPage(Notebook2, layout.notebook2);
    ShowNotebookPage(Notebook3, layout.notebook3);
    Button1->setText(QLatin1String(kBack));
    Button2->setText(QLatin1String(layout.next));
    if (layout.cancel)
        Button3->setText(QLatin1String(layout.cancel));
    // The end page offers Back only when there is an information-after page to go back to.
    const int back = m_pageIndex == PageEnd && m_hasInfoAfter ? kShown : layout.backState;
    SetButtonState(back, layout.nextState, layout.cancelState);
    // The summary is rebuilt on every visit, and LabelDesc was just reset to its %1 template
    // above, so the name is filled in exactly once.
    if (m_pageIndex == PageReady) {
        FillSummary();
        LabelDesc->setText(LabelDesc->text().arg(m_data.Name));
    }
}

void TFormMain::FillSummary()
{
    QStringList lines = {QStringLiteral("Destination directory:"), QStringLiteral("    ") + m_place.SystemFolder};
    // The start menu and desktop lines appear only when the package asks for those items.
    if (m_data.StartMenuFolder)
        lines << QStringLiteral("Start Menu folder:") << QStringLiteral("      ") + m_data.Name;
    if (m_data.DesktopIcon)
        lines << QStringLiteral("Additional tasks:") << QStringLiteral("      Create a desktop icon");
    MemoInstall->clear();
    MemoInstall->setPlainText(lines.join(QLatin1Char('\n')));
}

void TFormMain::Advance()
{
    // The checks run in page order, so skips chain. Without a license or information-before text,
    // Next on the welcome page goes 1, then 2, then ready.
    ++m_pageIndex;
    if (m_pageIndex == PageLicense && !m_hasLicense)
        m_pageIndex = PageInfoBefore;
    if (m_pageIndex == PageInfoBefore && !m_hasInfoBefore)
        m_pageIndex = PageReady;
    if (m_pageIndex == PageInfoAfter && !m_hasInfoAfter)
        m_pageIndex = PageEnd;
    ShowPage();
}

void TFormMain::Button1Click()
{
    // The checks run in reverse page order, so skips chain backwards. From the ready page, with
    // neither information-before text nor license, Back goes 2, then 1, then welcome.
    --m_pageIndex;
    if (m_pageIndex == PageInfoAfter && !m_hasInfoAfter)
        m_pageIndex = PageReady;
    if (m_pageIndex == PageInfoBefore && !m_hasInfoBefore)
        m_pageIndex = PageLicense;
    if (m_pageIndex == PageLicense && !m_hasLicense)
        m_pageIndex = PageWelcome;
    ShowPage();
}

void TFormMain::Button2Click()
{
    const QString caption = Button2->text();
    if (caption == QLatin1String(kFinish)) {
        if (RunFinish())
            close();
        return;
    }
    // A failed install returns before Advance, so the wizard stays on the ready page.
    if (caption == QLatin1String(kInstall) && !RunInstall())
        return;
    Advance();
}

bool TFormMain::RunInstall()
{
    // Every button stays visible but disabled while the install step runs, so none can be pressed
    // a second time.
    SetButtonState(kShown & 1, kShown & 1, kShown & 1);
    TInstallPlace place;
    place.SystemFolder = m_place.SystemFolder;
    place.TempFolder = m_place.TempFolder;
    place.HasInfoBefore = m_hasInfoBefore;
    place.HasInfoAfter = m_hasInfoAfter;
    WizardProgress progress(LabelFileName, ProgressBar1);
    // While this is set, closeEvent refuses to close the window.
    m_installing = true;
    const TInstallReport report = RunInstallStep(m_data, m_package, place, &progress);
    m_installing = false;
    if (!report.Ok) {
        // The buttons stay disabled: only the close box is left.
        ErrorReportingApplication::ShowError(report.Error);
        return false;
    }
    return true;
}

bool TFormMain::RunFinish()
{
    // The window closes only when this succeeds. After a failure the end page stays, so Finish can
    // be tried again.
    if (RunFinishActions(m_data, m_place.SystemFolder, cbSetDefault->isChecked()))
        return true;
    ErrorReportingApplication::ShowError(
        QStringLiteral("Setup could not record %1 for its uninstall or make it the default screen saver.")
            .arg(m_data.Name));
    return false;
}

void TFormMain::Button3Click()
{
    // Cancel only asks the question. The actual closing goes through closeEvent, which refuses
    // during an install.
    const auto answer = QMessageBox::question(this, QLatin1String(kExitTitle), QLatin1String(kExitText),
                                              QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        close();
}

void TFormMain::closeEvent(QCloseEvent* event)
{
    // The install step keeps the window responsive; it cannot be left half way.
    if (m_installing) {
        // Ignoring the event keeps the window, the backdrop and the event loop in RunWizard alive.
        event->ignore();
        return;
    }
    event->accept();
    // Closing the backdrop here keeps the two windows' lifetimes tied together, whichever of them
    // the user closes.
    if (m_backdrop)
        m_backdrop->close();
    // Emitted only on an accepted close, so RunWizard's loop ends only when the wizard is really
    // gone.
    emit Closed();
}
