#include "resources/MCustomPluginBitmaps.h"

#include "runtime/MGlobals.h"

MCustomPluginBitmap const MCustomPluginBitmaps[MCustomPluginBitmapCount] = {
    {"ArrowBack", 64, 128, nullptr, 0},
    {"ArrowForward", 64, 128, nullptr, 0},
    {"BoxToolbar", 128, 64, nullptr, 0},
    {"CrossPinkL", 800, 800, nullptr, 0},
    {"DiceFive", 64, 128, nullptr, 0},
    {"DiceOne", 64, 128, nullptr, 0},
    {"DiceThree", 64, 128, nullptr, 0},
    {"KnobBlueArcM", 224, 224, nullptr, 0},
    {"KnobBlueArcS", 160, 160, nullptr, 0},
    {"KnobBlueBackgroundM", 224, 224, nullptr, 0},
    {"KnobBlueBackgroundS", 160, 160, nullptr, 0},
    {"KnobGreenArcM", 224, 224, nullptr, 0},
    {"KnobGreenBackgroundM", 224, 224, nullptr, 0},
    {"KnobOrangeArcM", 224, 224, nullptr, 0},
    {"KnobOrangeBackgroundM", 224, 224, nullptr, 0},
    {"plugin", 2048, 768, nullptr, 0},
    {"SliderBlueHorizontalBackgroundL", 288, 32, nullptr, 0},
    {"SliderBlueHorizontalHighlightL", 288, 32, nullptr, 0},
    {"SliderBlueVerticalBackgroundM", 32, 224, nullptr, 0},
    {"SliderBlueVerticalHighlightM", 32, 224, nullptr, 0},
    {"SwitchA", 64, 128, nullptr, 0},
    {"SwitchB", 64, 128, nullptr, 0},
    {"SwitchBypass", 64, 128, nullptr, 0},
    {"SwitchCopy", 64, 128, nullptr, 0},
    {"SwitchLimiter", 64, 128, nullptr, 0},
    {"SwitchLink", 64, 128, nullptr, 0},
    {"SwitchPanic", 64, 128, nullptr, 0},
    {"SwitchUpgrade", 528, 48, nullptr, 0},
    {"ValueBackground", 96, 32, nullptr, 0},
};

void (*MCustomPluginBitmapLoader)(MStringT<60> const& name, void const* data, int size) = nullptr;

namespace
{
// The globals' generation the bitmaps were registered under; 0: none yet.
int LoadedGeneration = 0;
} // namespace

void LoadCustomPluginBitmaps()
{
    LoadCustomPluginBitmaps(MCustomPluginBitmaps, MCustomPluginBitmapCount);
}

void LoadCustomPluginBitmaps(MCustomPluginBitmap const* table, int count)
{
    int const generation = MGlobalsInstance.GetGeneration();
    if (LoadedGeneration == generation && generation != 0)
        return;
    if (MCustomPluginBitmapLoader == nullptr)
        return;
    for (int i = 0; i < count; ++i)
        if (table[i].data != nullptr && table[i].size > 0)
            MCustomPluginBitmapLoader(MStringT<60>(table[i].name), table[i].data, table[i].size);
    // Only a complete registration counts.
    LoadedGeneration = generation;
}
