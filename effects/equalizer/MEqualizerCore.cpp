/*
 * Keeps the equalizer's settings consistent and turns the two global cut settings into filter
 * cascades, while the bands themselves are reached through virtual calls that the instance
 * answers. Create lays out the bands and binds their parameters, Setup supplies rate and channels,
 * and Store saves or reloads the settings. These paths write under Access, which takes the
 * synchronizer and then the build lock. Changes end in the changed flag. Setup and
 * RequestInitialize then also offer an immediate rebuild, after the locks are released, whereas
 * the band parameter calls take no lock here and only ask for one.
 */
#include "equalizer/MEqualizerCore.h"

#include <cmath>

#include "crossovers/MHigherOrderFilterDefinitions.h"
#include "equalizer/MHighPassType.h"
#include "equalizer/MParameterExtEQ.h"
#include "runtime/MException.h"
#include "text/MStringAndHash.h"
#include "threads/MSynchronizer.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace
{
// 1/sqrt(2), the Q of a single maximally flat second-order section. Steeper slopes take one Q per
// section from the definition table instead.
constexpr double ButterworthQ = 0.7071067811865476;

// An unknown name falls back to type 0, so the result can always be stored in a band's type.
int TypeOfName(MEqualizerBandPoint const& band, const char* name)
{
    const int type = band.GetTypes().parse(MStringT<60>(name));
    return type < 0 ? 0 : type;
}

// Resets every field of a band but its position and enabled switch; the
// "Order" and the dynamics settings as the band's instance defaults them.
void ResetBand(MEqualizerBandPoint& band)
{
    band.width = MEqualizerBandPoint::DefaultWidth;
    band.type = 0;
    band.order = band.GetTypes().defaultOrder;
    // Bands of an instance without stored dynamics leave these settings untouched.
    if (band.GetTypes().storesDynamics)
        band.dynamics.Clear(MEqualizerBandPoint::DefaultWidth);
    band.harmonicsDepth = 0.0;
    band.harmonicsMaxCount = MEqualizerBandPoint::MaxHarmonicsCount;
    band.harmonicsSemitones = 12.0;
    for (char& on : band.harmonicsEnabled)
        on = 1;
    band.harmonicsLinear = false;
    band.left = true;
    band.right = true;
    band.mute = false;
    band.Y = 0.0;
}

// One cascade of the given slope at f: "Off" no section, index 1 one
// first-order section, index k >= 2 the k - 1 Butterworth sections.
void DesignCut(MMultiFilter<MEqualizerCore::MaxCutSections>& cascade, int type, MFilterType::Enum firstOrder,
               MFilterType::Enum secondOrder, double f, double rate)
{
    // Clamping keeps type - 2 inside the definition table whatever index a setting holds.
    type = type < 0 ? 0 : (type >= MHighPassType::Count ? MHighPassType::Count - 1 : type);
    cascade.count = 0;
    if (type == 1)
    {
        cascade.sections[0].Initialize(firstOrder, 0.0, f, rate, ButterworthQ);
        cascade.count = 1;
    }
    else if (type >= 2)
    {
        // The table starts at the first slope built from second-order sections, hence the shift by
        // 2: type 2 reads row 0, one section, and type 4 reads row 2, three sections. Each section
        // has the same corner and its own Q, and only together do they give the Butterworth
        // response.
        const MHigherOrderFilterDefinition& row = MHigherOrderFilterDefinitions[type - 2];
        for (int k = 0; k < row.count; ++k)
            cascade.sections[k].Initialize(secondOrder, 0.0, f, rate, row.q[k]);
        cascade.count = row.count;
    }
}

// Serves both cuts; names and parse must belong to the same slope list. The caller holds the
// locks.
void StoreCut(MXmlStore& store, MStringKey frequencyKey, MStringKey typeKey, MEqualizerCore::CutSetting& cut,
              double defaultFrequency, const char* const* names, int (*parse)(MStringT<60> const&))
{
    store.Store(frequencyKey, cut.frequencyLog, defaultFrequency);
    // A loaded infinity or NaN would otherwise spread through every later frequency calculation.
    if (store.IsLoading() && !std::isfinite(cut.frequencyLog))
        cut.frequencyLog = defaultFrequency;
    const MStringAndHashT<24> key(typeKey);
    if (store.IsSaving())
    {
        // The high-pass count bounds the low-pass index too, so both name lists must have the same
        // number of slopes.
        const int type = cut.type < 0 ? 0 : (cut.type >= MHighPassType::Count ? MHighPassType::Count - 1 : cut.type);
        store->SetAttribute(key, MVariant(names[type]));
    }
    else if (store->HasAttribute(key))
    {
        const int type = parse(store->GetAttribute().GetString());
        // Text that names no slope gives index 2, the 12 dB slope. Without the attribute this
        // branch is not reached and the current slope stays.
        cut.type = type < 0 ? 2 : type;
    }
}
} // namespace

