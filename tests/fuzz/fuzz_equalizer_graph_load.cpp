// Fuzz target: the equalizers' band lists and frequency areas loading the
// "Graph" and "Areas" children of a document of outside origin (MBX, or any
// other stored form): six static bands with a constant count, eight dynamic
// bands with twelve-channel link grids, the dynamic band editor's state with
// a variable count, and the areas. Every loaded band must lie inside the
// ranges with its counts and names inside their tables; then everything is
// saved, loaded again and checked again.
#include "FuzzInput.h"
#include "equalizer/MAreasGraph.h"
#include "equalizer/MEqualizerBase.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"

#include <cmath>

namespace
{

using Areas = MAreasGraphT<MValueFrequencyLog>;

struct Loaded
{
    MParametricEqualizerBase::BandList staticBands;
    MDynamicEqualizerBase::BandList dynamicBands;
    MDynamicEqualizerBase::BandList editorState;
    Areas areas;

    Loaded()
    {
        for (int i = 0; i < 6; ++i)
            staticBands.items.Add(new MParametricEqualizerBase::BandPoint());
        for (int i = 0; i < 8; ++i)
        {
            auto* band = dynamicBands.items.Add(new MDynamicEqualizerBase::BandPoint());
            band->dynamics.linkGrid.SetCount(12, 12);
        }
    }

    // Loading reads every list from the one "Graph" element; saving writes
    // each into its own element.
    void Store(MXmlItem& staticGraph, MXmlItem& dynamicGraph, MXmlItem& editorGraph, MXmlItem& areaElement, bool saving)
    {
        MXmlStore staticStore(staticGraph, saving);
        staticBands.StoreConstantCount(staticStore);
        MXmlStore dynamicStore(dynamicGraph, saving);
        dynamicBands.StoreConstantCount(dynamicStore);
        MXmlStore editorStore(editorGraph, saving);
        editorState.Store(editorStore);
        MXmlStore areaStore(areaElement, saving);
        areas.Store(areaStore);
    }
};

bool Inside(double v, double low, double high)
{
    return v >= low && v <= high;
}

template <class List>
void Check(const List& list, int maxType)
{
    if (list.GetCount() > 32)
        __builtin_trap();
    for (int i = 0; i < list.GetCount(); ++i)
    {
        const MEqualizerBandPoint& p = list[i];
        const MEqualizerBandPointDynamicSettings& d = p.dynamics;
        if (!Inside(p.X, list.minX, list.maxX) || !Inside(p.Y, list.minY, list.maxY) || !Inside(p.width, 0.0, 1.0) ||
            p.type < 0 || p.type > maxType || p.order < 0 || p.order > 16 || p.harmonicsMaxCount < 0 ||
            p.harmonicsMaxCount > 16 || !std::isfinite(p.harmonicsDepth) || !std::isfinite(p.harmonicsSemitones) ||
            d.mode < 0 || d.mode > 2 || d.shape < 0 || d.shape > 2 || !std::isfinite(d.depth) ||
            !std::isfinite(d.highPassQ) || d.gainShape.items.GetCount() < 1 || p.processX != p.X ||
            p.processWidth != p.width)
            __builtin_trap();
        for (int r = 0; r < d.linkGrid.GetCount(); ++r)
            for (int c = 0; c < d.linkGrid[r].GetCount(); ++c)
                if (!std::isfinite(d.linkGrid[r][c]))
                    __builtin_trap();
    }
}

void Check(const Loaded& loaded)
{
    Check(loaded.staticBands, 9);
    Check(loaded.dynamicBands, 14);
    Check(loaded.editorState, 14);
    if (loaded.staticBands.GetCount() != 6 || loaded.dynamicBands.GetCount() != 8 ||
        !std::isfinite(loaded.areas.alpha) || !std::isfinite(loaded.areas.borderAlpha))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Input input(data, size);
    MXmlItem document;
    try
    {
        document.Load(input.stream);
    }
    catch (MException const&)
    {
        return 0;
    }
    MXmlItem empty;
    MXmlItem* graph = document.GetExistingSubItem(MStringT<60>("Graph"));
    MXmlItem* areas = document.GetExistingSubItem(MStringT<60>("Areas"));
    Loaded loaded;
    try
    {
        MXmlItem& graphElement = graph != nullptr ? *graph : empty;
        loaded.Store(graphElement, graphElement, graphElement, areas != nullptr ? *areas : empty, false);
    }
    catch (MException const&)
    {
        return 0;
    }
    Check(loaded);

    MXmlItem savedStatic(MStringT<60>("Graph"));
    MXmlItem savedDynamic(MStringT<60>("Graph"));
    MXmlItem savedEditor(MStringT<60>("Graph"));
    MXmlItem savedAreas(MStringT<60>("Areas"));
    loaded.Store(savedStatic, savedDynamic, savedEditor, savedAreas, true);
    Loaded again;
    again.Store(savedStatic, savedDynamic, savedEditor, savedAreas, false);
    Check(again);
    if (again.editorState.GetCount() != loaded.editorState.GetCount() ||
        again.areas.areas.GetCount() != loaded.areas.areas.GetCount())
        __builtin_trap();
    return 0;
}
