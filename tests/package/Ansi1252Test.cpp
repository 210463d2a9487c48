/*
 * Tests the Windows-1252 conversions: bytes 1 to 255 go to text and back unchanged, the code
 * page's own characters decode as expected, and text with characters outside the code page is
 * refused.
 */
#include "common/Ansi1252.h"

#include <gtest/gtest.h>

TEST(Ansi1252, EveryByteSurvivesTheTripThroughText)
{
    QByteArray all;
    for (int byte = 1; byte < 256; ++byte)
        all.append(char(byte));
    QByteArray back;
    ASSERT_TRUE(TextToAnsi(AnsiToText(all), back));
    EXPECT_EQ(back, all);
}

TEST(Ansi1252, DecodesTheCodePagesOwnCharacters)
{
    EXPECT_EQ(AnsiToText("\x80 \x93quoted\x94 caf\xe9"), QString::fromUtf8("€ “quoted” café"));
    // The five bytes the code page leaves unassigned come back as the C1 control characters with
    // the same number.
    EXPECT_EQ(AnsiToText("\x81\x8d\x8f\x90\x9d"), QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d"));
}

TEST(Ansi1252, RefusesCharactersOutsideTheCodePage)
{
    QByteArray bytes = "unchanged";
    EXPECT_FALSE(TextToAnsi(QString::fromUtf8("日本"), bytes));
    // A refused conversion leaves the output array as it was.
    EXPECT_EQ(bytes, "unchanged");
    EXPECT_FALSE(TextToAnsi(QString(QChar(0x0080)), bytes));  // 0x80 is the euro sign, not U+0080
}
