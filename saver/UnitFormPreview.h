#pragma once
// TForm1: the preview mode's main window. It is never shown: it places a media player
// into the preview area (a window of another program, PreviewParent), plays the
// package's preview media there, and watches the area every 100 ms; once the area is no
// longer viewable (hidden or destroyed) the form closes and the program ends.

#include "platform/system/ForeignWindow.h"

#include <QTimer>
#include <QWidget>

#include <memory>

class TVtMediaPlayer;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    // Builds the form and runs FormCreate; Timer1 runs from here on.
    TForm1();
    ~TForm1() override;

    // Name of the stored preview picture while it is read, inside the temp folder.
    static QString StaticPictureName() { return QStringLiteral("~static.jpg"); }

    QTimer* Timer1 = nullptr;  // 100 ms, ends the program when the preview area is gone

    // The player inside the preview area; none when nothing is drawn there.
    TVtMediaPlayer* Player() const { return m_player.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static ForeignWindowId Area();
    void FormCreate();
    void Timer1Timer();
    void FormClose();
    void PlayStoredPreview();

    ForeignWindowQueries m_windows;  // the X server's view of the preview area
    std::unique_ptr<TVtMediaPlayer> m_player;
};
