/*
 * Tests TItemList. Add appends a default record, returns it for filling in place and reports each
 * addition through OnChange, while Clear empties the list without reporting. GetItem leaves the
 * caller's record alone for any index outside the list, and the Has queries answer from the Kind
 * of the records.
 */
#include "saver/package/ItemList.h"

#include <gtest/gtest.h>

namespace {

// Only Kind is set on each record; OnChange is not set, so Add reports to no one.
TItemList ListOfKinds(std::initializer_list<std::uint8_t> kinds)
{
    TItemList list;
    for (std::uint8_t kind : kinds)
        list.Add().Kind = kind;
    return list;
}

TEST(ItemList, AddAppendsAnEmptyRecordAndReportsTheChange)
{
    TItemList list;
    int changes = 0;
    list.OnChange = [&](TItemList* sender) {
        EXPECT_EQ(sender, &list);
        ++changes;
    };
    // The returned record is filled before the second Add, and Records()[0] shows the change was
    // made in the list itself.
    TItemRecord& first = list.Add();
    EXPECT_EQ(first, TItemRecord{});
    first.Caption = "filled in place";
    list.Add();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Records()[0].Caption, "filled in place");
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(changes, 2);  // Clear does not report
}

TEST(ItemList, GetItemOutsideTheListLeavesTheCallersRecord)
{
    TItemList list;
    list.Add().Caption = "zero";
    list.Add().Caption = "one";
    TItemRecord record;
    record.Caption = "mine";
    // Covers -1, the count itself, a far index and INT_MIN. None may change record or fail.
    for (int index : {-1, 2, 1000, std::numeric_limits<int>::min()}) {
        list.GetItem(index, record);
        EXPECT_EQ(record.Caption, "mine") << index;
    }
    list.GetItem(1, record);
    EXPECT_EQ(record.Caption, "one");
    // On an empty list index 0 is also outside, so record keeps "one" from the last successful
    // call.
    TItemList empty;
    empty.GetItem(0, record);
    EXPECT_EQ(record.Caption, "one");
}

TEST(ItemList, KindQueries)
{
    // In these cases kind 1 is an image, 2 is Flash, 3 is a movie, and 4 is Real media, which also
    // counts as video. Kinds 0, 5 and 200 count as none of these.
    struct {
        std::initializer_list<std::uint8_t> kinds;
        bool image, flash, video, real;
    } cases[] = {
        {{}, false, false, false, false},
        {{1}, true, false, false, false},
        {{2, 2}, false, true, false, false},
        {{3}, false, false, true, false},  // a movie alone: video but not Real media
        {{4}, false, false, true, true},   // Real media counts as video too
        {{5, 0, 200}, false, false, false, false},
        {{5, 1, 3, 2}, true, true, true, false},
    };
    for (const auto& c : cases) {
        const TItemList list = ListOfKinds(c.kinds);
        EXPECT_EQ(list.HasImage(), c.image);
        EXPECT_EQ(list.HasFlash(), c.flash);
        EXPECT_EQ(list.HasVideo(), c.video);
        EXPECT_EQ(list.HasReal(), c.real);
    }
}

}  // namespace
