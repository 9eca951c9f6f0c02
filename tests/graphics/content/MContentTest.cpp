#include "content/MContent.h"

#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

TEST(Content, CopiesShareOneDataBlockThatOutlivesTheOriginal)
{
    MContent* original = new MContent(MStringT<60>("Hall"), MContent::SingleLineCentred);
    MContent copy(*original);
    MContent assigned;
    assigned = copy;
    EXPECT_TRUE(copy.SharesDataWith(*original));
    EXPECT_TRUE(assigned.SharesDataWith(*original));
    delete original;
    EXPECT_EQ(Text(copy.GetText()), "Hall");
    EXPECT_EQ(assigned.GetTextFlags(), 0x18);

    MContent moved(std::move(copy));
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_TRUE(moved.SharesDataWith(assigned));
    assigned = assigned;
    EXPECT_EQ(Text(assigned.GetText()), "Hall");
}

TEST(Content, EmptyContentShowsNothing)
{
    MContent empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetText().GetLength(), 0);
    EXPECT_EQ(empty.GetTextFlags(), 0);
    MContent text("Plate", 16);
    text = empty;
    EXPECT_TRUE(text.IsEmpty());
}

TEST(Content, HandlesOnOtherThreadsReleaseTheSharedDataOnce)
{
    MContent const shared("Room", 8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&shared]
            {
                for (int i = 0; i < 1000; ++i)
                {
                    MContent copy(shared);
                    MContent other;
                    other = copy;
                    EXPECT_EQ(other.GetTextFlags(), 8);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(Text(shared.GetText()), "Room");
}
