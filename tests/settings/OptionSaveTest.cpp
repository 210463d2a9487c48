// What OK, Cancel and the close box of the settings dialog leave in the settings file.
#include "SettingsFixture.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "saver/settings/CaptionFontDialog.h"
#include "saver/settings/RadioGroup.h"
#include "saver/settings/UnitOption.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace settingsfixture;

namespace {

// Open stores the file's bytes in `saved` before the dialog exists, so a test can check that a run
// left the file unchanged byte for byte. Here the dialog uses `folder` for both the archive and
// extracted files, and the form is already shown.
class OptionSave : public ::testing::Test {
protected:
    std::unique_ptr<TFormOption> Open(std::initializer_list<SampleItem> media, std::initializer_list<SampleItem> music,
                                      const std::function<void(TScreenSaverFile&)>& change, bool writable = true)
    {
        path = WritePackage(folder, media, music, change);
        saved = testfiles::ReadFile(path);
        package = OpenPackage(path, writable);
        auto form = std::make_unique<TFormOption>(*package, folder + "/Test.mda", folder);
        form->show();
        return form;
    }

    // The file as a fresh package reads it.
    TPackageFields Reload()
    {
        // A separate TMulitFile, opened without write access, reads the file. The check therefore
        // does not depend on the state of `package`.
        TMulitFile reader;
        EXPECT_TRUE(reader.OpenFile(path, false)) << reader.LastError().toStdString();
        // The reader's fields are copied into a TPackageFields value that outlives `reader`, so
        // two loads can be compared with ==.
        TPackageFields fields = reader;
        return fields;
    }