// Each lock is recorded only once it is taken, so the destructor releases just what this scope
// holds. If a single try gets the synchronizer but not the build lock, Held() is false and the
// synchronizer stays held until the scope ends.
MEqualizerCore::Access::Access(const MEqualizerCore& equalizer, bool wait)
{
    MSynchronizer* const lock = equalizer.GetSynchronizer();
    if (lock != nullptr)
    {
        if (!lock->Enter(wait, 1, false))
        {
            if (wait)
                MThrowCouldNotAcquireLock();
            return;
        }
        synchronizer = lock;
    }
    if (!equalizer.buildLock.Enter(wait, 1, false))
        return;
    build = &equalizer.buildLock;
    held = true;
}

MEqualizerCore::Access::~Access()
{
    // Released in the reverse of the order taken.
    if (build != nullptr)
        build->Exit(1);
    if (synchronizer != nullptr)
        synchronizer->Exit(1);
}

// The band access is still pure virtual during this constructor, so the bands have to wait for
// Create. The extension is the last member declared, so the other members already exist when it
// receives this object.
MEqualizerCore::MEqualizerCore() : parameterExtension(std::make_unique<MParameterExtEQ>(*this))
{
    // At these end points an activated cut still does not run: 20 Hz lies below the 21 Hz limit of
    // DesignCutFilters and 20 kHz above its 19999 Hz limit.
    highPassCut.frequencyLog = MINEQFREQUENCYLOG;
    lowPassCut.frequencyLog = MAXEQFREQUENCYLOG;
}

// Defined here because the header only forward-declares MParameterExtEQ, and unique_ptr needs the
// complete type to delete it.
MEqualizerCore::~MEqualizerCore() = default;

void MEqualizerCore::Create(MModule& theModule, int theBandCount, char theParallelAllowed)
{
    Create(&theModule, theBandCount, theParallelAllowed);
}

void MEqualizerCore::Create(MModule* theModule, int theBandCount, char theParallelAllowed)
{
    // A band point keeps a pointer to one of the 32 picture slots, and the
    // section storage is sized for this count.
    if (theBandCount < 1 || theBandCount > MaxBandCount)
        throw MException(MStringT<60>("An equalizer has from 1 to 32 bands."), MException::InvalidArgument);
    // A nonzero band count doubles as the mark that Create has run.
    if (bandCount != 0)
        throw MException(MStringT<60>("The equalizer's bands are made once."), MException::InvalidArgument);
    module = theModule;
    parallelAllowed = theParallelAllowed;
    {
        Access access(*this, true);
        bandCount = theBandCount;
        // The parameters must exist before LayOutBands, whose last step binds them to the band
        // points.
        parameterExtension->Create(*this, MStringT<60>());
        LayOutBands(0);
    }
    Created();
}

