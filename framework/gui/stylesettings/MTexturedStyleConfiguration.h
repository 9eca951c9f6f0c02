#pragma once

#include <cstdint>

#include "color/MColor.h"
#include "stylesettings/MBaseStyleConfiguration.h"
#include "text/MStringList.h"
#include "values/MValueList.h"

class MSelector;
class MTexturedStyle;

// The size choices of the settings window: percentages and their names
// (ended by a null entry); index 2, "90%", is the default.
struct MTexturedStyleSizes
{
    static constexpr int Count = 11;
    static constexpr int DefaultIndex = 2;
    static std::int32_t const Sizes[Count];
    static char const* const Names[Count + 1];

    // The choice that shows a "Resize" factor: its percentage rounded to
    // the nearest integer (halves to even) up to 1 past each size picks
    // that size; above 301 percent the default.
    static int IndexOfResize(double resize);
    // The "Resize" written for a choice: the percentage times 0.01, as the
    // double product comes out (140 gives 1.4000000000000001).
    static double ResizeOfIndex(int index);
};

// The textured style's settings window: the style files of the style's
// folder to choose from ("Styles"), the size ("Resize"), the five main
// colours, inversion and capitals with the chosen style's colour schemes,
// and "Ok" and "Cancel". Every change is applied at once to the GUI
// module's style and to every open window. Main thread.
class MTexturedStyleConfiguration : public MBaseStyleConfiguration
{
public:
    MTexturedStyleConfiguration(MControl& control, MTexturedStyle& style);
    ~MTexturedStyleConfiguration() override;

    // The main style's configuration with the window's choices (unless a
    // scheme was loaded: the style, and the colours unless the style
    // changed, the size and both flags; a style change asks for the new
    // style's default colours), loaded and applied to every window; after a
    // style or scheme change the colour and flag buttons take what the
    // style now has.
    void UpdateStyle(char styleChanged, char presetChanged) override;
    // The colour schemes become those of the selected style.
    void UpdateSelectedStyle();
    void OnStyleResizeChange(MOnNotifyParams& params);

    // The selected style's name; empty without style files.
    MStringT<60> SelectedStyleName() const;
    // The edited colours and flags copied from the style.
    void CopyFromStyle();

    MTexturedStyle* Style;
    // "Styles"; owned by the control tree.
    MSelector* StyleSelector = nullptr;
    MStringList StyleNames;
    MValueStaticStringList SizeValue;
    char InvertColors = 0;
    char UpperCase = 0;
    MColor MainColors[5] = {MColor(255, 255, 255, 255), MColor(255, 255, 255, 255), MColor(255, 255, 255, 255),
                            MColor(255, 255, 255, 255), MColor(255, 255, 255, 255)};
};
