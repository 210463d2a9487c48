#pragma once
// The setup's backdrop: a maximised window behind the wizard with the package's colour
// gradient, the product name as a title with a shadow in the top left corner, the
// copyright line with a shadow in the bottom right corner and, optionally, the package's
// picture centred in its own size. It shows the wizard when it is shown itself.

#include "setup/InstallData.h"

#include <QImage>
#include <QWidget>

class QLabel;

class TFormBK : public QWidget {
    Q_OBJECT
public:
    // `tempFolder` holds the extracted backdrop picture. The wizard is given later
    // (SetWizard) because it is created after the backdrop.
    TFormBK(const TInstallData& data, const QString& tempFolder);

    // The window shown at the end of FormShow.
    void SetWizard(QWidget* wizard) { m_wizard = wizard; }

    // The decoded backdrop picture; null when there is none.
    const QImage& Picture() const { return m_picture; }

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void PaintBackground();
    void LoadPicture();
    void PlaceCopyright();

    const TInstallData& m_data;
    QString m_tempFolder;
    QWidget* m_wizard = nullptr;
    bool m_shown = false;
    QImage m_background;  // the gradient, painted once over the whole screen's size
    QImage m_picture;
    QLabel* LabelTitle2 = nullptr;
    QLabel* LabelTitle1 = nullptr;
    QLabel* LabelCopyright2 = nullptr;
    QLabel* LabelCopyright1 = nullptr;
};
