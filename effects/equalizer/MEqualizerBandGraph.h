#pragma once

#include <iterator>

#include "bitmap/MBitmap.h"
#include "equalizer/MDynamicEqProcessorFilters.h"
#include "equalizer/MEqualizerBandPoint.h"
#include "equalizer/MEqualizerBase.h"
#include "equalizer/MEqualizerCore.h"
#include "filters/MFilter.h"
#include "graphs/MPullPointGraph.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

// The band editor of an equalizer: the pull-point graph over its bands,
// each band a point at (log10 of its frequency, its gain in dB) with its
// width handles and, in the dynamic instance, its dynamic-gain handles.
// Dynamic 0 is the static equalizer (MFilterType), 1 the dynamic one
// (MDynamicEqProcessorFilters::FilterType). The bands belong to the
// equalizer (points is its band list); the editor writes them under the
// equalizer's synchronizer (lock). Main thread.
template <class List, char Dynamic>
class MEqualizerBandGraph : public MPullPointGraph<List>
{
public:
    using Point = typename MPullPointGraph<List>::Point;
    using S = MPullPointGraphShared;

    MEqualizerBandGraph()
    {
        std::uint16_t f = this->pointFlags;
        f &= std::uint16_t(~(S::HeightHandles | S::HeightOneSided | S::WidthOneSided));
        f |= S::HeightOneSided;
        if (Dynamic)
            f |= S::HeightHandles;
        this->pointFlags = f;
        this->pointColors = MEqualizerCore::MEqualizerBandColors;
        this->pointColorCount = 10;
    }

    // Shows the equalizer's bands: its band list, its listened band and its
    // band-held switch. The synchronizer is the equalizer's, asked at every
    // use, so the editor follows each one the equalizer is handed on a
    // rebuild of its owner, as the equalizer's other graphs do.
    template <class Equalizer>
    void Bind(Equalizer& equalizer)
    {
        owner = &equalizer;
        this->points = &equalizer.bands;
        this->currentBandTarget = &equalizer.autoListenBand;
        this->bandListenTarget = &equalizer.autoListenHeld;
        if constexpr (requires { equalizer.bandBitmaps; })
        {
            bitmaps = equalizer.bandBitmaps;
            bitmapCount = int(std::size(equalizer.bandBitmaps));
        }
    }

    // Band index's picture, when the equalizer keeps pictures for its bands.
    MBitmap* PointBitmap(int index) override { return index >= 0 && index < bitmapCount ? &bitmaps[index] : nullptr; }

    // The bound equalizer's synchronizer; unbound, the graph's own lock.
    MSynchronizer* Synchronizer() const override { return owner != nullptr ? owner->GetSynchronizer() : this->lock; }

    // The types that have a width.
    static bool TypeHasWidth(int type)
    {
        if (Dynamic)
            return type != MDynamicEqProcessorFilters::FilterType::LowSlope &&
                   type != MDynamicEqProcessorFilters::FilterType::HighSlope;
        return type != MFilterType::LowPass6 && type != MFilterType::HighPass6 && type != MFilterType::AllPass6;
    }
    // The types that can have a dynamic gain (while the dynamics are on).
    static bool TypeHasGain(int type)
    {
        if (Dynamic)
        {
            using T = MDynamicEqProcessorFilters::FilterType;
            if (type < 0 || type >= T::Count)
                return false;
            int const f = T::Filters[type];
            return !(f == 8 || f == 9 || f == 10 || (f >= 13 && f <= 17));
        }
        return MFilterType::HasGain(type);
    }

    bool HasWidth(Point const& p) const override { return TypeHasWidth(p.type); }
    double GetWidth(Point const& p) const override { return p.width; }
    void SetWidth(Point& p, double w) override { p.width = w; }
    bool HasHeight(Point const& p) const override { return TypeHasGain(p.type) && p.dynamics.enabled; }
    double GetDepth(Point const& p) const override { return p.dynamics.depth; }
    void SetDepth(Point& p, double d) override { p.dynamics.depth = d; }
    MStringT<60> GetWidthText(Point const& p) const override { return p.GetWidthText(); }
    MStringT<60> GetHeightText(Point const& p) const override { return p.GetHeightText(); }

    // The band defaults of a band brought back by a double click; the
    // static instance keeps the dynamics settings.
    void ResetPoint(Point& p) override
    {
        p.width = MEqualizerBandPoint::DefaultWidth;
        p.type = 0;
        p.order = Dynamic ? 5 : 0;
        p.harmonicsDepth = 0.0;
        p.harmonicsMaxCount = MEqualizerBandPoint::MaxHarmonicsCount;
        p.harmonicsSemitones = 12.0;
        for (int k = 0; k < MEqualizerBandPoint::HarmonicSwitchCount; ++k)
            p.harmonicsEnabled[k] = 1;
        p.harmonicsLinear = false;
        p.left = true;
        p.right = true;
        p.mute = false;
        if (Dynamic)
            p.dynamics.Clear(MEqualizerBandPoint::DefaultWidth);
        p.TakeProcessingCopies();
    }

    // The static editor takes presses and clips its painting to the field;
    // the dynamic one takes them in its whole client area and paints two
    // pixels beyond the field.
    bool IsInside(MGraphEditor& editor, MVector2DT<int> p) const override
    {
        if (Dynamic)
            return MPullPointGraph<List>::IsInside(editor, p);
        return editor.InField(p);
    }
    MRectT<int> PaintArea(MGraphEditor& editor) const override
    {
        if (Dynamic)
            return MPullPointGraph<List>::PaintArea(editor);
        return editor.field;
    }

    // The bands are the equalizer's, bound to its parameters: a stored state
    // is loaded into the existing bands (called under the lock), never in
    // place of them, and the processing copies follow.
    void LoadPoints(MXmlStore& store) override { this->points->StoreConstantCount(store); }

    void GetHelpInfo(MXmlItem& item) override
    {
        MPullPointGraph<List>::GetHelpInfo(item);
        item.AddSubItem(MStringT<60>(MControl::HelpInfoControlItemElement))
            ->SetValue(MVariant(
                MStringT<60>("<control>Right mouse button</control> can be used to change filter type of a band.")));
    }

    // The bound equalizer, null before Bind.
    MEqualizerCore* owner = nullptr;
    // The bound equalizer's band pictures, bitmapCount of them (none for
    // the dynamic equalizer).
    MBitmap* bitmaps = nullptr;
    int bitmapCount = 0;
};

// The band editors of the static (parametric) and the dynamic equalizer.
using MParametricEqualizerBandGraph = MEqualizerBandGraph<MParametricEqualizerBase::BandList, 0>;
using MDynamicEqualizerBandGraph = MEqualizerBandGraph<MDynamicEqualizerBase::BandList, 1>;
