// The show window offscreen: the scheduler's order and kind changes, captions, transitions,
// the background, input through the application-wide filter, and closing at any moment.

#include "saver/show/UnitMain.h"

#include "LocalHttpServer.h"
#include "ShowFixture.h"
#include "TestFiles.h"
#include "TestWait.h"

#include "platform/picshow/TPicShow.h"
#include "saver/show/MediaPresentation.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QSignalSpy>
#include <QCursor>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <functional>
#include <set>

namespace {

// What PicShow was given each time a picture started.
struct TStartedPicture {
    bool Prepared;
    QRgb Centre;
    QString Caption;
    qint64 AtMs;
};

class ShowForm : public ShowFixture {
protected:
    std::unique_ptr<TFormMain> Start()
    {
        auto form = std::make_unique<TFormMain>();
        QObject::connect(form.get(), &TFormMain::PictureStarted, form.get(), [this, f = form.get()](bool prepared) {
            const QImage& picture = f->PicShow->Picture();
            Started.push_back({prepared, picture.isNull() ? 0 : picture.pixel(picture.width() / 2, picture.height() / 2),
                               f->LabelCaption->text(), Clock.elapsed()});
        });
        Clock.start();
        form->show();
        return form;
    }

    bool WaitForPictures(std::size_t count, int timeoutMs = 15000)
    {
        return testfiles::WaitUntil([&] { return Started.size() >= count; }, timeoutMs);
    }

    std::vector<TStartedPicture> Started;
    QElapsedTimer Clock;
};

// Counts hide events of a widget.
class HideCounter : public QObject {
public:
    int Hides = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide)
            ++Hides;
        return false;
    }
};

}  // namespace

// Three solid pictures without transitions come in list order, round and round, each with its
// caption, and each stays for the display time.
TEST_F(ShowForm, RepeatShowsItemsInOrderForTheirDisplayTime)
{
    AddPicture(qRgb(255, 0, 0), "red");
    AddPicture(qRgb(0, 255, 0), "green");
    AddPicture(qRgb(0, 0, 255), "blue");
    auto form = Start();
    ASSERT_TRUE(WaitForPictures(4));
    const QRgb expected[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 0, 0)};
    const char* captions[] = {"red", "green", "blue", "red"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Started[i].Prepared);
        EXPECT_EQ(Started[i].Centre, expected[i]) << "picture " << i;
        EXPECT_EQ(Started[i].Caption, captions[i]) << "picture " << i;
        if (i > 0) {
            EXPECT_GE(Started[i].AtMs - Started[i - 1].AtMs, 950) << "picture " << i << " came before its time";
        }
    }
    EXPECT_TRUE(form->PicShow->isVisible());
}

// With one item and Repeat the same picture comes again, and PicShow is never hidden in between.
TEST_F(ShowForm, SingleItemRepeatsWithoutHiding)
{
    AddPicture(qRgb(200, 100, 0));
    auto form = Start();
    HideCounter hides;
    form->PicShow->installEventFilter(&hides);
    ASSERT_TRUE(WaitForPictures(3));
    EXPECT_EQ(hides.Hides, 0);
    EXPECT_EQ(form->CurrentIndex, 0);
}

// Items of another kind leave the picture display and enter their own; an item that cannot be
// played (no movie control, an unknown kind) moves on after a rest instead of stalling.
TEST_F(ShowForm, KindChangesAndUnplayableItemsMoveOn)
{
    AddPicture(qRgb(255, 0, 0));
    AddItem(ItemKindMovie, OffsetExternalFile, (Folder + "/none.mpg").toLocal8Bit());
    AddItem(9, OffsetExternalFile, "whatever");
    AddPicture(qRgb(0, 0, 255));
    auto form = Start();
    HideCounter hides;
    form->PicShow->installEventFilter(&hides);
    ASSERT_TRUE(WaitForPictures(1));
    EXPECT_TRUE(form->PicShow->isVisible());
    ASSERT_TRUE(testfiles::WaitUntil([&] { return form->CurrentIndex == 1; }, 5000));
    EXPECT_FALSE(form->PicShow->isVisible()) << "leaving pictures hides PicShow";
    EXPECT_EQ(form->PreviousKind, ItemKindMovie);
    ASSERT_TRUE(WaitForPictures(2, 10000));
    EXPECT_EQ(Started[1].Centre, qRgb(0, 0, 255));
    EXPECT_TRUE(form->PicShow->isVisible());
    EXPECT_EQ(hides.Hides, 1);
}

