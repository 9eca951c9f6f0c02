#pragma once

#include "containers/MArray.h"
#include "equalizer/MEqualizerBandPointDynamicSettings.h"
#include "equalizer/MPullPoint.h"
#include "text/MString.h"

class MBitmap;
class MXmlStore;

// The filter-type vocabulary of one equalizer instance, as its bands see it:
// the stored name of each type, the lookup of a stored name, which types
// show their width as a percentage, the band's default "Order" and whether
// the band stores its dynamics settings. Two tables exist, one per
// instance; a band keeps a pointer to its instance's table. Constant; any
// thread.
struct MEqualizerBandTypes
{
    const char* const* names; // the name of type t is names[t], t < nameCount
    int nameCount;
    int (*parse)(MStringT<60> const& text); // the type of a name, or -1
    bool (*isQPercentual)(int type);
    int defaultOrder;
    bool storesDynamics;
    // The shelves the default layout puts at the ends of the range.
    const char* lowShelf;
    const char* highShelf;

    // The static equalizer's: MFilterType, of whose names a stored band
    // knows the first ten ("Peak" to "Notch"); "Order" 0; no dynamics; the
    // layout's shelves "LowShelf" and "HighShelf".
    static const MEqualizerBandTypes Static;
    // The dynamic equalizer's: MDynamicEqProcessorFilters::FilterType (15
    // names, the high-order shelves with their width in percent); "Order"
    // 5; the dynamics settings are stored with the band; the layout's
    // shelves "LowShelfHO" and "HighShelfHO".
    static const MEqualizerBandTypes Dynamic;
};

// One band of an equalizer, a point of its band editor: X is log10 of the
// band frequency in Hz, Y the band gain in dB, and the band carries its
// width, filter type, order, channel switches, mute, harmonic series and
// level-dependent settings. Both equalizer instances use this one class
// with their own type table (MEqualizerBase<...>::BandPoint picks it); they
// store the same keys, and types travel between them by name.
//
// The width is a ratio 0..1 of the width control: Q = 20 - 19.95 *
// ratio^(1/4), so 0 is Q 20, 1 is Q 0.05 and DefaultWidth is Q 1/sqrt(2).
//
// The process* fields are the copies the band filters are designed from;
// they follow the edited fields only through TakeProcessingCopies (after a
// load, a reset, a set-up, a parameter hand-over), never while a band is
// dragged. The point is owned by its list; edited on the main thread under
// the equalizer's synchronizer. The fields that band parameters are bound
// to (X, Y, Enabled, the width, the type, the harmonics' depth and
// semitones, the processing copies and the dynamics settings' numbers) may
// also be written atomically from any thread (MRelaxedStore): a copy and
// TakeProcessingCopies read them atomically, so a rebuild can copy a band
// while automation writes it.
class MEqualizerBandPoint : public MPullPoint
{
public:
    static constexpr double DefaultWidth = 0.8746168546108438;
    // The Q written for DefaultWidth is not stored: 20 - 1/sqrt(2), and the
    // distance under which a width counts as that one.
    static constexpr double DefaultWidthQDistance = 19.292893218813454;
    static constexpr double DefaultWidthTolerance = 1e-5;
    // Harmonic switches: entry k - 1 switches harmonic k (or stage k of a
    // pass type, whose stage 0 always exists).
    static constexpr int HarmonicSwitchCount = 16;
    // "Order" and "Harmonics.MaxCount" index the switches: 0..16.
    static constexpr int MaxOrder = HarmonicSwitchCount;
    static constexpr int MaxHarmonicsCount = HarmonicSwitchCount;

    // All fields at their defaults, X and Y at 0, the dynamics settings
    // cleared with DefaultWidth, the processing copies taken.
    explicit MEqualizerBandPoint(MEqualizerBandTypes const& types);
    MEqualizerBandPoint(const MEqualizerBandPoint& other);
    MEqualizerBandPoint& operator=(const MEqualizerBandPoint& other);

    // Saves or loads the band on the store's current element: the point's
    // "X", "Y", "Enabled", then "q" (the Q, not written within 1e-5 of Q
    // 1/sqrt(2); a stored Q is limited to 0.05..20), "type" by name (empty
    // or unknown: "Peak"), "Order", "Harmonics.Depth", "Harmonics.MaxCount",
    // "Harmonics.Semitones", "Harmonics.Linear", "L", "R", "Mute", the child
    // "Harmonics" with "Item<k>" for every switch that is off (a load without
    // the child keeps the switches), and in the dynamic instance the
    // dynamics settings. Everything is written only when it differs from its
    // default, and a missing key loads the default. "Order" and
    // "Harmonics.MaxCount" load limited to 0..16 and "Harmonics.Depth" to
    // -1..1, numbers that are not finite as missing. A load ends with the processing copies taken.
    void Store(MXmlStore& store);

    // The processing copies from X, Y, width and the dynamic depth (relaxed
    // atomic reads and writes: any thread).
    void TakeProcessingCopies();
    // Whether taking the copies would change one (bit for bit).
    bool ProcessingCopiesDiffer() const;

    // "Q " and the width: the Q with two decimals, or for the types shown in
    // percent the width as a percentage ("Q 50.0%").
    MStringT<60> GetWidthText() const;
    // "Dynamic gain {+0.2} dB" of the dynamic depth.
    MStringT<60> GetHeightText() const;

    static double WidthToQ(double width);
    // The width of a Q limited to 0.05..20 (above 20 the narrowest, below
    // 0.05 the widest); DefaultWidth for a Q that is not a number.
    static double QToWidth(double q);

    MEqualizerBandTypes const& GetTypes() const { return *types; }

    double width = DefaultWidth;
    int type = 0; // 0 is "Peak" in both tables
    int order = 0;
    bool left = true;
    bool right = true;
    MBitmap* bitmap = nullptr; // the band's picture slot; set by the equalizer, not owned
    bool mute = false;
    double processX = 0.0;
    double processY = 0.0;
    double processWidth = DefaultWidth;
    double processDynamicGain = 0.0;
    double harmonicsDepth = 0.0;
    int harmonicsMaxCount = MaxHarmonicsCount;
    double harmonicsSemitones = 12.0;
    MArray<char, HarmonicSwitchCount> harmonicsEnabled;
    bool harmonicsLinear = false;
    MEqualizerBandPointDynamicSettings dynamics;

private:
    MEqualizerBandTypes const* types;
};
