// The controls of the settings dialog with their design names, captions, items and
// positions (in pixels, relative to the control's parent).
#include "platform/graphics/WinColor.h"
#include "saver/settings/CaptionFontDialog.h"
#include "saver/settings/ClickLabel.h"
#include "saver/settings/RadioGroup.h"
#include "saver/settings/UnitOption.h"
#include "saver/settings/UnitVtButton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>

namespace {

// The dialog's design font, with faces of the same widths where it is missing.
QFont DesignFont(int pixelSize, bool bold = false)
{
    // Families are tried in the order listed, and the style hint picks a sans-serif face when none
    // is installed. The pixel size keeps the text in step with the pixel positions below.
    QFont font;
    font.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"),
                      QStringLiteral("Nimbus Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

// Every check box and combo box gets these heights; only left, top and width vary per control.
constexpr int kCheckBoxHeight = 20;
constexpr int kComboBoxHeight = 21;
// Converted from the packed colour value by ColorToQColor; it is the normal colour of all five
// page selectors.
const QColor kDesktopBackground = ColorToQColor(std::int32_t(0x80000001));

QCheckBox* CheckBox(QWidget* page, const char* name, const QString& caption, int left, int top, int width)
{
    auto* box = new QCheckBox(caption, page);
    // Each control carries its design name as its Qt object name.
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(left, top, width, kCheckBoxHeight);
    return box;
}

QComboBox* ComboBox(QWidget* page, const char* name, const QStringList& items, int left, int top, int width)
{
    auto* box = new QComboBox(page);
    box->setObjectName(QString::fromLatin1(name));
    box->addItems(items);
    // Eight rows exceed the seven items of each combo built here, so each list opens without
    // scrolling.
    box->setMaxVisibleItems(8);
    box->setGeometry(left, top, width, kComboBoxHeight);
    return box;
}

QLabel* Label(QWidget* parent, const char* name, const QString& caption, int left, int top)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->move(left, top);
    // Sized to its caption at creation.
    label->adjustSize();
    return label;
}

TRadioGroup* RadioGroup(QWidget* page, const char* name, const QString& caption, int left, int top)
{
    // Item 0 is Repeat and item 1 is Random, the same for both play-order groups.
    auto* group = new TRadioGroup(caption, {QStringLiteral("Repeat"), QStringLiteral("Random")}, 2, page);
    group->setObjectName(QString::fromLatin1(name));
    group->setGeometry(left, top, 249, 49);
    return group;
}

QSlider* TrackBar(QWidget* page, const char* name, int left, int top)
{
    auto* bar = new QSlider(Qt::Horizontal, page);
    bar->setObjectName(QString::fromLatin1(name));
    // Intervals run from 1 to 60 seconds, matching the captions above both sliders.
    bar->setRange(1, 60);
    bar->setTickPosition(QSlider::NoTicks);
    bar->setGeometry(left, top, 257, 33);
    return bar;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& caption, QRect geometry)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    return button;
}

QWidget* NotebookPage(QStackedWidget* notebook, const char* name)
{
    auto* page = new QWidget(notebook);
    page->setObjectName(QString::fromLatin1(name));
    // The page index is the order of addWidget: General 0, Image 1, Video 2, Flash 3, Music 4.
    notebook->addWidget(page);
    return page;
}

const QStringList& DisplaySizes()
{
    // One static list is shared by the video and Flash display-size boxes, so their indexes mean
    // the same sizes, from 0 Original to 6 Full Screen.
    static const QStringList sizes = {
        QStringLiteral("Original"),   QStringLiteral("Double Original"), QStringLiteral("Half Original"),
        QStringLiteral("1/4 Screen"), QStringLiteral("1/2 Screen"),      QStringLiteral("3/4 Screen"),
        QStringLiteral("Full Screen")};
    return sizes;
}

}  // namespace

