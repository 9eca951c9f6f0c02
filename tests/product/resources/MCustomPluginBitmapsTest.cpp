/*
 * Checks that LoadCustomPluginBitmaps puts the listed images into the global bitmap repository at
 * their sizes, and that repeating it adds nothing. The one test loads three times: first to look
 * up every table entry, then again at once, then after the globals are destroyed and initialised
 * anew. The count taken after the first load is the reference for the other two.
 */
#include "resources/MCustomPluginBitmaps.h"

#include <gtest/gtest.h>

#include "bitmap/MBitmapRepository.h"
#include "runtime/MGlobals.h"

namespace MCustomPluginBitmapsTest
{
struct Listed
{
    char const* name;
    int width;
    int height;
};

// The product's images with the sizes the definition's controls are drawn
// for.
Listed const Images[] = {
    {"ArrowBack", 64, 128},
    {"ArrowForward", 64, 128},
    {"BoxToolbar", 128, 64},
    {"CrossPinkL", 800, 800},
    {"DiceFive", 64, 128},
    {"DiceOne", 64, 128},
    {"DiceThree", 64, 128},
    {"KnobBlueArcM", 224, 224},
    {"KnobBlueArcS", 160, 160},
    {"KnobBlueBackgroundM", 224, 224},
    {"KnobBlueBackgroundS", 160, 160},
    {"KnobGreenArcM", 224, 224},
    {"KnobGreenBackgroundM", 224, 224},
    {"KnobOrangeArcM", 224, 224},
    {"KnobOrangeBackgroundM", 224, 224},
    {"plugin", 2048, 768},
    {"SliderBlueHorizontalBackgroundL", 288, 32},
    {"SliderBlueHorizontalHighlightL", 288, 32},
    {"SliderBlueVerticalBackgroundM", 32, 224},
    {"SliderBlueVerticalHighlightM", 32, 224},
    {"SwitchA", 64, 128},
    {"SwitchActivate", 64, 128},
    {"SwitchB", 64, 128},
    {"SwitchBypass", 64, 128},
    {"SwitchCopy", 64, 128},
    {"SwitchLimiter", 64, 128},
    {"SwitchLink", 64, 128},
    {"SwitchPanic", 64, 128},
    {"SwitchUpgrade", 528, 48},
    {"ValueBackground", 96, 32},
};

// Every image is known by name at its size after the first call; neither a
// second call nor rebuilt globals add a name twice.
TEST(CustomPluginBitmaps, RegistersEveryImageOnceAtItsListedSize)
{
    MGlobalsInstance.Initialize();
    MBitmapRepository& repository = MGlobalBitmapRepository();
    int const before = repository.GetCount();
    LoadCustomPluginBitmaps();
    int const after = repository.GetCount();
    for (Listed const& image : Images)
    {
        // Names the image in any failure below: a missing one ends the test, a wrong size lets the
        // loop go on.
        SCOPED_TRACE(image.name);
        MBitmapOnDemand* item = repository.Get(MStringT<60>(image.name));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->bitmap.Width, image.width);
        EXPECT_EQ(item->bitmap.Height, image.height);
    }
    // The repository is global, so images may already be in it: growth may be anything up to the
    // table's 30 entries, while the total must reach 30.
    EXPECT_LE(after - before, 30);
    EXPECT_GE(after, 30);

    LoadCustomPluginBitmaps();
    EXPECT_EQ(repository.GetCount(), after);
    MGlobalsInstance.Destroy();
    MGlobalsInstance.Initialize();
    LoadCustomPluginBitmaps();
    // The reference fetched before Destroy is used again here, so the repository must keep its
    // address through the rebuild.
    EXPECT_EQ(repository.GetCount(), after);
    MBitmap* background = repository.Get(MStringT<60>("plugin"))->GetBitmap();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->Width, 2048);
    EXPECT_EQ(background->Height, 768);
}
} // namespace MCustomPluginBitmapsTest
