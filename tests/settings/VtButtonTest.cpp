// The LED page selector buttons: selection within a group, hover, clicks and the pixels
// they draw with the settings dialog's sizes (120 x 33, light of 11 pixels).
#include "TestWait.h"
#include "saver/settings/UnitVtButton.h"

#include <QEnterEvent>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

const QColor kRed(255, 0, 0);
const QColor kOutline(0, 0, 128);
const QColor kBackground(0, 160, 0);  // a colour no part of a button draws

// A parent with a plain background and one 120 x 33 button at its top left corner.
struct ButtonOnParent {
    QWidget parent;
    TVtRadioButton* button = new TVtRadioButton(&parent);

    explicit ButtonOnParent(const QString& caption = QStringLiteral("General"))
    {
        parent.resize(140, 40);
        QPalette palette;
        palette.setColor(QPalette::Window, kBackground);
        parent.setPalette(palette);
        parent.setAutoFillBackground(true);
        button->setGeometry(0, 0, 120, 33);
        button->SetCaption(caption);
        button->SetNormalColor(kOutline);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        font.setBold(true);
        button->SetFont(font);
    }

    QImage Pixels() { return parent.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

void Hover(TVtButton* button, bool inside)
{
    if (inside) {
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(button, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(button, &leave);
    }
}

bool IsRed(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) == kRed;
}

// Red pixels inside a rectangle of the picture.
int RedPixels(const QImage& image, QRect area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += IsRed(image, x, y);
    return count;
}

// Pixels of neither the background, the light's colours nor red: the caption's ink.
QRect InkBounds(const QImage& image, QRect area)
{
    QRect bounds;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c != kBackground && c != kRed)
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

TEST(VtRadioButton, SelectedButtonDrawsBracketAndLitLight)
{
    ButtonOnParent fixture;
    fixture.button->SetFocuse(true);
    const QImage image = fixture.Pixels();

    // Bracket: top from x 113 to 1, left from y 0 to 31, bottom from x 0 to 112.
    for (int x = 1; x <= 113; ++x)
        EXPECT_TRUE(IsRed(image, x, 0)) << "top at " << x;
    EXPECT_FALSE(IsRed(image, 114, 0));
    for (int y = 0; y <= 31; ++y)
        EXPECT_TRUE(IsRed(image, 0, y)) << "left at " << y;
    for (int x = 0; x <= 112; ++x)
        EXPECT_TRUE(IsRed(image, x, 32)) << "bottom at " << x;
    EXPECT_FALSE(IsRed(image, 113, 32));

    // Light: outline in the box 109..119 x 11..21, lit dot in 111..117 x 13..19.
    EXPECT_EQ(image.pixelColor(109, 16), kOutline);
    EXPECT_EQ(image.pixelColor(119, 16), kOutline);
    EXPECT_EQ(image.pixelColor(114, 11), kOutline);
    EXPECT_EQ(image.pixelColor(114, 21), kOutline);
    EXPECT_EQ(image.pixelColor(108, 16), kBackground);
    EXPECT_EQ(image.pixelColor(114, 22), kBackground);
    EXPECT_EQ(image.pixelColor(110, 16), TVtRadioButton::UnlitLedColor);
    for (int x = 111; x <= 117; ++x)
        EXPECT_TRUE(IsRed(image, x, 16)) << "dot at " << x;
    EXPECT_TRUE(IsRed(image, 114, 13));
    EXPECT_TRUE(IsRed(image, 114, 19));
    EXPECT_EQ(image.pixelColor(118, 16), TVtRadioButton::UnlitLedColor);

    // The caption keeps its own colour and ends left of x 99.
    const QRect ink = InkBounds(image, QRect(1, 1, 107, 31));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.right(), 98);
    EXPECT_EQ(RedPixels(image, QRect(1, 1, 98, 31)), 0);
}

TEST(VtRadioButton, PlainButtonDrawsAnUnlitLightAndNoBracket)
{
    ButtonOnParent fixture;
    const QImage image = fixture.Pixels();
    EXPECT_EQ(RedPixels(image, image.rect()), 0);
    EXPECT_EQ(image.pixelColor(0, 16), kBackground);
    EXPECT_EQ(image.pixelColor(50, 0), kBackground);
    EXPECT_EQ(image.pixelColor(109, 16), kOutline);
    EXPECT_EQ(image.pixelColor(114, 16), TVtRadioButton::UnlitLedColor);
    const QRect ink = InkBounds(image, QRect(0, 0, 108, 33));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.right(), 98);
    // Centred vertically: as much room above the text as below, within a pixel or two.
    EXPECT_LE(std::abs(ink.top() - (32 - ink.bottom())), 4);
}

