// The settings dialog after it is created: which page selectors show, the tabs, the logo,
// the values and labels the controls show, the links and the theme.
#include "SettingsFixture.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "common/UnitGlobe.h"
#include "platform/theme/ThemeRegistry.h"
#include "saver/settings/ClickLabel.h"
#include "saver/settings/RadioGroup.h"
#include "saver/settings/UnitOption.h"
#include "saver/settings/UnitVtButton.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using namespace settingsfixture;

namespace {

// Each Open writes a fresh package into `folder` and keeps it open in `package`. It builds the
// dialog with `folder`/Test.mda as the archive and `tempDir` as the place for extracted files.
class OptionForm : public ::testing::Test {
protected:
    // The dialog for a package written with the given items and changes.
    std::unique_ptr<TFormOption> Open(std::initializer_list<SampleItem> media = {},
                                      std::initializer_list<SampleItem> music = {},
                                      const std::function<void(TScreenSaverFile&)>& change = {})
    {
        path = WritePackage(folder, media, music, change);
        package = OpenPackage(path, true);
        return std::make_unique<TFormOption>(*package, folder + "/Test.mda", tempDir);
    }

    // These are two separate folders, so a test can check that `tempDir` is left empty while the
    // package and archive stay in `folder`.
    QString folder = testfiles::MakeTempFolder();
    QString tempDir = testfiles::MakeTempFolder();
    QString path;
    // This is a member so that the package stays open while the form returned by Open is in use.
    // The next Open replaces it.
    std::unique_ptr<TMulitFile> package;
};

TEST_F(OptionForm, ShowsTheSelectorsOfThePagesThePackageHasMediaFor)
{
    // Item kinds as the rows use them: 1 is a picture, 3 a movie and 4 Real media (both go to the
    // video page), 2 is Flash and 5 is music. Visible selectors stack in 40-pixel steps from 64,
    // below General at 24, in the order image, video, Flash, music. With every page present this
    // gives 64, 104, 144 and 184.
    constexpr int hidden = -1;
    struct Case {
        const char* name;
        std::initializer_list<SampleItem> media, music;
        int image, video, flash, music_;  // expected tops; hidden: below the dialog
    };
    const Case cases[] = {
        {"pictures only", {Item(1), Item(1)}, {}, 64, hidden, hidden, hidden},
        {"Real media only", {Item(4)}, {}, hidden, 64, hidden, hidden},
        {"movie only", {Item(3)}, {}, hidden, 64, hidden, hidden},
        {"Flash and music", {Item(2)}, {Item(5)}, hidden, hidden, 64, 104},
        {"everything", {Item(2), Item(4), Item(1)}, {Item(5)}, 64, 104, 144, 184},
        {"nothing", {}, {}, hidden, hidden, hidden, hidden},
    };
    for (const Case& c : cases) {
        auto form = Open(c.media, c.music);
        const auto top = [&](int expected) { return expected == hidden ? form->height() : expected; };
        EXPECT_EQ(form->VtRadioButton1->y(), 24) << c.name;
        EXPECT_EQ(form->VtRadioButton2->y(), top(c.image)) << c.name;
        EXPECT_EQ(form->VtRadioButton3->y(), top(c.video)) << c.name;
        EXPECT_EQ(form->VtRadioButton4->y(), top(c.flash)) << c.name;
        EXPECT_EQ(form->VtRadioButton5->y(), top(c.music_)) << c.name;
        // Whatever the package holds, the form opens with the General selector marked and the
        // General page shown.
        EXPECT_TRUE(form->VtRadioButton1->Focuse()) << c.name;
        EXPECT_EQ(form->Notebook1->currentWidget()->objectName(), "General") << c.name;
    }
}

TEST_F(OptionForm, ASelectorShowsItsNotebookPage)
{
    // Every page has media here, so all five selectors are visible and can be clicked.
    auto form = Open({Item(1), Item(3), Item(2)}, {Item(5)});
    form->show();
    // The selectors are clicked in mixed order, ending on General. Each click must switch the
    // notebook page and move the focus mark.
    const std::pair<TVtRadioButton*, const char*> selectors[] = {{form->VtRadioButton4, "Flash"},
                                                                 {form->VtRadioButton2, "Image"},
                                                                 {form->VtRadioButton5, "Music"},
                                                                 {form->VtRadioButton3, "Video"},
                                                                 {form->VtRadioButton1, "General"}};
    for (const auto& [button, page] : selectors) {
        // The point is relative to the button and lies inside it.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(20, 16));
        EXPECT_EQ(form->Notebook1->currentWidget()->objectName(), page);
        EXPECT_TRUE(button->Focuse()) << page;
        // Counting the marked selectors checks that they act as one radio group: exactly one is
        // marked after every click.
        int selected = 0;
        for (TVtRadioButton* other : {form->VtRadioButton1, form->VtRadioButton2, form->VtRadioButton3,
                                      form->VtRadioButton4, form->VtRadioButton5})
            selected += other->Focuse();
        EXPECT_EQ(selected, 1) << page;
    }
}

TEST_F(OptionForm, TabsAndLogoFollowThePackage)
{
    struct Case {
        bool showOptionPage, showLogo;
    };
    // All four combinations are tried, because the option tab and the logo change the layout
    // separately.
    for (const Case c : {Case{false, false}, Case{false, true}, Case{true, false}, Case{true, true}}) {
        auto form = Open({}, {}, [&](TScreenSaverFile& p) {
            p.ShowOptionPage = c.showOptionPage;
            p.ShowLogo = c.showLogo;
        });
        const std::string name = "option page " + std::to_string(c.showOptionPage) + ", logo " +
                                 std::to_string(c.showLogo);
        form->show();
        // isTabVisible is read by index, so the option tab has to stay in the tab widget even
        // while it is hidden.
        const int optionTab = form->PageControl1->indexOf(form->OptionSheet);
        EXPECT_EQ(form->PageControl1->isTabVisible(optionTab), c.showOptionPage) << name;
        EXPECT_TRUE(form->PageControl1->isTabVisible(form->PageControl1->indexOf(form->AboutSheet))) << name;
        EXPECT_EQ(form->PageControl1->currentWidget(), c.showOptionPage ? form->OptionSheet : form->AboutSheet)
            << name;
        EXPECT_EQ(form->width(), 529) << name;
        // The logo adds 64 pixels at the top. The page control moves from y 0 to y 64, and the
        // height grows from 257 to 321, while the width stays 529.
        EXPECT_EQ(form->height(), c.showLogo ? 321 : 257) << name;
        EXPECT_EQ(form->Image1->isVisible(), c.showLogo) << name;
        EXPECT_EQ(form->PageControl1->pos(), QPoint(0, c.showLogo ? 64 : 0)) << name;
    }
}

TEST_F(OptionForm, ControlsShowTheStoredSettings)
{
    // The sample file's values all differ from the defaults.
    auto form = Open({Item(1)}, {});
    // Non-ASCII characters in the stored title must reach the window title unchanged.
    EXPECT_EQ(form->windowTitle(), QString::fromUtf8("Title \u00e9t\u00e9 Properties"));
    EXPECT_EQ(form->LabelAuthorName->text(), "Author");
    EXPECT_EQ(form->LabelCopyright->text(), "(c) 2026");
    EXPECT_EQ(form->LabelWebSite->text(), "http://example.org/");
    EXPECT_EQ(form->LabelEMail->text(), "me@example.org");
    EXPECT_EQ(form->Image1->toolTip(), "Visit http://example.org/");
    EXPECT_EQ(form->MemoNote->toPlainText(), "Line one\nLine two");
    EXPECT_TRUE(form->MemoNote->isReadOnly());

    EXPECT_TRUE(form->chDisableMouse->isChecked());
    EXPECT_TRUE(form->chDisableKeyPress->isChecked());
    EXPECT_EQ(form->cbCaptionLocation->currentIndex(), 5);
    EXPECT_EQ(form->cbCaptionLocation->currentText(), "Bottom Middle");
    EXPECT_EQ(form->cbMediaPlayOrder->ItemIndex(), 1);
    EXPECT_EQ(form->spinImageInterval->value(), 30);
    EXPECT_EQ(form->Label13->text(), "Display interval time (30 sec):");
    EXPECT_TRUE(form->chImageEnlargeFit->isChecked());
    EXPECT_TRUE(form->chImageTile->isChecked());
    EXPECT_TRUE(form->chImageRandomPosition->isChecked());
    EXPECT_EQ(form->cbMovieDisplaySize->currentText(), "1/4 Screen");
    EXPECT_TRUE(form->chMovieRandomPosition->isChecked());
    EXPECT_TRUE(form->chMovieMute->isChecked());
    EXPECT_EQ(form->cbFlashDisplaySize->currentText(), "Full Screen");
    EXPECT_TRUE(form->chFlashRandomPosition->isChecked());
    EXPECT_TRUE(form->chAutoFlip->isChecked());
    EXPECT_TRUE(form->chFlashAllowMouse->isChecked());
    EXPECT_EQ(form->cbMusicPlayOrder->ItemIndex(), 1);
    EXPECT_EQ(form->spinMusicInterval->value(), 42);
    EXPECT_EQ(form->Label27->text(), "Play interval time (42 sec):");
    EXPECT_TRUE(form->chMusicRandomOne->isChecked());
    // With MusicRandomOne checked, the music play order is disabled whatever its stored index is.
    EXPECT_FALSE(form->cbMusicPlayOrder->isEnabled());
    EXPECT_TRUE(form->chMusicMute->isChecked());
    // The caption font is compared as a whole with the package's stored value, not read from a
    // widget.
    EXPECT_EQ(form->CaptionFont(), package->CaptionFont);
    EXPECT_EQ(form->chAutoFlip->text(), "auto filp to next flash animation");
}

TEST_F(OptionForm, IntervalLabelsShowTheStoredNumbers)
{
    struct Case {
        std::int32_t image, music;
        const char* imageLabel;
        const char* musicLabel;
        int imagePosition, musicPosition;
    };
    // The track bars run from 1 to 60. The stored values 0 and -3 sit at position 1, and 500 and
    // 61 sit at 60, while the labels keep the stored number.
    const Case cases[] = {
        {15, 5, "Display interval time (15 sec):", "Play interval time (5 sec):", 15, 5},
        {1, 60, "Display interval time (1 sec):", "Play interval time (60 sec):", 1, 60},
        // Numbers a track bar cannot show are named as they are stored.
        {0, 500, "Display interval time (0 sec):", "Play interval time (500 sec):", 1, 60},
        {-3, 61, "Display interval time (-3 sec):", "Play interval time (61 sec):", 1, 60},
    };
    for (const Case& c : cases) {
        auto form = Open({}, {}, [&](TScreenSaverFile& p) {
            p.ImageInterval = c.image;
            p.MusicInterval = c.music;
        });
        EXPECT_EQ(form->Label13->text(), c.imageLabel);
        EXPECT_EQ(form->Label27->text(), c.musicLabel);
        EXPECT_EQ(form->spinImageInterval->value(), c.imagePosition);
        EXPECT_EQ(form->spinMusicInterval->value(), c.musicPosition);

        // Moving a track bar names its position.
        form->spinImageInterval->setValue(c.imagePosition == 7 ? 8 : 7);
        // The new value is 7, or 8 when the bar already shows 7. The position therefore always
        // changes, and the label has to follow it.
        EXPECT_EQ(form->Label13->text(),
                  QStringLiteral("Display interval time (%1 sec):").arg(form->spinImageInterval->value()));
        // 33 lies inside 1..60 and differs from every row's music position, so the label must show
        // the moved value.
        form->spinMusicInterval->setValue(33);
        EXPECT_EQ(form->Label27->text(), "Play interval time (33 sec):");
    }
}

TEST_F(OptionForm, MusicOrderIsEnabledExactlyWhenNoSingleRandomMusicIsChosen)
{
    // Both stored states are tried, each followed by three clicks, so enabling and disabling each
    // happen after a click.
    for (const bool randomOne : {false, true}) {
        auto form = Open({}, {Item(5)}, [&](TScreenSaverFile& p) { p.MusicRandomOne = randomOne; });
        form->show();
        EXPECT_EQ(form->cbMusicPlayOrder->isEnabled(), !randomOne);
        QTest::mouseClick(form->VtRadioButton2, Qt::LeftButton, {}, QPoint(20, 16));
        QTest::mouseClick(form->VtRadioButton5, Qt::LeftButton, {}, QPoint(20, 16));
        // The check box is clicked with the mouse, so its page has to be current first.
        ASSERT_EQ(form->Notebook1->currentWidget()->objectName(), "Music");
        for (int click = 1; click <= 3; ++click) {
            QTest::mouseClick(form->chMusicRandomOne, Qt::LeftButton, {}, QPoint(6, 10));
            // Odd clicks flip the stored state and even clicks restore it. With randomOne false,
            // clicks 1, 2 and 3 leave the box checked, unchecked, checked.
            const bool checked = randomOne != (click % 2 == 1);
            EXPECT_EQ(form->chMusicRandomOne->isChecked(), checked);
            EXPECT_EQ(form->cbMusicPlayOrder->isEnabled(), !checked) << "click " << click;
        }
    }
}

TEST_F(OptionForm, TheLogoComesFromTheArchiveOrAFileAndABadOneIsLeftOut)
{
    // A 40 x 20 PNG in the archive after 100 bytes of other media.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 30));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    // The 100 filler bytes come first, so offset 100 with size png.size() selects exactly the PNG.
    testfiles::WriteFile(folder + "/Test.mda", QByteArray(100, 'x') + png);
    const QString external = testfiles::MakeTempFolder() + "/logo.png";
    // The same PNG is also written as a separate file, for the external-file row.
    testfiles::WriteFile(external, png);

    struct Case {
        const char* name;
        QByteArray logoPicture;
        std::int32_t offset, size;
        bool shown;
    };
    // Offset -1 with size 0 reads the logo from the file named in LogoPicture rather than from the
    // archive. A name containing "../" is refused even with a valid range. So are a range past the
    // end of the archive and bytes that do not decode as a picture.
    const Case cases[] = {
        {"stored in the archive", "logo.png", 100, std::int32_t(png.size()), true},
        {"an external file", external.toLocal8Bit(), -1, 0, true},
        {"a missing file", "/no/such/logo.png", -1, 0, false},
        {"bytes that are no picture", "logo.png", 0, 100, false},
        {"a range beyond the archive", "logo.png", 100, 100000, false},
        {"a name that is a path", "../logo.png", 100, std::int32_t(png.size()), false},
    };
    for (const Case& c : cases) {
        auto form = Open({}, {}, [&](TScreenSaverFile& p) {
            p.ShowLogo = true;
            p.LogoPicture = c.logoPicture;
            p.LogoPictureOffset = c.offset;
            p.LogoPictureSize = c.size;
        });
        const QPixmap logo = form->Image1->pixmap();
        EXPECT_EQ(!logo.isNull(), c.shown) << c.name;
        if (c.shown) {
            EXPECT_EQ(logo.size(), QSize(40, 20)) << c.name;
        }
        // Whether or not the logo is shown, nothing extracted may remain in `tempDir` once the
        // form is built.
        EXPECT_TRUE(QDir(tempDir).isEmpty()) << c.name << ": the extracted copy is deleted";
    }
    // The archive itself is missing.
    QFile::remove(folder + "/Test.mda");
    // Without Test.mda, an archive logo simply stays empty, and the form must still open.
    auto form = Open({}, {}, [&](TScreenSaverFile& p) {
        p.LogoPicture = "logo.png";
        p.LogoPictureOffset = 100;
        p.LogoPictureSize = 10;
    });
    EXPECT_TRUE(form->Image1->pixmap().isNull());
}

TEST_F(OptionForm, LinksOpenTheWebSiteAndTheMailAddress)
{
    // A stand-in opener on PATH records what it is asked to open.
    const QString bin = testfiles::MakeTempFolder();
    const QString record = bin + "/opened.txt";
    // The script appends its first argument and a newline to `record`, so several clicks leave one
    // line each, in click order.
    testfiles::WriteFile(bin + "/xdg-open", QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n").arg(record).toUtf8());
    QFile::setPermissions(bin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray oldPath = qgetenv("PATH");
    // The folder goes in front of PATH so that the opener is found there first. PATH is put back
    // at the end so later tests run with the value they started with.
    qputenv("PATH", bin.toLocal8Bit() + ":" + oldPath);

    // With the option page off, the About page is current, and it holds the labels and the logo to
    // be clicked.
    auto form = Open({}, {}, [](TScreenSaverFile& p) { p.ShowOptionPage = false; });
    form->show();
    struct Case {
        QWidget* target;
        QByteArray opened;
    };
    // The logo opens the web site as well, and the mail label adds the mailto: scheme to the
    // stored address.
    const Case cases[] = {{form->LabelWebSite, "http://example.org/"},
                          {form->Image1, "http://example.org/"},
                          {form->LabelEMail, "mailto:me@example.org"}};
    QByteArray expected;
    for (const Case& c : cases) {
        QTest::mouseClick(c.target, Qt::LeftButton, {}, QPoint(3, 3));
        expected += c.opened + "\n";
        // Opening happens in another process, so the test polls the record for up to 10000 ms. The
        // failure message shows what had been recorded by then.
        EXPECT_TRUE(testfiles::WaitUntil([&] { return testfiles::ReadFile(record) == expected; }, 10000))
            << testfiles::ReadFile(record).constData();
    }
    qputenv("PATH", oldPath);
}

TEST_F(OptionForm, TakesThePackagesThemeOrTheDesignTheme)
{
    struct Case {
        QByteArray themeName;
        const char* applied;
    };
    // An unknown name falls back to MetalLuna. This includes the wrong-case "luna" and the empty
    // name.
    const Case cases[] = {{"Luna", "Luna"}, {"MetalLuna", "MetalLuna"}, {"luna", "MetalLuna"}, {"", "MetalLuna"}};
    for (const Case& c : cases) {
        auto form = Open({}, {}, [&](TScreenSaverFile& p) { p.ThemeName = c.themeName; });
        const TTheme* theme = FindThemeClass(c.applied);
        ASSERT_NE(theme, nullptr);
        // Both the style sheet and the palette's Button colour must match the theme object from
        // the registry.
        EXPECT_EQ(form->styleSheet(), theme->StyleSheet) << c.themeName.constData();
        EXPECT_EQ(form->palette().color(QPalette::Button), theme->Button) << c.themeName.constData();
    }
}

}  // namespace
