#pragma once
// The settings dialog: the display options of the open package on five notebook pages,
// reached through the LED page selectors of the Option tab, and the package's author
// information on the About tab. OK writes every option back through the package's setters
// and rewrites the settings file; Cancel and the close box write nothing.

#include "saver/package/CaptionFont.h"

#include <QString>
#include <QWidget>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSlider;
class QStackedWidget;
class QTabWidget;
class QGroupBox;
class TCaptionFontDialog;
class TClickLabel;
class TRadioGroup;
class TScreenSaverFile;
class TVtRadioButton;

class TFormOption : public QWidget {
    Q_OBJECT
public:
    // Builds the dialog for `package` and fills it (FormCreate). The logo is read from the
    // media archive `mediaFileName` through a file in `tempDir`.
    TFormOption(TScreenSaverFile& package, const QString& mediaFileName, const QString& tempDir,
                QWidget* parent = nullptr);
    ~TFormOption() override;

    static constexpr int ClientWidth = 529;
    static constexpr int ClientHeight = 321;

    // Handlers
    void FormCreate();
    void VtRadioButton1Click();
    void Button1Click();
    void Button2Click();
    void sbtnCaptionFontClick();
    void spinImageIntervalChange();
    void spinMusicIntervalChange();
    void chMusicRandomOneClick();
    void LabelWebSiteClick();
    void Image1Click();
    void LabelEMailClick();

    // The caption font that OK saves.
    const TCaptionFont& CaptionFont() const { return m_captionFont; }
    void SetCaptionFont(const TCaptionFont& font) { m_captionFont = font; }

    // Top level
    TClickLabel* Image1 = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* OptionSheet = nullptr;
    QWidget* AboutSheet = nullptr;
    QPushButton* VtyButton1 = nullptr;  // OK
    QPushButton* VtyButton2 = nullptr;  // Cancel
    TCaptionFontDialog* FontDlg = nullptr;

    // Option tab
    QFrame* Bevel2 = nullptr;
    QStackedWidget* Notebook1 = nullptr;
    TVtRadioButton* VtRadioButton1 = nullptr;
    TVtRadioButton* VtRadioButton2 = nullptr;
    TVtRadioButton* VtRadioButton3 = nullptr;
    TVtRadioButton* VtRadioButton4 = nullptr;
    TVtRadioButton* VtRadioButton5 = nullptr;

    // General
    QCheckBox* chDisableMouse = nullptr;
    QCheckBox* chDisableKeyPress = nullptr;
    TRadioGroup* cbMediaPlayOrder = nullptr;
    QLabel* Label8 = nullptr;
    QComboBox* cbCaptionLocation = nullptr;
    QPushButton* VtyButton4 = nullptr;
    // Image
    QLabel* Label13 = nullptr;
    QSlider* spinImageInterval = nullptr;
    QCheckBox* chImageEnlargeFit = nullptr;
    QCheckBox* chImageTile = nullptr;
    QCheckBox* chImageRandomPosition = nullptr;
    // Video
    QLabel* Label17 = nullptr;
    QComboBox* cbMovieDisplaySize = nullptr;
    QCheckBox* chMovieRandomPosition = nullptr;
    QCheckBox* chMovieMute = nullptr;
    // Flash
    QLabel* Label20 = nullptr;
    QComboBox* cbFlashDisplaySize = nullptr;
    QCheckBox* chFlashRandomPosition = nullptr;
    QCheckBox* chFlashAllowMouse = nullptr;
    QCheckBox* chAutoFlip = nullptr;
    // Music
    QCheckBox* chMusicRandomOne = nullptr;
    TRadioGroup* cbMusicPlayOrder = nullptr;
    QLabel* Label27 = nullptr;
    QSlider* spinMusicInterval = nullptr;
    QCheckBox* chMusicMute = nullptr;

    // About tab
    QGroupBox* TeThemeGroupBox1 = nullptr;
    QLabel* LabelAuthorName = nullptr;
    QLabel* LabelCopyright = nullptr;
    TClickLabel* LabelWebSite = nullptr;
    TClickLabel* LabelEMail = nullptr;
    QPlainTextEdit* MemoNote = nullptr;

private:
    void CreateControls();
    void CreateOptionSheet();
    void CreateNotebookPages();
    void CreateAboutSheet();
    void ApplyTheme();
    void LoadSettings();
    void LoadLogo();
    void PlacePageSelectors();
    void ApplySettings();
    void ShowSaveError();

    TScreenSaverFile& m_package;
    QString m_mediaFileName;
    QString m_tempDir;
    TCaptionFont m_captionFont;
    bool m_loading = false;
    // Stored intervals the track bars cannot show (outside 1-60), kept until the user
    // moves that track bar.
    std::optional<std::int32_t> m_keptImageInterval;
    std::optional<std::int32_t> m_keptMusicInterval;
};