// A play order other than Repeat and Random leaves no current item: the show rests on its
// background without stepping again.
TEST_F(ShowForm, UnknownPlayOrderRestsOnTheBackground)
{
    AddPicture(qRgb(255, 0, 0));
    Package->MediaPlayOrder = 3;
    auto form = Start();
    QSignalSpy steps(form->TimerPlayer, &QTimer::timeout);
    ASSERT_TRUE(steps.wait(2000));
    EXPECT_FALSE(form->TimerPlayer->isActive());
    EXPECT_EQ(form->CurrentIndex, -1);
    EXPECT_FALSE(steps.wait(300));
    EXPECT_TRUE(Started.empty());
}

// The first picture failing: nothing to show again, so the show rests for a display time and
// then goes on. A later failure shows the previous picture again and moves on 100 ms after.
TEST_F(ShowForm, PicturesThatFailToLoad)
{
    testfiles::WriteFile(Folder + "/broken.jpg", "not a JPEG");
    AddItem(ItemKindPicture, OffsetExternalFile, (Folder + "/broken.jpg").toLocal8Bit());
    AddPicture(qRgb(0, 255, 0));
    AddItem(ItemKindPicture, OffsetExternalFile, (Folder + "/broken.jpg").toLocal8Bit());
    AddPicture(qRgb(0, 0, 255));
    auto form = Start();
    ASSERT_TRUE(WaitForPictures(4, 20000));
    EXPECT_FALSE(Started[0].Prepared);
    EXPECT_TRUE(Started[1].Prepared);
    EXPECT_GE(Started[1].AtMs - Started[0].AtMs, 950) << "the show rested for a display time";
    EXPECT_FALSE(Started[2].Prepared);
    EXPECT_EQ(Started[2].Centre, qRgb(0, 255, 0)) << "the previous picture comes again";
    EXPECT_TRUE(Started[3].Prepared);
    EXPECT_EQ(Started[3].Centre, qRgb(0, 0, 255));
    EXPECT_LT(Started[3].AtMs - Started[2].AtMs, 900) << "the next item follows 100 ms after the failed one";
}

// In-order transitions take each entry's low byte, wrap at the count and go on across the
// whole show; random order draws from the entries; no entries means no effect.
TEST_F(ShowForm, ChooseTransition)
{
    const struct {
        const char* name;
        std::uint8_t order;
        std::vector<std::int32_t> entries;
        std::vector<int> styles;  // empty: any of the entries' styles
    } cases[] = {
        {"in order", 0, {0x105, 0x20A, 3}, {5, 10, 3, 5, 10, 3, 5}},
        {"random", 1, {7, 8, 0x109}, {}},
        {"no entries", 0, {}, {0, 0, 0}},
        {"another order", 2, {7, 8}, {0, 0}},
    };
    for (const auto& c : cases) {
        Package->TransitionOrder = c.order;
        Package->TransitionCount = int(c.entries.size());
        std::copy(c.entries.begin(), c.entries.end(), Package->Transitions.begin());
        TFormMain form;
        if (c.styles.empty()) {
            std::set<int> seen;
            for (int i = 0; i < 200; ++i) {
                form.ChooseTransition();
                seen.insert(form.PicShow->Style());
            }
            EXPECT_EQ(seen, (std::set<int>{7, 8, 9})) << c.name;
            continue;
        }
        for (std::size_t i = 0; i < c.styles.size(); ++i) {
            form.ChooseTransition();
            EXPECT_EQ(form.PicShow->Style(), c.styles[i]) << c.name << ", picture " << i;
        }
    }
}

