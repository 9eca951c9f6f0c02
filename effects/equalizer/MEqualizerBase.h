#pragma once

#include "color/MColor.h"
#include "equalizer/MEqualizerBandPoint.h"
#include "equalizer/MPullPoint.h"
#include "equalizer/MValueQ.h"
#include "text/MString.h"

class MXmlStore;

// The equalizer core shared by the parametric equalizer (Dynamic 0) and the
// dynamic equalizer (Dynamic 1). What it holds so far are the constants
// every equalizer uses and the band model:
//
// - the frequency range as base-10 logarithms of hertz, 20 Hz to 20 kHz,
//   and its geometric middle;
// - the band colours of the band editor;
// - BandPoint, one band, with the instance's filter-type table (the static
//   instance MFilterType, the dynamic one MDynamicEqProcessorFilters::
//   FilterType), and BandList, the bands with the equalizer's ranges
//   (MINEQFREQUENCYLOG..MAXEQFREQUENCYLOG in X, -24..24 dB in Y), stored as
//   "point" children (StoreConstantCount for the equalizer's "Graph",
//   Store for the band editor's saved state).
//
// The statics are constant-initialised, so they hold their values before
// any unit's dynamic initialisation runs, whichever unit of the module is
// initialised first. The band processing and the equalizer's settings join
// with the equalizer itself. The constants are read by any thread.
template <char Variant, char Dynamic>
class MEqualizerBase
{
public:
    // log10(20) and log10(20000).
    static inline double MINEQFREQUENCYLOG = 1.3010299956639813;
    static inline double MAXEQFREQUENCYLOG = 4.301029995663981;
    // The geometric mean of 20 Hz and 20 kHz (to 1e-12), where the filter
    // fitting designs its candidate shapes.
    static constexpr double MiddleFrequency = 632.4555320336765;
    // The band editor keeps one picture per band.
    static constexpr int MaxBandCount = 32;

    // The band colours: five pairs of a light and a dark opaque colour, the
    // light one of hue h at value 120 and the dark one of hue d at value 60
    // (full saturation, hues on the 0..255 circle), (h, d) = (192, 160),
    // (128, 96), (64, 32), (255, 224), (192, 160).
    static constexpr MColor MEqualizerBandColors[10] = {
        {60, 0, 120, 255}, {0, 15, 60, 255}, {0, 120, 120, 255}, {0, 60, 15, 255},  {60, 120, 0, 255},
        {60, 45, 0, 255},  {120, 0, 2, 255}, {60, 0, 45, 255},   {60, 0, 120, 255}, {0, 15, 60, 255}};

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
            this->minX = MINEQFREQUENCYLOG;
            this->maxX = MAXEQFREQUENCYLOG;
            this->minY = -24.0;
            this->maxY = 24.0;
            this->maxCount = MaxBandCount;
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

    // Saves or loads the bands and settings, which come with the bands;
    // until then the equalizer's element stays empty. Main thread.
    void Store(MXmlStore&) {}
};

using MParametricEqualizerBase = MEqualizerBase<0, 0>;
using MDynamicEqualizerBase = MEqualizerBase<0, 1>;
