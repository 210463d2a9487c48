#pragma once
// The setup wizard: welcome, licence agreement, information before installing, ready to
// install (where the install step runs), information after installing and the end page.
// Which optional pages appear follows from the package header. Controls carry the names
// of the form (Button1, Notebook2, MemoLicense, ...) as their object names.

#include "setup/InstallData.h"

#include <QWidget>

class QCheckBox;
class QFrame;
class QIODevice;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

// Page numbers of PageIndex.
enum TWizardPage : int {
    PageWelcome = 0,
    PageLicense = 1,
    PageInfoBefore = 2,
    PageReady = 3,
    PageInfoAfter = 4,
    PageEnd = 5,
};

// Where the wizard finds what start-up prepared for it.
struct TWizardPlace {
    QString TempFolder;    // the extracted texts, without a trailing "/"
    QString SystemFolder;  // the install destination, without a trailing "/"
};

class TFormMain : public QWidget {
    Q_OBJECT
public:
    // `package` stands at the first install entry and stays open while the wizard lives.
    // `backdrop`, when given, is closed together with the wizard.
    TFormMain(const TInstallData& data, QIODevice& package, const TWizardPlace& place, QWidget* backdrop = nullptr);

    int PageIndex() const { return m_pageIndex; }
    // The name of the theme the wizard is drawn in.
    QString ThemeName() const { return m_themeName; }

    // Shows the page given by PageIndex: titles, notebook pages, buttons, ready summary.
    void ShowPage();
    // Each state is two bits for Button1, Button2, Button3: bit 0 visible, bit 1 enabled.
    void SetButtonState(int back, int next, int cancel);

    void Button1Click();
    void Button2Click();
    void Button3Click();

signals:
    // The wizard closed, whichever way.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void BuildWelcomePage(QWidget* page);
    void BuildProcessPage(QWidget* page);
    void BuildButtonStrip();
    void LoadText(QPlainTextEdit* memo, const QString& fileName);
    void FillSummary();
    void Advance();
    bool RunInstall();
    bool RunFinish();

    const TInstallData& m_data;
    QIODevice& m_package;
    TWizardPlace m_place;
    QWidget* m_backdrop;
    QString m_themeName;

    int m_pageIndex = PageWelcome;
    bool m_hasLicense = false;
    bool m_hasInfoBefore = false;
    bool m_hasInfoAfter = false;
    bool m_installing = false;  // the install step runs

    QStackedWidget* Notebook1 = nullptr;
    QStackedWidget* Notebook2 = nullptr;
    QStackedWidget* Notebook3 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* LabelTitle = nullptr;
    QLabel* LabelDesc = nullptr;
    QLabel* LabelFileName = nullptr;
    QCheckBox* cbSetDefault = nullptr;
    QPlainTextEdit* MemoLicense = nullptr;
    QPlainTextEdit* MemoBefore = nullptr;
    QPlainTextEdit* MemoInstall = nullptr;
    QPlainTextEdit* MemoAfter = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
};
