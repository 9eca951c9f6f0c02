#pragma once

#include <memory>
#include <type_traits>

#include "equalizer/MDynamicEqProcessorFilters.h"
#include "equalizer/MDynamicEqualizerCore.h"
#include "equalizer/MEqualizerBandPoint.h"
#include "equalizer/MEqualizerCore.h"
#include "equalizer/MEqualizerProcessorFilter.h"
#include "equalizer/MPullPoint.h"
#include "equalizer/MValueQ.h"
#include "text/MString.h"

class MXmlStore;

// The equalizer frame, one template for the parametric equalizer (Dynamic
// 0, the side-chain equalizer of the dynamics engine) and the dynamic
// equalizer (Dynamic 1). FilterItem names the element of the instance's
// section list (MEqualizerProcessorFilter::Filter for the static instance)
// and FilterType the vocabulary of its bands' "type" (MFilterType). All the
// frame's work is in MEqualizerCore, and what the dynamic instance adds (the
// cut filters' host parameters, the link grids) in MDynamicEqualizerCore,
// its base instead; this layer adds the typed bands:
//
// - BandPoint, one band, with the instance's filter-type table (the static
//   instance MFilterType, the dynamic one MDynamicEqProcessorFilters::
//   FilterType);
// - BandList, the bands with the equalizer's ranges
//   (MINEQFREQUENCYLOG..MAXEQFREQUENCYLOG in X, -24..24 dB in Y), stored as
//   "point" children (StoreConstantCount for the equalizer's "Graph",
//   Store for the band editor's saved state);
// - MParameterExtEQ, the instance's band parameters (seven a band for the
//   static instance, seventeen for the dynamic one), reached through
//   GetParameterExtension.
//
// The processors (MEqualizerProcessor<0> for the static instance,
// MDynamicEqProcessor for the dynamic one) derive from their instance and
// build and run the sections. Threads as for MEqualizerCore.
template <char Variant, char Dynamic, class FilterItem, class FilterType>
class MEqualizerBase : public std::conditional_t<Dynamic != 0, MDynamicEqualizerCore, MEqualizerCore>
{
public:
    using Filter = FilterItem;
    using Types = FilterType;
    // The band parameters (equalizer/MParameterExtEQ.h); one class for both
    // instances, which differ in their band-type table.
    using MParameterExtEQ = ::MParameterExtEQ;

    // The filter-type table of this instance's bands.
    static MEqualizerBandTypes const& BandTypes()
    {
        return Dynamic ? MEqualizerBandTypes::Dynamic : MEqualizerBandTypes::Static;
    }

    // One band of this instance (see MEqualizerBandPoint).
    class BandPoint : public MEqualizerBandPoint
    {
    public:
        BandPoint() : MEqualizerBandPoint(BandTypes()) {}
    };

    // The bands with the equalizer's ranges; a variable-length load keeps
    // at most MaxBandCount bands. Both loads end with every band's
    // processing copies taken from its position as clamped into the ranges.
    class BandList : public MPullPointList<BandPoint>
    {
    public:
        BandList()
        {
            this->minX = MEqualizerCore::MINEQFREQUENCYLOG;
            this->maxX = MEqualizerCore::MAXEQFREQUENCYLOG;
            this->minY = -24.0;
            this->maxY = 24.0;
            this->maxCount = MEqualizerCore::MaxBandCount;
        }

        void Store(MXmlStore& store)
        {
            MPullPointList<BandPoint>::Store(store);
            if (store.IsLoading())
                TakeProcessingCopies();
        }
        int StoreConstantCount(MXmlStore& store)
        {
            const int n = MPullPointList<BandPoint>::StoreConstantCount(store);
            if (store.IsLoading())
                TakeProcessingCopies();
            return n;
        }
        void TakeProcessingCopies()
        {
            for (int i = 0; i < this->GetCount(); ++i)
                (*this)[i].TakeProcessingCopies();
        }
    };

    // "{0;.2}" of the Q of a width ratio.
    static MStringT<60> RatioToQText(double ratio) { return MValueQ::RatioToQText(ratio); }

    int GetBandPointCount() const override { return bands.GetCount(); }
    MEqualizerBandPoint& GetBandPoint(int index) override { return bands[index]; }
    MEqualizerBandTypes const& GetBandTypes() const override { return BandTypes(); }

    // The bands, in band order; made by Create. Write them under the
    // synchronizer and call RequestInitialize.
    BandList bands;

protected:
    void SetBandPointCount(int count) override
    {
        while (bands.GetCount() < count)
        {
            std::unique_ptr<BandPoint> point(new BandPoint());
            bands.items.Add(point.get());
            point.release();
        }
        if (bands.GetCount() > count)
            bands.items.DeleteAllFrom(count);
    }
    int StoreBandPoints(MXmlStore& graph) override { return bands.StoreConstantCount(graph); }
};

// The static instance (the side-chain equalizer) and the dynamic one.
using MParametricEqualizerBase = MEqualizerBase<0, 0, MEqualizerProcessorFilter::Filter, MFilterType>;
using MDynamicEqualizerBase =
    MEqualizerBase<0, 1, MDynamicEqProcessorFilters::Filter, MDynamicEqProcessorFilters::FilterType>;

// The processor that completes an instance with its signal path; the static
// one is MEqualizerProcessor<0> (MEqualizerProcessor.h), the dynamic one
// MDynamicEqProcessor (MDynamicEqProcessor.h).
template <char Variant>
class MEqualizerProcessor;