void MEqualizerCore::Setup(int theChannels, double theSampleRate)
{
    {
        Access access(*this, true);
        channels.store(theChannels, std::memory_order_relaxed);
        sampleRate = theSampleRate;
        // A rate below 1, or NaN, gives false.
        rated.store(theSampleRate >= 1.0, std::memory_order_release);
        PrepareBandsForChannels(theChannels);
        TakeProcessingCopies();
        RaiseChanged();
    }
    // Outside the scope above, since a rebuild takes the same two locks itself.
    RebuildOffAudioThread();
}

void MEqualizerCore::Initialize()
{
    ClearChanged();
    NotifyChanged();
}

bool MEqualizerCore::ProcessUpdate()
{
    // Reading and clearing in one exchange means a request raised meanwhile by another thread is
    // either reported now or kept for the next call.
    return repaintRequest.exchange(0, std::memory_order_acq_rel) != 0;
}

void MEqualizerCore::ActivateHP()
{
    Access access(*this, true);
    highPassCut.activated = true;
    RaiseChanged();
}

void MEqualizerCore::ActivateLP()
{
    Access access(*this, true);
    lowPassCut.activated = true;
    RaiseChanged();
}

void MEqualizerCore::InitEqualizerGraph(char force)
{
    {
        Access access(*this, true);
        LayOutBands(force);
    }
}

// The caller must hold the locks. Even when the layout is kept, the copies are retaken and the
// parameters bound again.
void MEqualizerCore::LayOutBands(char force)
{
    if (force || GetBandPointCount() != bandCount)
    {
        SetBandPointCount(bandCount);
        const int n = bandCount;
        if (n == 3)
        {
            MEqualizerBandPoint& low = GetBandPoint(0);
            MEqualizerBandPoint& middle = GetBandPoint(1);
            MEqualizerBandPoint& high = GetBandPoint(2);
            low.type = TypeOfName(low, low.GetTypes().lowShelf);
            low.X = 2.3010299956639813; // 200 Hz
            low.Y = -3.0;
            high.type = TypeOfName(high, high.GetTypes().highShelf);
            high.X = 4.0; // 10 kHz
            high.Y = -3.0;
            middle.type = TypeOfName(middle, "Peak");
            middle.X = low.X * 0.5 + 2.0; // the geometric mean of 200 Hz and 10 kHz, about 1414 Hz
            middle.Y = 3.0;
            for (int j = 0; j < 3; ++j)
            {
                GetBandPoint(j).width = 0.9;
                GetBandPoint(j).Enabled = false;
            }
        }
        else
        {
            // Dividing by n + 1 keeps the bands off both ends of the range, evenly spaced in log
            // frequency. With n = 4 the step is 0.6, which puts them near 80, 317, 1262 and 5024
            // Hz, and band 2 is the enabled one.
            const double step = (MAXEQFREQUENCYLOG - MINEQFREQUENCYLOG) / (n + 1);
            for (int j = 0; j < n; ++j)
            {
                MEqualizerBandPoint& band = GetBandPoint(j);
                ResetBand(band);
                band.X = MINEQFREQUENCYLOG + (j + 1) * step;
                band.Enabled = j == n / 2;
            }
            // With a single band, first and last are the same point and the high shelf, set last,
            // wins. No bands at all occurs when the layout is asked for before Create.
            if (n > 0)
            {
                MEqualizerBandPoint& first = GetBandPoint(0);
                MEqualizerBandPoint& last = GetBandPoint(n - 1);
                first.type = TypeOfName(first, first.GetTypes().lowShelf);
                last.type = TypeOfName(last, last.GetTypes().highShelf);
            }
        }
    }
    TakeProcessingCopies();
    // The band points may be new: the parameters follow them.
    parameterExtension->UpdateParameterAssociations();
}

