#include "setup/UnitBK.h"

#include "common/ErrorReportingApplication.h"
#include "common/UnitBackground.h"
#include "platform/graphics/JpegDecoder.h"
#include "platform/graphics/WinColor.h"

#include <QCloseEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace {

// The window's design size; the copyright lines keep their distance from its right and
// bottom edges whatever size the window takes.
constexpr int kDesignWidth = 688;
constexpr int kDesignHeight = 453;
constexpr QRect kCopyrightShadowBox(609, 392, 67, 16);
constexpr QRect kCopyrightBox(608, 391, 67, 16);

QLabel* MakeLabel(QWidget* parent, const char* name, int pixelSize, const QColor& colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    return label;
}

}  // namespace

TFormBK::TFormBK(const TInstallData& data, const QString& tempFolder)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_data(data),
      m_tempFolder(tempFolder)
{
    setObjectName(QStringLiteral("FormBK"));
    resize(kDesignWidth, kDesignHeight);
    setWindowTitle(QStringLiteral("Setup - ") + data.Name);
    // Shadows first, so that they lie below their front labels.
    LabelTitle2 = MakeLabel(this, "LabelTitle2", 24, palette().color(QPalette::WindowText));
    LabelTitle1 = MakeLabel(this, "LabelTitle1", 24, ColorToQColor(0x0075FFFF));
    LabelCopyright2 = MakeLabel(this, "LabelCopyright2", 13, Qt::black);
    LabelCopyright1 = MakeLabel(this, "LabelCopyright1", 13, Qt::white);
    // The place a maximised window takes, also where no window manager maximises it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    LabelTitle2->move(8, 8);
    LabelTitle1->move(6, 6);
    for (QLabel* label : {LabelCopyright2, LabelCopyright1})
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    PlaceCopyright();
}

void TFormBK::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormBK::FormShow()
{
    PaintBackground();
    LabelTitle1->setText(m_data.Name);
    LabelTitle2->setText(m_data.Name);
    LabelCopyright1->setText(m_data.Copyright);
    LabelCopyright2->setText(m_data.Copyright);
    for (QLabel* label : {LabelTitle1, LabelTitle2})
        label->adjustSize();
    PlaceCopyright();
    if (m_data.HasBackdropPicture)
        LoadPicture();
    // A picture that does not decode has been reported; the setup goes on without it.
    if (m_wizard)
        m_wizard->show();
}

void TFormBK::PaintBackground()
{
    // The gradient spans the whole screen, not only the window's client area.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize size = screen ? screen->size() : this->size();
    m_background = QImage(size, QImage::Format_RGB32);
    m_background.fill(Qt::black);
    QPainter canvas(&m_background);
    TBackground background(canvas, size.width(), size.height());
    background.SetStartColor(m_data.GradientStartColor);
    background.SetEndColor(m_data.GradientEndColor);
    background.SetDirection(std::uint8_t(m_data.GradientDirection & 0xFF));
    background.Paint();
}

void TFormBK::LoadPicture()
{
    const QString path = m_tempFolder + QLatin1Char('/') + m_data.BackdropPicture;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ErrorReportingApplication::ShowError(QStringLiteral("Cannot open file \"%1\": %2").arg(path, file.errorString()));
        return;
    }
    TPictureResult result = DecodeJpeg(file.readAll(), {}, path);
    if (!result) {
        ErrorReportingApplication::ShowError(result.Error);
        return;
    }
    m_picture = result.Image;
}

void TFormBK::PlaceCopyright()
{
    const int right = width() - kDesignWidth;
    const int bottom = height() - kDesignHeight;
    const std::pair<QLabel*, QRect> boxes[] = {{LabelCopyright2, kCopyrightShadowBox}, {LabelCopyright1, kCopyrightBox}};
    for (const auto& [label, box] : boxes) {
        // Right-aligned: a longer text grows to the left, the right edge stays.
        const int textWidth = std::max(box.width(), label->sizeHint().width());
        label->setGeometry(box.right() + 1 + right - textWidth, box.top() + bottom, textWidth, box.height());
    }
}

void TFormBK::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceCopyright();
}

void TFormBK::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_background.isNull())
        painter.drawImage(0, 0, m_background);
    if (!m_picture.isNull())
        // Halves rounded down, so a picture larger than the window is centred as well.
        painter.drawImage((width() - m_picture.width()) >> 1, (height() - m_picture.height()) >> 1, m_picture);
}

void TFormBK::closeEvent(QCloseEvent* event)
{
    m_picture = QImage();
    event->accept();
    // The backdrop lives exactly as long as the wizard.
    if (m_wizard)
        m_wizard->close();
}