    QString folder = testfiles::MakeTempFolder();
    QString path;
    QByteArray saved;
    std::unique_ptr<TMulitFile> package;
};

TEST_F(OptionSave, OkWithNothingChangedRewritesTheFileByteForByte)
{
    struct Case {
        const char* name;
        std::initializer_list<SampleItem> media, music;
        std::function<void(TScreenSaverFile&)> change;
    };
    // The last two rows store values outside what the controls offer, such as location 9, interval
    // 0, or style 0xFF with a face that is not installed. An untouched OK must write these back
    // exactly as stored, not as the controls display them.
    const Case cases[] = {
        {"sample with every page", {Item(1), Item(2), Item(3)}, {Item(5)}, {}},
        {"sample, all selectors hidden", {}, {}, {}},
        {"defaults", {}, {}, [](TScreenSaverFile& p) { p.Clear(); }},
        {"values the controls cannot show", {Item(1)}, {Item(5)},
         [](TScreenSaverFile& p) {
             p.CaptionLocation = 9;
             p.MediaPlayOrder = 3;
             p.MusicPlayOrder = 200;
             p.MovieDisplaySize = 7;
             p.FlashDisplaySize = 255;
             p.ImageInterval = 0;
             p.MusicInterval = 3600;
         }},
        {"caption font of a system colour, a face not installed, every style bit", {}, {},
         [](TScreenSaverFile& p) {
             p.CaptionFont = {"Fancy Face \xe9", std::int32_t(0x80000008), 177, 13, 0xFF};
         }},
    };
    for (const Case& c : cases) {
        auto form = Open(c.media, c.music, c.change);
        // VtyButton1 is OK. Pressing it must hide the form, save, and close the package.
        QTest::mouseClick(form->VtyButton1, Qt::LeftButton);
        EXPECT_FALSE(form->isVisible()) << c.name;
        EXPECT_EQ(testfiles::ReadFile(path), saved) << c.name;
        EXPECT_FALSE(package->Opened) << c.name << ": the package is closed";
    }
}

TEST_F(OptionSave, OkWritesWhatTheUserChangedAndKeepsEverythingElse)
{
    auto form = Open({Item(1), Item(2), Item(3)}, {Item(5)}, [](TScreenSaverFile& p) {
        p.CaptionLocation = 9;  // not shown, and left alone below: kept
        p.ImageInterval = 90;   // not shown, but the track bar is moved: replaced
    });
    // Starting from the written file lets each edit below change one expected field. Any other
    // field that moves then breaks the == check.
    TPackageFields expected = Reload();

    form->chDisableMouse->click();
    expected.DisableMouse = false;
    // Item(0) is the group's first radio button, so clicking it selects play order 0.
    form->cbMediaPlayOrder->Item(0)->click();
    expected.MediaPlayOrder = 0;
    form->spinImageInterval->setValue(12);
    expected.ImageInterval = 12;
    form->chImageTile->click();
    expected.ImageTile = false;
    form->cbMovieDisplaySize->setCurrentIndex(6);
    expected.MovieDisplaySize = 6;
    form->chMovieMute->click();
    expected.MovieMute = false;
    form->cbFlashDisplaySize->setCurrentIndex(2);
    expected.FlashDisplaySize = 2;
    form->chAutoFlip->click();
    expected.AutoFlip = false;
    form->chMusicRandomOne->click();
    expected.MusicRandomOne = false;
    form->cbMusicPlayOrder->Item(0)->click();
    expected.MusicPlayOrder = 0;
    form->spinMusicInterval->setValue(1);
    expected.MusicInterval = 1;
    form->chMusicMute->click();
    expected.MusicMute = false;

    QTest::mouseClick(form->VtyButton1, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    const TPackageFields written = Reload();
    EXPECT_TRUE(written == expected);
    EXPECT_EQ(written.CaptionLocation, 9);
    EXPECT_EQ(written.ImageInterval, 12);
    // The item counts check that saving the settings leaves the package's media and music lists
    // intact.
    EXPECT_EQ(written.MusicItems.Count(), 1);
    EXPECT_EQ(written.MediaItems.Count(), 3);
}

TEST_F(OptionSave, CancelAndTheCloseBoxWriteNothing)
{
    // The same edits, including a new caption font, are discarded both by Cancel (VtyButton2) and
    // by closing the window.
    for (const bool closeBox : {false, true}) {
        auto form = Open({Item(1)}, {}, {});
        form->chDisableMouse->click();
        form->cbCaptionLocation->setCurrentIndex(1);
        form->spinImageInterval->setValue(2);
        form->SetCaptionFont({"Other", 0x123456, 0, 40, 1});
        if (closeBox)
            form->close();
        else
            QTest::mouseClick(form->VtyButton2, Qt::LeftButton);
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(testfiles::ReadFile(path), saved) << (closeBox ? "close box" : "Cancel");
    }
}

TEST_F(OptionSave, AFileThatCannotBeWrittenIsReportedAndTheDialogStaysOpen)
{
    // Opened read-only, as a file without write permission would be.
    auto form = Open({Item(1)}, {}, {}, false);
    // The file is also made read-only on disk, on top of the package having been opened without
    // write access.
    QFile::setPermissions(path, QFile::ReadOwner);
    form->chDisableMouse->click();
    QTest::mouseClick(form->VtyButton1, Qt::LeftButton);

    // The error box is found by its object name among the form's children. The click returns
    // before the box is visible, so the test waits for it.
    auto* box = form->findChild<QMessageBox*>(QStringLiteral("SaveError"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(testfiles::WaitUntil([&] { return box->isVisible(); }));
    EXPECT_TRUE(box->text().startsWith("The settings could not be saved.")) << box->text().toStdString();
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(form->chDisableMouse->isChecked());  // the choice is still there
    // A failed save keeps the package open and the file untouched.
    EXPECT_TRUE(package->Opened);
    EXPECT_EQ(testfiles::ReadFile(path), saved);
    box->accept();
    // Once accepted, the box is no longer among the form's children, and the settings dialog stays
    // open.
    EXPECT_TRUE(testfiles::WaitUntil([&] { return !form->findChild<QMessageBox*>(); }));
    EXPECT_TRUE(form->isVisible());
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

// Answers the caption font dialog once it is open: `choose` edits it, then OK or Cancel.
void AnswerFontDialog(TFormOption& form, std::function<void(TCaptionFontDialog&)> choose, bool accept)
{
    // sbtnCaptionFontClick does not return until the font dialog is answered. A zero-delay timer,
    // armed before the call, runs this answer while the dialog is open. `choose` is copied into
    // the lambda, and `form` is captured by reference.
    QTimer::singleShot(0, &form, [&form, choose, accept] {
        ASSERT_TRUE(testfiles::WaitUntil([&] { return form.FontDlg->isVisible(); }));
        choose(*form.FontDlg);
        if (accept)
            form.FontDlg->accept();
        else
            form.FontDlg->reject();
    });
}

TEST_F(OptionSave, TheFontChoiceChangesOnlyWhatTheUserChanged)
{
    auto form = Open({}, {}, [](TScreenSaverFile& p) {
        p.CaptionFont = {"DejaVu Sans", std::int32_t(0x80000008), 2, 12, TCaptionFont::Underline};
    });
    // `before` is read from the form, so both the cancelled dialog and an unchanged OK are
    // compared with the font the form already holds.
    const TCaptionFont before = form->CaptionFont();

    // Cancelled: nothing changes.
    AnswerFontDialog(*form, [](TCaptionFontDialog& dialog) { dialog.SetChosenColor(Qt::green); }, false);
    form->sbtnCaptionFontClick();
    EXPECT_EQ(form->CaptionFont(), before);

    // OK without a change: nothing changes either.
    AnswerFontDialog(*form, [](TCaptionFontDialog&) {}, true);
    form->sbtnCaptionFontClick();
    EXPECT_EQ(form->CaptionFont(), before);

    // Bold, 20 points, blue: name, character set and underline stay.
    AnswerFontDialog(*form, [](TCaptionFontDialog& dialog) {
        QFont font = dialog.FontPicker->currentFont();
        font.setStyleName(QStringLiteral("Bold"));  // as picked from the dialog's style list
        font.setPointSize(20);
        dialog.FontPicker->setCurrentFont(font);
        dialog.SetChosenColor(QColor(0, 0, 255));
    }, true);
    form->sbtnCaptionFontClick();
    // OK on the settings dialog saves, and the reloaded font shows that only size, bold and colour
    // changed.
    QTest::mouseClick(form->VtyButton1, Qt::LeftButton);
    const TCaptionFont written = Reload().CaptionFont;
    EXPECT_EQ(written.Name, "DejaVu Sans");
    EXPECT_EQ(written.Charset, 2);
    EXPECT_EQ(written.Size, 20);
    EXPECT_EQ(written.Style, TCaptionFont::Underline | TCaptionFont::Bold);
    EXPECT_EQ(written.Color, 0xFF0000);  // blue as 0x00BBGGRR
}

}  // namespace
