/*
 * Checks how MFileFilter chooses a type for a file name by its last extension, first with types
 * added by hand and then with the predefined filters.
 */
#include <gtest/gtest.h>

#include "files/MFileFilter.h"
#include "kernel/text/MStringTestSupport.h"

TEST(FileFilter, MatchesTheLastExtensionWithoutRegardToCase)
{
    MFileFilter filter;
    filter.Add("Loops", "wav;aif");
    EXPECT_TRUE(filter.Is("Loop.WAV"));
    EXPECT_TRUE(filter.Is("/a/b.c/take.aif"));
    EXPECT_FALSE(filter.Is("notes.txt"));
    EXPECT_FALSE(filter.Is("noextension"));
    // Just the part after the last dot counts, so the aif in the middle does not match and bak is
    // unknown.
    EXPECT_FALSE(filter.Is("take.aif.bak"));
    EXPECT_EQ(Text(filter.GetByExtension("AIF")->GetName()), "Loops");
    EXPECT_EQ(filter.GetByExtension("mp3"), nullptr);
}

TEST(FileFilter, ATypeWithoutExtensionsAcceptsEverything)
{
    MFileFilter filter;
    // This type accepts any name and is added first, so the lookup for txt below returns it,
    // although the second type names that extension.
    filter.Add("All files", "");
    filter.Add("Text", "txt");
    EXPECT_TRUE(filter.Is("anything.xyz"));
    EXPECT_TRUE(filter.Is("noextension"));
    EXPECT_EQ(Text(filter.GetByExtension("txt")->GetName()), "All files");
}

TEST(FileFilter, PredefinedFiltersUseTheFrameworkMasks)
{
    EXPECT_EQ(Text(MFileFilter::Audio.GetType(0).GetName()), "Audio files");
    EXPECT_EQ(MFileFilter::Audio.GetType(0).GetExtensionCount(), 16);
    EXPECT_TRUE(MFileFilter::Audio.Is("mix.Flac"));
    EXPECT_TRUE(MFileFilter::Audio.Is("a.sd2"));
    EXPECT_FALSE(MFileFilter::Audio.Is("a.png"));
    EXPECT_TRUE(MFileFilter::Images.Is("skin.MIMG"));
    EXPECT_TRUE(MFileFilter::Text.Is("read.pdf"));
    EXPECT_FALSE(MFileFilter::Text.Is("read.xml"));
    // Extensions are kept sorted for the binary search.
    const MFileType& images = MFileFilter::Images.GetType(0);
    // Starts at 1 to compare neighbours. The strict comparison also fails on a duplicate
    // extension.
    for (int i = 1; i < images.GetExtensionCount(); ++i)
        EXPECT_LT(Text(images.GetExtension(i - 1)), Text(images.GetExtension(i)));
}