void TFormOption::CreateControls()
{
    // setFont comes first, so each child made below starts from the design font, and so does the
    // link font copied in CreateAboutSheet.
    setObjectName(QStringLiteral("FormOption"));
    setWindowTitle(QStringLiteral("FormOption"));
    setFont(DesignFont(11));
    // Fixed at ClientWidth by ClientHeight; the pixel positions below assume that size.
    setFixedSize(ClientWidth, ClientHeight);

    Image1 = new TClickLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 440, 64);
    // The logo picture is stretched over its 440 by 64 area.
    Image1->setScaledContents(true);
    Image1->setCursor(Qt::PointingHandCursor);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(0, 64, 440, 257);
    // Parentless until addTab, which makes the tab widget their parent.
    OptionSheet = new QWidget;
    OptionSheet->setObjectName(QStringLiteral("OptionSheet"));
    AboutSheet = new QWidget;
    AboutSheet->setObjectName(QStringLiteral("AboutSheet"));
    PageControl1->addTab(OptionSheet, QStringLiteral("Option"));
    PageControl1->addTab(AboutSheet, QStringLiteral("About"));

    VtyButton1 = Button(this, "VtyButton1", QStringLiteral("OK"), QRect(448, 8, 75, 25));
    VtyButton2 = Button(this, "VtyButton2", QStringLiteral("Cancel"), QRect(448, 40, 75, 25));
    // The OK button is the default, so Enter accepts.
    VtyButton1->setDefault(true);

    FontDlg = new TCaptionFontDialog(this);
    FontDlg->setObjectName(QStringLiteral("FontDlg"));

    // Order matters: CreateOptionSheet makes Notebook1, which CreateNotebookPages fills.
    CreateOptionSheet();
    CreateNotebookPages();
    CreateAboutSheet();
}

void TFormOption::CreateOptionSheet()
{
    // Only the right edge of the bevel is drawn: a line between the selectors and the pages.
    Bevel2 = new QFrame(OptionSheet);
    Bevel2->setObjectName(QStringLiteral("Bevel2"));
    Bevel2->setFrameShape(QFrame::VLine);
    Bevel2->setFrameShadow(QFrame::Sunken);
    // Example: left 1 + 123 - 2 = 122 and height 244 - 16 = 228, so the 2-pixel line stands just
    // left of Notebook1 at 132 and is as tall as it.
    Bevel2->setGeometry(1 + 123 - 2, 0, 2, 244 - 16);

    Notebook1 = new QStackedWidget(OptionSheet);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    Notebook1->setGeometry(132, 0, 302, 228);

    struct Selector {
        TVtRadioButton** button;
        const char* name;
        const char* caption;
        int top;
    };
    const Selector selectors[] = {{&VtRadioButton1, "VtRadioButton1", "General", 24},
                                  {&VtRadioButton2, "VtRadioButton2", "Image", 64},
                                  {&VtRadioButton3, "VtRadioButton3", "Video", 104},
                                  {&VtRadioButton4, "VtRadioButton4", "Flash", 139},
                                  {&VtRadioButton5, "VtRadioButton5", "Music", 171}};
    // Tags run from 0 to 4 in list order, the same as the page indexes the notebook pages get
    // later.
    int tag = 0;
    for (const Selector& selector : selectors) {
        auto* button = new TVtRadioButton(OptionSheet);
        button->setObjectName(QString::fromLatin1(selector.name));
        button->Tag = tag++;
        button->SetCaption(QString::fromLatin1(selector.caption));
        // All five selectors share group index 1.
        button->SetGroupIndex(1);
        button->SetLedSize(11);
        button->SetActiveColor(QColor(255, 0, 0));
        button->SetNormalColor(kDesktopBackground);
        button->SetFont(DesignFont(13, true));
        button->setGeometry(8, selector.top, 120, 33);
        // All five report to the same slot, VtRadioButton1Click.
        connect(button, &TVtButton::OnClick, this, &TFormOption::VtRadioButton1Click);
        *selector.button = button;
    }
    // SetFocuse is set on the first selector, General, only.
    VtRadioButton1->SetFocuse(true);
}