// Each caption location docks a one-line label to the top or bottom edge with its alignment;
// 0 hides it for the whole show.
TEST_F(ShowForm, CaptionPlacement)
{
    AddPicture(qRgb(9, 9, 9), "Caption text");
    const struct {
        std::uint8_t location;
        bool visible, top;
        Qt::Alignment horizontal;
    } cases[] = {
        {0, false, true, {}},
        {1, true, true, Qt::AlignLeft},
        {2, true, true, Qt::AlignHCenter},
        {3, true, true, Qt::AlignRight},
        {4, true, false, Qt::AlignLeft},
        {5, true, false, Qt::AlignHCenter},
        {6, true, false, Qt::AlignRight},
    };
    for (const auto& c : cases) {
        Package->CaptionLocation = c.location;
        Started.clear();
        auto form = Start();
        ASSERT_TRUE(WaitForPictures(1)) << int(c.location);
        QLabel* label = form->LabelCaption;
        EXPECT_EQ(label->isVisible(), c.visible) << int(c.location);
        EXPECT_EQ(label->text(), "Caption text");
        if (!c.visible)
            continue;
        const int lineHeight = label->fontMetrics().height();
        EXPECT_EQ(label->width(), form->width()) << int(c.location);
        EXPECT_EQ(label->height(), lineHeight) << int(c.location);
        EXPECT_EQ(label->y(), c.top ? 0 : form->height() - lineHeight) << int(c.location);
        EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, c.horizontal) << int(c.location);
        // The caption is drawn above the picture.
        const QWidgetList children = [&] {
            QWidgetList list;
            for (QObject* child : form->children())
                if (auto* w = qobject_cast<QWidget*>(child))
                    list << w;
            return list;
        }();
        EXPECT_GT(children.indexOf(label), children.indexOf(form->PicShow)) << int(c.location);
    }
}

// The background is painted from the package's settings into the screen-sized bitmap, and every
// frame starts from it.
TEST_F(ShowForm, BackgroundIsPaintedAndUnderEveryFrame)
{
    Package->BackgroundMode = 0;
    Package->BackgroundColor = 0x102030;  // red 0x30, green 0x20, blue 0x10
    AddPicture(qRgb(255, 255, 255), {}, {10, 10});
    auto form = Start();
    ASSERT_TRUE(WaitForPictures(1));
    EXPECT_EQ(form->BackgroundBitmap.size(), form->ScreenSize());
    EXPECT_EQ(form->BackgroundBitmap.pixel(0, 0), qRgb(0x30, 0x20, 0x10));
    EXPECT_EQ(form->PicShow->Picture().pixel(0, 0), qRgb(0x30, 0x20, 0x10));
    EXPECT_EQ(form->grab().toImage().pixel(1, 1), qRgb(0x30, 0x20, 0x10));
}

// A background picture stored in the archive is copied into the temp folder under its bare
// name, painted, and deleted; a name with separators is never written.
TEST_F(ShowForm, StoredBackgroundPicture)
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(0, 90, 180));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    testfiles::WriteFile(MediaFileName, QByteArray(100, '.') + png);
    const struct {
        QByteArray name;
        QRgb expected;
    } cases[] = {{"back.png", qRgb(0, 90, 180)}, {"../back.png", qRgb(0, 0, 0)}};
    for (const auto& c : cases) {
        Package->BackgroundMode = 2;
        Package->BackgroundPicture = c.name;
        Package->BackgroundPictureOffset = 100;
        Package->BackgroundPictureSize = std::int32_t(png.size());
        Package->BackgroundPictureLayout = 0;
        TFormMain form;
        form.show();
        EXPECT_EQ(form.BackgroundBitmap.pixel(20, 20), c.expected) << c.name.constData();
        EXPECT_TRUE(QDir(TempDir).entryList(QDir::Files).isEmpty()) << "the copy is deleted";
        EXPECT_FALSE(QFile::exists(Folder + "/back.png")) << "nothing is written outside the temp folder";
    }
}

// Input reaches the show through the application-wide filter, whichever widget receives it.
TEST_F(ShowForm, InputEndsTheShow)
{
    const struct {
        const char* name;
        bool disableKeys, disableMouse;
        std::function<void(TFormMain&)> input;
        bool ends;
    } cases[] = {
        {"a key", false, false, [](TFormMain& f) { QTest::keyClick(f.PicShow, Qt::Key_A); }, true},
        {"a key with keys disabled", true, false, [](TFormMain& f) { QTest::keyClick(f.PicShow, Qt::Key_A); }, false},
        {"Escape with keys disabled", true, false, [](TFormMain& f) { QTest::keyClick(&f, Qt::Key_Escape); }, true},
        {"a click on the caption", false, false, [](TFormMain& f) { QTest::mouseClick(f.LabelCaption, Qt::LeftButton); }, true},
        {"a click with the mouse disabled", false, true, [](TFormMain& f) { QTest::mouseClick(f.PicShow, Qt::RightButton); }, false},
    };
    for (const auto& c : cases) {
        Package->DisableKeyPress = c.disableKeys;
        Package->DisableMouse = c.disableMouse;
        Package->MediaItems.Clear();
        AddPicture(qRgb(1, 2, 3));
        auto form = Start();
        ASSERT_TRUE(testfiles::WaitUntil([&] { return form->isVisible(); })) << c.name;
        c.input(*form);
        QApplication::processEvents();
        EXPECT_EQ(!form->isVisible(), c.ends) << c.name;
    }
}

