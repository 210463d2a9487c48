// The wizard on real windows (offscreen): pages, buttons, texts, the summary, the theme, the
// exit question, and the install and finish steps run for real into private folders.
#include "MessageBoxAnswer.h"
#include "SetupFixture.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "common/UnitGlobe.h"
#include "platform/theme/ThemeRegistry.h"
#include "setup/UnitBK.h"

#include <QBrush>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace setuptest;

namespace {

// Looks up a child by object name. A missing control adds a failure naming it and returns null.
template <typename T = QWidget>
T* Control(TFormMain& wizard, const char* name)
{
    T* control = wizard.findChild<T*>(QLatin1String(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Gives the object name of the page the named stacked widget is showing.
QString CurrentPage(TFormMain& wizard, const char* notebook)
{
    return Control<QStackedWidget>(wizard, notebook)->currentWidget()->objectName();
}

// What a page shows: notebook pages and, per button, caption and state (0 hidden, 3 shown
// and enabled).
struct PageView {
    // The expected value of the wizard's PageIndex().
    int page;
    const char* notebook1;
    const char* notebook2;
    const char* notebook3;
    const char* back;
    // The expected ButtonState value for Back. Next has no field because ExpectPage always
    // requires it to be 3.
    int backState;
    const char* next;
    const char* cancel;
    int cancelState;
};

// Bit 1 is visibility relative to the window, so the check also works on a wizard that is not
// shown; bit 2 is enabled. For example, a visible but disabled button gives 1, and a hidden but
// enabled one gives 2.
int ButtonState(QPushButton* button)
{
    return (button->isVisibleTo(button->window()) ? 1 : 0) | (button->isEnabled() ? 2 : 0);
}

// Compares the page index, the three notebooks' current pages, and each button's caption and
// state; where names the step in failure messages.
void ExpectPage(TFormMain& wizard, const PageView& view, const std::string& where)
{
    EXPECT_EQ(wizard.PageIndex(), view.page) << where;
    EXPECT_EQ(CurrentPage(wizard, "Notebook1"), view.notebook1) << where;
    EXPECT_EQ(CurrentPage(wizard, "Notebook2"), view.notebook2) << where;
    EXPECT_EQ(CurrentPage(wizard, "Notebook3"), view.notebook3) << where;
    auto* b1 = Control<QPushButton>(wizard, "Button1");
    auto* b2 = Control<QPushButton>(wizard, "Button2");
    auto* b3 = Control<QPushButton>(wizard, "Button3");
    EXPECT_EQ(b1->text(), view.back) << where;
    EXPECT_EQ(ButtonState(b1), view.backState) << where;
    EXPECT_EQ(b2->text(), view.next) << where;
    EXPECT_EQ(ButtonState(b2), 3) << where;
    EXPECT_EQ(b3->text(), view.cancel) << where;
    EXPECT_EQ(ButtonState(b3), view.cancelState) << where;
}

// On the licence page Next and Cancel read Yes and No.
const PageView kWelcome{0, "Welcome", "License Agreement", "Begin", "< Back", 0, "Next >", "Cancel", 3};
const PageView kLicense{1, "Process", "License Agreement", "Begin", "< Back", 3, "Yes", "No", 3};
const PageView kBefore{2, "Process", "Information before", "Begin", "< Back", 3, "Next >", "Cancel", 3};
const PageView kReady{3, "Process", "Ready to install", "Begin", "< Back", 3, "Install", "Cancel", 3};
// The after page hides Back and Cancel, so nothing before the install can be reached again.
const PageView kAfter{4, "Process", "Information after", "Begin", "< Back", 0, "Next >", "Cancel", 0};
// The end page shows Back only when an after page precedes it, and then Back leads to that page.
const PageView kEndNoAfter{5, "Welcome", "Ready to install", "End", "< Back", 0, "Finish", "Cancel", 0};
const PageView kEndAfterAfterPage{5, "Welcome", "Ready to install", "End", "< Back", 3, "Finish", "Cancel", 0};

// QAbstractButton::click emits its signals at once, so the page has already changed when this
// returns.
void Click(TFormMain& wizard, const char* button)
{
    Control<QPushButton>(wizard, button)->click();
}

}  // namespace

// The wizard is built but not shown. The name must be filled into the title and the label texts;
// the checkbox starts checked; the licence memo is read-only and holds the licence text; and the
// controls have fixed sizes and button positions.
TEST(SetupWizard, WindowAndTextsAreCompletedWithTheName)
{
    OpenSetup setup(PackageWithTexts("Night Sky", true, false, false));
    ASSERT_TRUE(setup.Ok()) << setup.error.toStdString();
    TFormMain wizard(setup.data, setup.stream, setup.place);
    EXPECT_EQ(wizard.size(), QSize(494, 366));
    EXPECT_TRUE(wizard.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(wizard.windowTitle(), "Setup - Night Sky");
    const std::pair<const char*, const char*> texts[] = {
        {"Label1", "Welcome to the Night Sky Setup Wizard"},
        {"Label2", "This will install Night Sky on your computer."},
        {"Label3", "It is strongly recommended that you close all other applications you have running before "
                   "continuing. This will help prevent any conficts during the installation process."},
        {"Label4", "Click Next to continue, or Cancel to exit Setup."},
        {"Label10", "Setup has finished installing Night Sky on your computer. "},
        {"Label12", "If you want the screensaver to become Windows default Screensaver Click the Following Option."},
        {"Label11", "Click Finish to exit Setup."},
        {"Label7", "Please read the following License Agreement. Use the scroll bar or press the Page Down key to "
                   "view the rest of the agreement."},
        {"Label8", "Do you accept all the terms of the preceding License Agreement? If you choose No, Setup will "
                   "close. To install Night Sky, you must accept this agreement."},
        {"Label13", "When you are ready to continue with Setup. Click Next."},
        {"Label9", "Setup is now ready to begin installing Night Sky on your computer."},
        {"Label5", "Click Install to continue with the installation, or click Back if you want to review or change "
                   "any settings."},
        {"Label14", "When you are ready to continue with Setup. Click Next."},
    };
    for (const auto& [name, text] : texts)
        EXPECT_EQ(Control<QLabel>(wizard, name)->text(), QString::fromLatin1(text)) << name;
    auto* setDefault = Control<QCheckBox>(wizard, "cbSetDefault");
    EXPECT_EQ(setDefault->text(), "Set as Windows default Screen Saver.");
    EXPECT_TRUE(setDefault->isChecked());
    EXPECT_EQ(Control<QPlainTextEdit>(wizard, "MemoLicense")->toPlainText(), "license text of Night Sky\nsecond line\n");
    EXPECT_TRUE(Control<QPlainTextEdit>(wizard, "MemoLicense")->isReadOnly());
    EXPECT_EQ(Control(wizard, "Image1")->size(), QSize(164, 315));
    EXPECT_EQ(Control(wizard, "Image2")->size(), QSize(55, 53));
    for (const char* name : {"Button1", "Button2", "Button3"})
        EXPECT_EQ(Control(wizard, name)->size(), QSize(75, 25)) << name;
    EXPECT_EQ(Control(wizard, "Button1")->x(), 232);
    EXPECT_EQ(Control(wizard, "Button2")->x(), 312);
    EXPECT_EQ(Control(wizard, "Button3")->x(), 408);
}

TEST(SetupWizard, PagesTitlesAndDescriptions)
{
    OpenSetup setup(PackageWithTexts("Demo", true, true, true));
    ASSERT_TRUE(setup.Ok()) << setup.error.toStdString();
    TFormMain wizard(setup.data, setup.stream, setup.place);
    wizard.show();
    const struct {
        int page;
        const char* title;
        const char* description;
    } expected[] = {
        {0, "", ""},
        {1, "License Agreement", "Please read the following important information before continuing."},
        {2, "Infromation", "Please read the following important information before continuing."},
        {3, "Ready to Install", "Setup is now ready to begin installing Demo on your computer."},
    };
    // Next is clicked only before page 3, because Next on the ready page would start the install.
    for (const auto& e : expected) {
        ASSERT_EQ(wizard.PageIndex(), e.page);
        EXPECT_EQ(Control<QLabel>(wizard, "LabelTitle")->text(), e.title) << e.page;
        EXPECT_EQ(Control<QLabel>(wizard, "LabelDesc")->text(), e.description) << e.page;
        if (e.page < 3)
            Click(wizard, "Button2");
    }
}

// Next through every page of packages with and without the optional texts, installing for
// real on the ready page, then back from the end page.
TEST(SetupWizard, PageFlowFollowsTheOptionalTexts)
{
    // backFromEnd lists the pages reached with Back from the end page; it is empty where the end
    // page hides Back.
    const struct {
        const char* name;
        bool license, before, after;
        std::vector<PageView> forward;
        std::vector<PageView> backFromEnd;  // pages reached with Back from the end page
    } cases[] = {
        {"NoTexts", false, false, false, {kWelcome, kReady, kEndNoAfter}, {}},
        {"LicenseOnly", true, false, false, {kWelcome, kLicense, kReady, kEndNoAfter}, {}},
        {"BeforeOnly", false, true, false, {kWelcome, kBefore, kReady, kEndNoAfter}, {}},
        {"AfterOnly", false, false, true, {kWelcome, kReady, kAfter, kEndAfterAfterPage}, {kAfter}},
        {"AllTexts", true, true, true, {kWelcome, kLicense, kBefore, kReady, kAfter, kEndAfterAfterPage}, {kAfter}},
    };
    for (const auto& c : cases) {
        OpenSetup setup(PackageWithTexts(c.name, c.license, c.before, c.after));
        ASSERT_TRUE(setup.Ok()) << c.name << ": " << setup.error.toStdString();
        TFormMain wizard(setup.data, setup.stream, setup.place);
        wizard.show();
        // Next is clicked after every expected page except the last one, so the ready page's Next,
        // Install, runs the install step once.
        for (size_t i = 0; i < c.forward.size(); ++i) {
            ExpectPage(wizard, c.forward[i], std::string(c.name) + " step " + std::to_string(i));
            if (i + 1 < c.forward.size())
                Click(wizard, "Button2");
        }
        // The install step ran once and wrote the program.
        EXPECT_EQ(testfiles::ReadFile(setup.place.SystemFolder + "/" + c.name + ".scr"), "#!/bin/sh\n") << c.name;
        auto* bar = Control<QProgressBar>(wizard, "ProgressBar1");
        // The bar counts the entries' bytes against the whole rest of the setup file.
        EXPECT_EQ(bar->value(), qsizetype(strlen("#!/bin/sh\n") + strlen("settings") + strlen("media"))) << c.name;
        // This walks back from the first install entry's data: 4 size bytes, then the name (the
        // case name plus ".scr"), then its 4-byte length. For "NoTexts" that is Offset - 4 - 11 -
        // 4, the start of the first install entry, and the bar's maximum is everything from there
        // to the end of the file.
        const qint64 firstEntry = setup.reader->InstallEntries().front().Offset - 4 - (qsizetype(strlen(c.name)) + 4) - 4;
        EXPECT_EQ(bar->maximum(), setup.bytes.size() - firstEntry)
            << c.name;
        EXPECT_TRUE(Control<QLabel>(wizard, "LabelFileName")->text().startsWith(setup.place.SystemFolder)) << c.name;
        for (size_t i = 0; i < c.backFromEnd.size(); ++i) {
            Click(wizard, "Button1");
            ExpectPage(wizard, c.backFromEnd[i], std::string(c.name) + " back " + std::to_string(i));
        }
        // After stepping back to the after page, Next must go straight to the end page again.
        if (!c.backFromEnd.empty()) {
            // Forward again to the end page: page 3 is never shown again.
            Click(wizard, "Button2");
            ExpectPage(wizard, kEndAfterAfterPage, std::string(c.name) + " again");
        }
    }
}

TEST(SetupWizard, BackWalksTheOptionalPagesInReverse)
{
    const struct {
        const char* name;
        bool license, before;
        std::vector<int> back;  // pages from the ready page back to the welcome page
    } cases[] = {
        {"none", false, false, {3, 0}},
        {"licence", true, false, {3, 1, 0}},
        {"before", false, true, {3, 2, 0}},
        {"both", true, true, {3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        OpenSetup setup(PackageWithTexts("Back", c.license, c.before, false));
        ASSERT_TRUE(setup.Ok());
        TFormMain wizard(setup.data, setup.stream, setup.place);
        wizard.show();
        // Next is clicked until the ready page is reached; the pages shown on the way depend on
        // the optional texts.
        while (wizard.PageIndex() != PageReady)
            Click(wizard, "Button2");
        // Back is clicked between the listed pages, but not after the last one, the welcome page.
        for (size_t i = 0; i < c.back.size(); ++i) {
            EXPECT_EQ(wizard.PageIndex(), c.back[i]) << c.name << " " << i;
            if (i + 1 < c.back.size())
                Click(wizard, "Button1");
        }
        ExpectPage(wizard, kWelcome, c.name);
    }
}

TEST(SetupWizard, ReadyPageSummary)
{
    const struct {
        bool startMenu, desktop;
        QStringList tail;  // the lines after the destination
    } cases[] = {
        {false, false, {}},
        {true, false, {"Start Menu folder:", "      Summary"}},
        {false, true, {"Additional tasks:", "      Create a desktop icon"}},
        {true, true, {"Start Menu folder:", "      Summary", "Additional tasks:", "      Create a desktop icon"}},
    };
    for (const auto& c : cases) {
        TestPackage package = PackageWithTexts("Summary", false, false, false);
        package.SetInt("StartMenuFolder", c.startMenu ? 1 : 0).SetInt("DesktopIcon", c.desktop ? 257 : 256);
        OpenSetup setup(package);
        ASSERT_TRUE(setup.Ok());
        TFormMain wizard(setup.data, setup.stream, setup.place);
        // With no optional texts, a single Next goes from the welcome page straight to the ready
        // page.
        Click(wizard, "Button2");
        ASSERT_EQ(wizard.PageIndex(), PageReady);
        // The memo must be exactly the destination heading, the system folder indented by four
        // spaces, and then the optional lines indented by six spaces.
        const QStringList expected = QStringList{"Destination directory:", "    " + setup.place.SystemFolder} + c.tail;
        EXPECT_EQ(Control<QPlainTextEdit>(wizard, "MemoInstall")->toPlainText().split('\n'), expected)
            << c.startMenu << c.desktop;
    }
}

TEST(SetupWizard, ThemeIsFoundByItsExactName)
{
    const struct {
        const char* stored;
        const char* used;
    } cases[] = {{"Luna", "Luna"}, {"MetalLuna", "MetalLuna"}, {"", "MetalLuna"},
                 {"luna", "MetalLuna"}, {"METALLUNA", "MetalLuna"}, {"Aqua", "MetalLuna"}};
    // Only an exact, case-sensitive name match is used. An empty, differently cased or unknown
    // name falls back to MetalLuna.
    for (const auto& c : cases) {
        TestPackage package = PackageWithTexts("Themed", false, false, false);
        package.Set("ThemeName", c.stored);
        OpenSetup setup(package);
        ASSERT_TRUE(setup.Ok());
        TFormMain wizard(setup.data, setup.stream, setup.place);
        EXPECT_EQ(wizard.ThemeName(), c.used) << c.stored;
        // A theme with a texture paints windows with it; the others with their plain colour.
        const TTheme* theme = FindThemeClass(c.used);
        ASSERT_NE(theme, nullptr) << c.used;
        const QBrush window = wizard.palette().brush(QPalette::Window);
        // The window brush uses the theme's texture when it has one and its plain colour
        // otherwise; the base colour and the style sheet are checked either way.
        if (theme->WindowTexture.isNull()) {
            EXPECT_EQ(window.style(), Qt::SolidPattern) << c.stored;
            EXPECT_EQ(window.color(), theme->Window) << c.stored;
        } else {
            EXPECT_EQ(window.style(), Qt::TexturePattern) << c.stored;
            EXPECT_EQ(window.textureImage(), theme->WindowTexture) << c.stored;
        }
        EXPECT_EQ(wizard.palette().color(QPalette::Base), theme->Base) << c.stored;
        EXPECT_EQ(wizard.styleSheet(), theme->StyleSheet) << c.stored;
    }
}

// Cancel, and "No" on the licence page, ask the exit question; only its Yes closes.
TEST(SetupWizard, ExitQuestion)
{
    const struct {
        const char* name;
        int page;
        QMessageBox::StandardButton answer;
        bool closes;
    } cases[] = {
        {"cancel on welcome, No", PageWelcome, QMessageBox::No, false},
        {"cancel on welcome, Yes", PageWelcome, QMessageBox::Yes, true},
        {"No on the licence, No", PageLicense, QMessageBox::No, false},
        {"No on the licence, Yes", PageLicense, QMessageBox::Yes, true},
        {"cancel on ready, Yes", PageReady, QMessageBox::Yes, true},
    };
    // Button3 is Cancel on the welcome and ready pages and No on the licence page. Each click asks
    // the same single question. Closed is emitted and the window hidden only on Yes, and the page
    // index stays the same either way.
    for (const auto& c : cases) {
        OpenSetup setup(PackageWithTexts("Exit", true, false, false));
        ASSERT_TRUE(setup.Ok());
        TFormMain wizard(setup.data, setup.stream, setup.place);
        wizard.show();
        while (wizard.PageIndex() != c.page)
            Click(wizard, "Button2");
        QSignalSpy closed(&wizard, &TFormMain::Closed);
        MessageBoxAnswer answer({c.answer});
        Click(wizard, "Button3");
        ASSERT_EQ(answer.Asked().size(), 1u) << c.name;
        EXPECT_EQ(answer.Asked()[0].title, "Exit Setup");
        EXPECT_EQ(answer.Asked()[0].text,
                  "Setup is not complete. If you quit now, the Screensaver will not be installed.\n"
                  "You may run the Setup program again at other time to complete the installation.\n"
                  "Exit Setup?");
        EXPECT_EQ(answer.Asked()[0].icon, QMessageBox::Question);
        EXPECT_EQ(closed.count(), c.closes ? 1 : 0) << c.name;
        EXPECT_EQ(wizard.isVisible(), !c.closes) << c.name;
        EXPECT_EQ(wizard.PageIndex(), c.page) << c.name;
        // Nothing was installed.
        EXPECT_FALSE(QFile::exists(setup.place.SystemFolder + "/Exit.scr")) << c.name;
    }
}

TEST(SetupWizard, FinishRecordsTheUninstallAndClosesWithTheBackdrop)
{
    // Showing the backdrop brings up the wizard, which the test waits for. Two Next clicks reach
    // the end page through the install. Finish must then close both windows, and the prefs file
    // names the program only when the checkbox is ticked.
    for (const bool setDefault : {false, true}) {
        TestPackage package = PackageWithTexts("Finished", false, false, false);
        package.SetInt("ShowBackdrop", 1);
        OpenSetup setup(package, GetSystemDir());
        ASSERT_TRUE(setup.Ok());
        TFormBK backdrop(setup.data, setup.place.TempFolder);
        TFormMain wizard(setup.data, setup.stream, setup.place, &backdrop);
        backdrop.SetWizard(&wizard);
        backdrop.show();
        ASSERT_TRUE(testfiles::WaitUntil([&] { return wizard.isVisible(); }));
        Click(wizard, "Button2");
        Click(wizard, "Button2");  // Install
        ASSERT_EQ(wizard.PageIndex(), PageEnd);
        Control<QCheckBox>(wizard, "cbSetDefault")->setChecked(setDefault);
        // The prefs file is removed first, so what is read afterwards was written by this Finish.
        QFile::remove(QDir::homePath() + "/.xscreensaver");
        QSignalSpy closed(&wizard, &TFormMain::Closed);
        Click(wizard, "Button2");  // Finish
        EXPECT_EQ(closed.count(), 1) << setDefault;
        EXPECT_FALSE(wizard.isVisible());
        EXPECT_FALSE(backdrop.isVisible());
        const QByteArray prefs = testfiles::ReadFile(QDir::homePath() + "/.xscreensaver");
        EXPECT_EQ(prefs.contains("Finished.scr"), setDefault) << prefs.toStdString();
    }
}

TEST(SetupWizard, CloseBoxClosesWithoutQuestionOrFinish)
{
    // Closing the window directly emits Closed once, asks no question, because the empty answer
    // list is never consulted, and installs nothing.
    TestPackage package = PackageWithTexts("Closed", false, false, false);
    OpenSetup setup(package);
    ASSERT_TRUE(setup.Ok());
    TFormMain wizard(setup.data, setup.stream, setup.place);
    wizard.show();
    QSignalSpy closed(&wizard, &TFormMain::Closed);
    MessageBoxAnswer answer({});
    wizard.close();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_TRUE(answer.Asked().empty());
    EXPECT_FALSE(QFile::exists(setup.place.SystemFolder + "/Closed.scr"));
}