void MEqualizerCore::Store(MXmlStore& store)
{
    if (bandCount == 0)
        return;
    {
        Access access(*this, true);
        if (store.IsLoading())
        {
            // Forced, so that settings missing from the stored element do not leave the previous
            // positions and types in place.
            LayOutBands(1);
            for (int i = 0; i < GetBandPointCount(); ++i)
                GetBandPoint(i).Enabled = false;
        }
        {
            MXmlStore graph(store, MStringT<60>("Graph"));
            StoreBandPoints(graph);
        }
        {
            MXmlStore areasStore(store, MStringT<60>("Areas"));
            areas.Store(areasStore);
        }
        // Restores the default layout only if the band list no longer has the expected count;
        // otherwise it just refreshes the copies and bindings. This happens on a save as well.
        LayOutBands(0);
        store.Store("AutoListenEnabled", autoListenEnabled, (char)0);
        if (highPassCut.activated)
            StoreCut(store, "HighPassF", "HighPassType", highPassCut, MINEQFREQUENCYLOG, MHighPassType::Names,
                     &MHighPassType::ParseString);
        if (lowPassCut.activated)
            StoreCut(store, "LowPassF", "LowPassType", lowPassCut, MAXEQFREQUENCYLOG, MLowPassType::Names,
                     &MLowPassType::ParseString);
        // A save changes no setting, so it asks for no rebuild.
        if (store.IsSaving())
            return;
        TakeProcessingCopies();
        CutsLoaded();
    }
    RequestInitialize();
}

void MEqualizerCore::RequestInitialize()
{
    RaiseChanged();
    RebuildOffAudioThread();
}

void MEqualizerCore::BandParameterChanged()
{
    RequestRebuild();
    NotifyChanged();
}

// Unlike BandParameterChanged, this bypasses the virtual RequestRebuild, so no processor override
// starts work for a value the filters do not use yet.
void MEqualizerCore::BandParameterEdited()
{
    RaiseChanged();
    NotifyChanged();
}

void MEqualizerCore::BandGainChanged(int band, double gainDb)
{
    RequestBandGain(band, gainDb);
    NotifyChanged();
}

void MEqualizerCore::TakeProcessingCopies()
{
    for (int i = 0; i < GetBandPointCount(); ++i)
        GetBandPoint(i).TakeProcessingCopies();
}

bool MEqualizerCore::ProcessingCopiesDiffer()
{
    for (int i = 0; i < GetBandPointCount(); ++i)
        if (GetBandPoint(i).ProcessingCopiesDiffer())
            return true;
    return false;
}

void MEqualizerCore::DesignCutFilters(CutFilters& cuts) const
{
    DesignCutFilters(cuts, highPassCut, lowPassCut);
}

void MEqualizerCore::DesignCutFilters(CutFilters& cuts, CutSetting const& highPass, CutSetting const& lowPass) const
{
    // Both outputs are cleared first, so each early exit or failed range test below leaves its
    // cascade off with no section in use.
    cuts.highPassOn = 0;
    cuts.lowPassOn = 0;
    cuts.highPass.count = 0;
    cuts.lowPass.count = 0;
    // A soloed band or an audition is heard without the cuts.
    if (IsSoloing() || listening)
        return;
    const double rate = sampleRate;
    if (highPass.activated)
    {
        const double f = std::pow(10.0, highPass.frequencyLog);
        // The upper limit keeps the corner just under half the sample rate: at 32 kHz it is 15968
        // Hz, so a cut at 18 kHz does not run. A NaN corner fails the comparisons and also leaves
        // the cut off.
        if (f >= 21.0 && 0.499 * rate >= f)
        {
            cuts.highPassOn = 1;
            DesignCut(cuts.highPass, highPass.type, MFilterType::HighPass6, MFilterType::HighPass, f, rate);
        }
    }
    if (lowPass.activated)
    {
        const double f = std::pow(10.0, lowPass.frequencyLog);
        if (f <= 19999.0 && 0.499 * rate >= f)
        {
            cuts.lowPassOn = 1;
            DesignCut(cuts.lowPass, lowPass.type, MFilterType::LowPass6, MFilterType::LowPass, f, rate);
        }
    }
}