TEST(VtRadioButton, HoverColoursTheCaptionOfAnUnselectedButtonOnly)
{
    ButtonOnParent fixture;
    Hover(fixture.button, true);
    EXPECT_TRUE(fixture.button->MouseInside());
    QImage image = fixture.Pixels();
    EXPECT_GT(RedPixels(image, QRect(0, 0, 99, 33)), 20);
    EXPECT_EQ(RedPixels(image, QRect(99, 0, 21, 33)), 0);  // the light stays unlit

    fixture.button->SetFocuse(true);
    image = fixture.Pixels();
    EXPECT_EQ(RedPixels(image, QRect(1, 1, 98, 31)), 0);  // selected: the font's own colour
    EXPECT_FALSE(InkBounds(image, QRect(1, 1, 98, 31)).isEmpty());

    fixture.button->SetFocuse(false);
    Hover(fixture.button, false);
    EXPECT_FALSE(fixture.button->MouseInside());
    image = fixture.Pixels();
    EXPECT_EQ(RedPixels(image, image.rect()), 0);
}

TEST(VtRadioButton, ALongCaptionIsCutAtTheLeftAndKeepsItsEnd)
{
    ButtonOnParent fixture(QStringLiteral("A caption far too long for the room left of the light"));
    const QImage image = fixture.Pixels();
    const QRect ink = InkBounds(image, QRect(0, 0, 108, 33));
    EXPECT_EQ(ink.left(), 0);
    EXPECT_LE(ink.right(), 98);
    EXPECT_GE(ink.right(), 90);  // right-aligned: the text's end sits at the edge
}

// Two groups on one parent and a button of group 1 on another parent.
struct Groups {
    QWidget parent, otherParent;
    TVtRadioButton* a = new TVtRadioButton(&parent);
    TVtRadioButton* b = new TVtRadioButton(&parent);
    TVtRadioButton* c = new TVtRadioButton(&parent);
    TVtRadioButton* d = new TVtRadioButton(&otherParent);

    Groups()
    {
        int top = 0;
        for (TVtRadioButton* button : {a, b, c, d}) {
            button->setGeometry(0, top, 120, 33);
            top += 40;
        }
        a->SetGroupIndex(1);
        b->SetGroupIndex(1);
        c->SetGroupIndex(2);
        d->SetGroupIndex(1);
        a->SetFocuse(true);
        c->SetFocuse(true);
        d->SetFocuse(true);
    }
    std::vector<bool> State() const { return {a->Focuse(), b->Focuse(), c->Focuse(), d->Focuse()}; }
};

TEST(VtRadioButton, PressingSelectsWithinItsGroupOnItsParentOnly)
{
    Groups groups;
    QSignalSpy clicks(groups.b, &TVtButton::OnClick);
    QTest::mouseClick(groups.b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(groups.State(), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(clicks.count(), 1);

    // Pressing the selected button again keeps the selection and still clicks.
    QTest::mouseClick(groups.b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(groups.State(), (std::vector<bool>{false, true, true, true}));
    EXPECT_EQ(clicks.count(), 2);

    // Other mouse buttons neither select nor click.
    QSignalSpy clicksOfA(groups.a, &TVtButton::OnClick);
    QTest::mouseClick(groups.a, Qt::RightButton, {}, QPoint(10, 10));
    EXPECT_FALSE(groups.a->Focuse());
    EXPECT_EQ(clicksOfA.count(), 0);

    // A press selects; a release away from the button does not click.
    QTest::mousePress(groups.a, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(groups.a, Qt::LeftButton, {}, QPoint(500, 10));
    EXPECT_EQ(groups.State(), (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(clicksOfA.count(), 0);
}

TEST(VtRadioButton, WritingFocuseClearsTheGroupOrLeavesItEmpty)
{
    struct Case {
        const char* name;
        std::function<void(Groups&)> act;
        std::vector<bool> expected;
    };
    const Case cases[] = {
        {"select b", [](Groups& g) { g.b->SetFocuse(true); }, {false, true, true, true}},
        {"clear a", [](Groups& g) { g.a->SetFocuse(false); }, {false, false, true, true}},
        {"select a again", [](Groups& g) { g.a->SetFocuse(true); }, {true, false, true, true}},
        {"group walk from b", [](Groups& g) { g.b->ClearGroup(); }, {false, false, true, true}},
        {"group of c", [](Groups& g) { g.c->SetFocuse(false); }, {true, false, false, true}},
        {"group index changed", [](Groups& g) { g.c->SetGroupIndex(1); g.c->SetFocuse(false); g.c->SetFocuse(true); },
         {false, false, true, true}},
    };
    for (const Case& c : cases) {
        Groups groups;
        c.act(groups);
        EXPECT_EQ(groups.State(), c.expected) << c.name;
    }
}

TEST(VtRadioButton, AButtonWithoutParentHasNoGroup)
{
    TVtRadioButton lone;
    lone.resize(120, 33);
    lone.SetFocuse(true);
    EXPECT_TRUE(lone.Focuse());
    lone.SetFocuse(false);
    QTest::mouseClick(&lone, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(lone.Focuse());
}

}  // namespace
