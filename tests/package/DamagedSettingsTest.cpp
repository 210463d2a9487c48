// Damaged and hostile settings files: each is refused with a message naming the field
// and the fault, and the package stays at its defaults.
#include "HandBuiltFile.h"
#include "TestFiles.h"
#include "saver/package/UnitScreenSaverFile.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Kind 1, 1234 bytes, 640 by 480, reserved 5, offset 0.
const SampleItem kPicture{1, "First", "one.jpg", ".jpg", 0, 1234, 640, 480, 5};

// Writes the value little-endian without complementing it, unlike HandBuiltFile::Word. String
// length words are stored this way, as StringWithLength shows.
QByteArray PlainWord(std::int32_t value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian<std::int32_t>(value, bytes.data());
    return bytes;
}

// The complemented form that numbers take in the file, so it can be searched for or written over
// in a built sample.
QByteArray StoredWord(std::uint32_t value)
{
    return HandBuiltFile().Word(value).Bytes();
}

// Where the TransitionCount word of a sample file is: just before the entries 11, 0x1FF.
qsizetype TransitionCountAt(const QByteArray& bytes)
{
    // BuildSampleFile writes count 3 followed by entries 11 and 0x1FF. If that sequence is not
    // found, indexOf returns -1.
    return bytes.indexOf(StoredWord(3) + StoredWord(11) + StoredWord(0x1FF));
}

// field is checked as the text after "settings file: " and before a colon; fault only has to
// appear somewhere in the message.
struct DamageCase {
    const char* name;
    std::function<QByteArray()> build;
    const char* field;
    const char* fault;
};

// Lets gtest print a case by its name instead of its std::function.
void PrintTo(const DamageCase& c, std::ostream* out)
{
    *out << c.name;
}


// Version 0x10005, so the file carries the extra word, the extra string and each item's FileType.
QByteArray Sample(std::initializer_list<SampleItem> media = {}, std::initializer_list<SampleItem> music = {})
{
    return BuildSampleFile(0x10005, media, music);
}

// Offset 8 is the Title's length word, after the 4-byte signature and the 4-byte version. The item
// sample's music count of 1000000 at 36 bytes per item gives 36000000. EndsInsideTheTitle keeps 8
// + 4 + 3 bytes, so 3 of the 9 bytes of "Title \xe9t\xe9" remain. Chopping 6 bytes from one music
// item removes its 4-byte reserved word and half of its Height.
const DamageCase kCases[] = {
    {"TitleLongerThan255", [] { return Sample().replace(8, 4, PlainWord(4000)); }, "Title", "string length 4000 exceeds 255"},
    {"NegativeStringLength", [] { return Sample().replace(8, 4, PlainWord(-1)); }, "Title", "string length -1 exceeds 255"},
    {"ItemCaptionOf256Bytes",
     [] { return BuildSampleFile(0x10005, {{1, QByteArray(256, 'c'), "a.jpg", ".jpg", 0, 1, 0, 0, 0}}, {}); },
     "MediaItems[0].Caption", "string length 256 exceeds 255"},
    {"TransitionCountAbove256",
     [] {
         QByteArray b = Sample();
         // Only the count changes; the three entries after it stay, so the range check is what
         // fails.
         return b.replace(TransitionCountAt(b), 4, StoredWord(300));
     },
     "TransitionCount", "300 is outside 0 to 256"},
    {"NegativeTransitionCount",
     [] {
         QByteArray b = Sample();
         return b.replace(TransitionCountAt(b), 4, StoredWord(std::uint32_t(-1)));
     },
     "TransitionCount", "-1 is outside 0 to 256"},
    {"NegativeMediaItemCount",
     [] {
         QByteArray b = Sample();
         // With no items, the file ends with the media count and then the music count, so size - 8
         // is the media count.
         return b.replace(b.size() - 8, 4, StoredWord(std::uint32_t(-5)));
     },
     "MediaItems", "item count -5 is negative"},
    {"MusicItemCountBeyondTheFile",
     [] {
         QByteArray b = Sample();
         // The last word is the music count, and nothing is left after it to hold items.
         return b.replace(b.size() - 4, 4, StoredWord(1000000));
     },
     "MusicItems", "item count 1000000 needs at least 36000000 bytes, but only 0 are left"},
    {"LargestItemCount",
     [] {
         QByteArray b = Sample();
         // Only the start of the message is compared, since 2147483647 items times 36 bytes does
         // not fit in 32 bits.
         return b.replace(b.size() - 8, 4, StoredWord(0x7FFFFFFF));
     },
     "MediaItems", "item count 2147483647 needs at least"},
    {"EndsInsideTheSignature", [] { return Sample().left(2); }, "Signature", "ends inside this value"},
    {"EmptyFile", [] { return QByteArray(); }, "Signature", "ends inside this value"},
    {"EndsInsideTheTitle", [] { return Sample().left(8 + 4 + 3); }, "Title", "ends inside this string (9 bytes stored, 3 left)"},
    {"EndsBeforeTheMusicCount", [] { return Sample().chopped(4); }, "MusicItems", "ends inside this value"},
    {"EndsInsideTheLastItem", [] { return Sample({}, {kPicture}).chopped(6); }, "MusicItems[0].Height", "ends inside this value"},
    {"EndsInsideTheLastTransition",
     [] {
         QByteArray b = Sample();
         // Skips the 4-byte count and two 4-byte entries, then keeps 2 bytes of the third, which
         // is Transitions[2].
         return b.left(TransitionCountAt(b) + 4 + 8 + 2);
     },
     "Transitions[2]", "ends inside this value"},
};

class DamagedSettingsFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSettingsFile, IsRefusedAndLeavesTheDefaults)
{
    const DamageCase& c = GetParam();
    const QString path = testfiles::MakeTempFolder() + "/Damaged.ssp";
    testfiles::WriteFile(path, c.build());

    TMulitFile package;
    // The second argument is true in every case; the file must be refused and no stream left open.
    EXPECT_FALSE(package.OpenFile(path, true));
    EXPECT_FALSE(package.Opened);
    EXPECT_EQ(package.Stream, nullptr);
    const std::string error = package.LastError().toStdString();
    EXPECT_NE(error.find(std::string("settings file: ") + c.field + ":"), std::string::npos) << error;
    EXPECT_NE(error.find(c.fault), std::string::npos) << error;

    const TMulitFile defaults;
    // Compares only the TPackageFields part with a freshly built object, so no value read before
    // the damage may remain.
    EXPECT_TRUE(static_cast<const TPackageFields&>(package) == static_cast<const TPackageFields&>(defaults));
    // Rewrite must fail as well, since nothing stayed open.
    EXPECT_FALSE(package.Rewrite());  // nothing is open, so nothing half-read can be written
}

INSTANTIATE_TEST_SUITE_P(, DamagedSettingsFile, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ParseSettings is called directly here. chop(3) ends the file inside the media item's reserved
// word. The fields hold values beforehand, so the test shows a damaged parse leaves them exactly
// as they were rather than resetting them.
TEST(SettingsParse, DamagedInputLeavesTheFieldsUntouched)
{
    QByteArray bytes = Sample({kPicture}, {});
    bytes.chop(3);
    TPackageFields fields;
    fields.Title = "before";
    fields.MediaItems.Add().Caption = "existing";
    const TPackageFields before = fields;
    const SettingsParseOutcome outcome = ParseSettings(bytes, fields);
    EXPECT_EQ(outcome.Result, SettingsParseResult::Damaged);
    EXPECT_TRUE(fields == before);
}

}  // namespace