void TFormOption::CreateNotebookPages()
{
    QWidget* general = NotebookPage(Notebook1, "General");
    chDisableMouse = CheckBox(general, "chDisableMouse", QStringLiteral("Disable mouse move/click to restore screen"),
                              24, 24, 241);
    chDisableKeyPress =
        CheckBox(general, "chDisableKeyPress", QStringLiteral("Disable key press to restore screen"), 24, 48, 241);
    cbMediaPlayOrder = RadioGroup(general, "cbMediaPlayOrder", QStringLiteral("Media play order:"), 24, 80);
    Label8 = Label(general, "Label8", QStringLiteral("Caption location:"), 24, 148);
    cbCaptionLocation = ComboBox(general, "cbCaptionLocation",
                                 {QStringLiteral("None"), QStringLiteral("Top Left"), QStringLiteral("Top Middle"),
                                  QStringLiteral("Top Right"), QStringLiteral("Bottom Left"),
                                  QStringLiteral("Bottom Middle"), QStringLiteral("Bottom Right")},
                                 136, 144, 137);
    VtyButton4 = Button(general, "VtyButton4", QStringLiteral("Choose Caption Font..."), QRect(24, 176, 249, 25));

    QWidget* image = NotebookPage(Notebook1, "Image");
    Label13 = Label(image, "Label13", QStringLiteral("Display interval time (sec):"), 24, 24);
    spinImageInterval = TrackBar(image, "spinImageInterval", 24, 40);
    chImageEnlargeFit =
        CheckBox(image, "chImageEnlargeFit", QStringLiteral("Enlarge fit to current screen size"), 24, 88, 241);
    chImageTile = CheckBox(image, "chImageTile", QStringLiteral("Tile to current screen area"), 24, 120, 241);
    chImageRandomPosition =
        CheckBox(image, "chImageRandomPosition", QStringLiteral("Display random position on screen"), 24, 152, 241);

    QWidget* video = NotebookPage(Notebook1, "Video");
    Label17 = Label(video, "Label17", QStringLiteral("Display size:"), 24, 24);
    cbMovieDisplaySize = ComboBox(video, "cbMovieDisplaySize", DisplaySizes(), 96, 24, 121);
    chMovieRandomPosition =
        CheckBox(video, "chMovieRandomPosition", QStringLiteral("Display random position on screen"), 24, 80, 209);
    chMovieMute = CheckBox(video, "chMovieMute", QStringLiteral("Mute sound"), 24, 112, 209);

    QWidget* flash = NotebookPage(Notebook1, "Flash");
    Label20 = Label(flash, "Label20", QStringLiteral("Display size:"), 24, 24);
    cbFlashDisplaySize = ComboBox(flash, "cbFlashDisplaySize", DisplaySizes(), 96, 24, 121);
    chFlashRandomPosition =
        CheckBox(flash, "chFlashRandomPosition", QStringLiteral("Display random position on screen"), 24, 64, 209);
    chFlashAllowMouse = CheckBox(flash, "chFlashAllowMouse", QStringLiteral("Allow mouse click"), 24, 104, 209);
    chAutoFlip = CheckBox(flash, "chAutoFlip", QStringLiteral("auto filp to next flash animation"), 24, 144, 209);

    QWidget* music = NotebookPage(Notebook1, "Music");
    chMusicRandomOne = CheckBox(music, "chMusicRandomOne", QStringLiteral("Select one music randomly"), 24, 24, 153);
    cbMusicPlayOrder = RadioGroup(music, "cbMusicPlayOrder", QStringLiteral("Music play order:"), 24, 48);
    Label27 = Label(music, "Label27", QStringLiteral("Play interval time (sec):"), 24, 112);
    spinMusicInterval = TrackBar(music, "spinMusicInterval", 16, 128);
    chMusicMute = CheckBox(music, "chMusicMute", QStringLiteral("Mute sound"), 24, 176, 89);
}

void TFormOption::CreateAboutSheet()
{
    TeThemeGroupBox1 = new QGroupBox(QStringLiteral("Information"), AboutSheet);
    TeThemeGroupBox1->setObjectName(QStringLiteral("TeThemeGroupBox1"));
    TeThemeGroupBox1->setGeometry(24, 8, 393, 105);
    // Both labels are created with empty text.
    LabelAuthorName = Label(TeThemeGroupBox1, "LabelAuthorName", QString(), 24, 24);
    LabelCopyright = Label(TeThemeGroupBox1, "LabelCopyright", QString(), 24, 40);

    // The link font is the form's design font with an underline, since setFont ran in
    // CreateControls before this.
    QFont link = font();
    link.setUnderline(true);
    // One loop gives both links the same font, blue text and hand cursor; their names and places
    // are set separately below.
    for (TClickLabel** label : {&LabelWebSite, &LabelEMail}) {
        *label = new TClickLabel(TeThemeGroupBox1);
        (*label)->setFont(link);
        (*label)->setStyleSheet(QStringLiteral("color: blue;"));
        (*label)->setCursor(Qt::PointingHandCursor);
    }
    LabelWebSite->setObjectName(QStringLiteral("LabelWebSite"));
    LabelWebSite->move(24, 64);
    LabelEMail->setObjectName(QStringLiteral("LabelEMail"));
    LabelEMail->move(24, 80);

    MemoNote = new QPlainTextEdit(AboutSheet);
    MemoNote->setObjectName(QStringLiteral("MemoNote"));
    MemoNote->setReadOnly(true);
    // Without wrapping, long lines scroll sideways; both scroll bars stay visible at all times.
    MemoNote->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoNote->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoNote->setGeometry(16, 120, 409, 97);
}
