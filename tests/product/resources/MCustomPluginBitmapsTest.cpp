#include "resources/MCustomPluginBitmaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/MException.h"
#include "runtime/MGlobals.h"

namespace
{
std::vector<std::string> Loaded;
bool FailNext = false;

void RecordingLoader(MStringT<60> const& name, void const*, int)
{
    if (FailNext)
    {
        FailNext = false;
        throw MException(MStringT<60>("Corrupt image."));
    }
    std::string text;
    for (int i = 0; i < name.GetLength(); ++i)
        text += static_cast<char>(name[i]);
    Loaded.push_back(text);
}

unsigned char const Image[] = {'M', 'I', 'M', 'G', 1, 0, 0, 0, 1, 0, 0, 0};

// The loader recorded for the duration of a test.
class CustomBitmaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Loaded.clear();
        FailNext = false;
        MCustomPluginBitmapLoader = &RecordingLoader;
        MGlobalsInstance.Initialize();
    }
    void TearDown() override { MCustomPluginBitmapLoader = nullptr; }
};
} // namespace

TEST(CustomBitmapTable, HoldsTheTwentyNineNamesInOrder)
{
    char const* const expected[MCustomPluginBitmapCount] = {"ArrowBack",
                                                            "ArrowForward",
                                                            "BoxToolbar",
                                                            "CrossPinkL",
                                                            "DiceFive",
                                                            "DiceOne",
                                                            "DiceThree",
                                                            "KnobBlueArcM",
                                                            "KnobBlueArcS",
                                                            "KnobBlueBackgroundM",
                                                            "KnobBlueBackgroundS",
                                                            "KnobGreenArcM",
                                                            "KnobGreenBackgroundM",
                                                            "KnobOrangeArcM",
                                                            "KnobOrangeBackgroundM",
                                                            "plugin",
                                                            "SliderBlueHorizontalBackgroundL",
                                                            "SliderBlueHorizontalHighlightL",
                                                            "SliderBlueVerticalBackgroundM",
                                                            "SliderBlueVerticalHighlightM",
                                                            "SwitchA",
                                                            "SwitchB",
                                                            "SwitchBypass",
                                                            "SwitchCopy",
                                                            "SwitchLimiter",
                                                            "SwitchLink",
                                                            "SwitchPanic",
                                                            "SwitchUpgrade",
                                                            "ValueBackground"};
    for (int i = 0; i < MCustomPluginBitmapCount; ++i)
        EXPECT_STREQ(expected[i], MCustomPluginBitmaps[i].name);
    EXPECT_EQ(2048, MCustomPluginBitmaps[15].width);
    EXPECT_EQ(768, MCustomPluginBitmaps[15].height);
}

// Images are registered once per life of the globals; a registration that
// failed is tried again, and rebuilt globals get them again.
TEST_F(CustomBitmaps, RegisteredOncePerGlobalsRetriedAfterAFailure)
{
    // Entries without an image are skipped: the table alone registers none.
    LoadCustomPluginBitmaps();
    EXPECT_TRUE(Loaded.empty());

    MCustomPluginBitmap table[2] = {{"ArrowBack", 64, 128, Image, sizeof(Image)},
                                    {"ValueBackground", 96, 32, Image, sizeof(Image)}};

    // The table without images counted as done for these globals; rebuilt
    // globals register what is there now.
    MGlobalsInstance.Destroy();
    MGlobalsInstance.Initialize();
    FailNext = true;
    EXPECT_THROW(LoadCustomPluginBitmaps(table, 2), MException);
    EXPECT_TRUE(Loaded.empty());
    LoadCustomPluginBitmaps(table, 2);
    EXPECT_EQ((std::vector<std::string>{"ArrowBack", "ValueBackground"}), Loaded);
    LoadCustomPluginBitmaps(table, 2);
    EXPECT_EQ(2u, Loaded.size());

    MGlobalsInstance.Destroy();
    MGlobalsInstance.Initialize();
    LoadCustomPluginBitmaps(table, 2);
    EXPECT_EQ(4u, Loaded.size());
}