// Movement: the first only records the pointer, 5 pixels keeps the show, 6 ends it.
TEST_F(ShowForm, PointerMovementBoundary)
{
    AddPicture(qRgb(1, 2, 3));
    for (const int distance : {5, 6}) {
        auto form = Start();
        QScreen* screen = QGuiApplication::primaryScreen();
        const QPoint start = screen->geometry().center();
        const auto moveTo = [&](QPoint p) {
            QCursor::setPos(screen, p);
            QMouseEvent move(QEvent::MouseMove, QPointF(form->PicShow->mapFromGlobal(p)), QPointF(p), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(form->PicShow, &move);
        };
        moveTo(start);
        EXPECT_TRUE(form->isVisible());
        moveTo(start + QPoint(0, distance));
        EXPECT_EQ(form->isVisible(), distance <= 5) << distance;
    }
}

// The pointer is pushed to the bottom-right corner at creation and put back at close.
TEST_F(ShowForm, PointerPushedAwayAndRestored)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QPoint before(37, 41);
    QCursor::setPos(screen, before);
    {
        TFormMain form;
        EXPECT_EQ(form.SavedCursorPos, before);
        EXPECT_EQ(QCursor::pos(screen), screen->geometry().bottomRight());
        EXPECT_EQ(form.cursor().shape(), Qt::BlankCursor);
        form.show();
        form.close();
        EXPECT_EQ(QCursor::pos(screen), before);
    }
    EXPECT_EQ(QCursor::pos(screen), before);
}

// A key ends the show at once while a transition runs and while a
// large picture is being prepared, and nothing of the show runs after the close.
TEST_F(ShowForm, InputDuringWork)
{
    Package->TransitionCount = 1;
    Package->Transitions[0] = 1;
    AddPicture(qRgb(255, 0, 0), {}, {64, 48});
    AddPicture(qRgb(0, 0, 255), {}, {6000, 4000});
    Package->ImageEnlargeFit = true;
    auto form = Start();
    ASSERT_TRUE(testfiles::WaitUntil([&] { return form->PicShow->Busy(); }));
    // The filter closes the window while it handles the key, before the event loop turns again.
    QTest::keyClick(form.get(), Qt::Key_Space);
    EXPECT_FALSE(form->isVisible()) << "closed during the transition";

    // Now while the big picture is prepared off the GUI thread.
    Started.clear();
    auto second = Start();
    ASSERT_TRUE(WaitForPictures(1));
    second->TimerPlayerTimer();  // the second item: the large picture
    QTest::keyClick(second.get(), Qt::Key_Space);
    EXPECT_FALSE(second->isVisible()) << "closed while the picture is prepared";
    const std::size_t startedAtClose = Started.size();
    second.reset();  // waits for the preparation; its frame is dropped
    QApplication::processEvents();
    EXPECT_EQ(Started.size(), startedAtClose);
}

// Web pictures come from a real HTTP server: an image is saved in the temp folder, shown and
// deleted; an answer that is not an image shows a black frame for the display time.
TEST_F(ShowForm, WebPictures)
{
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(qRgb(0, 200, 100));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
    }
    const struct {
        const char* name;
        QByteArray contentType, body;
        QRgb centre;
    } cases[] = {
        {"an image", "image/png", png, qRgb(0, 200, 100)},
        {"a web page", "text/html", "<html>no picture</html>", qRgb(0, 0, 0)},
    };
    for (const auto& c : cases) {
        LocalHttpServer server;
        server.Answer = LocalHttpServer::Response(c.contentType, c.body);
        Package->MediaItems.Clear();
        Package->BackgroundMode = 0;
        Package->BackgroundColor = 0xFFFFFF;
        AddItem(ItemKindPicture, OffsetWebAddress, server.Url("/picture").toLatin1()).Caption = "from the web";
        Started.clear();
        auto form = Start();
        ASSERT_TRUE(WaitForPictures(1)) << c.name;
        EXPECT_EQ(Started[0].Centre, c.centre) << c.name;
        EXPECT_EQ(Started[0].Caption, "from the web");
        EXPECT_EQ(server.Requests.size(), 1) << c.name;
        EXPECT_TRUE(testfiles::WaitUntil([&] { return QDir(TempDir).entryList(QDir::Files).isEmpty(); }))
            << c.name << ": the downloaded file is deleted";
    }
}
