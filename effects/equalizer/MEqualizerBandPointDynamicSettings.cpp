/*
 * Holds the cleared values, the copying and the XML form of a dynamic band's level-dependent
 * settings. Clear gives a record its starting values, and Store saves or loads them under
 * "Dynamics." attributes, with the gain curve in a child element and the channel links as one
 * attribute per cell. Values equal to their missing value are left out, so the missing values are
 * part of the stored format. The number helper at the end is shared with the band point.
 */
#include "equalizer/MEqualizerBandPointDynamicSettings.h"

#include <cmath>

#include "equalizer/MPullPoint.h"
#include "text/MKeywordResolver.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace
{

// Has to equal MEqualizerBandPoint::DefaultWidth: the constructor clears both band-pass widths to
// this value, and the band passes its own constant to Store as their missing value. If the two
// differed, an untouched record would write both widths.
constexpr double DefaultWidth = 0.8746168546108438;

// An enumeration by name: saved when not 0 (and a name of the table);
// loaded as absent when the attribute is missing, as unknown when its text
// is empty or not a name of the table.
template <class Enumeration>
void StoreName(MXmlStore& store, MStringKey key, int& value, int absent, int unknown)
{
    const MStringAndHashT<24> name(key);
    if (store.IsSaving())
    {
        // Value 0 is left out, so the caller's absent value has to be 0 as well, or a saved 0
        // would come back as something else. A number outside the table is not written either and
        // loads as absent.
        if (value > 0 && value < Enumeration::Count)
            store->SetAttribute(name, MVariant(Enumeration::Names[value]));
        return;
    }
    if (!store->HasAttribute(name))
    {
        value = absent;
        return;
    }
    const int parsed = Enumeration::ParseString(store->GetAttribute().GetString());
    value = parsed < 0 ? unknown : parsed;
}

} // namespace

int MDynamicBandEqMode::ParseString(MStringT<60> const& text)
{
    static MKeywordResolver<Count, 2, int> resolver(Names);
    return text.IsEmpty() ? -1 : resolver.Get(text);
}

int MDynamicBandEqShape::ParseString(MStringT<60> const& text)
{
    static MKeywordResolver<Count, 2, int> resolver(Names);
    return text.IsEmpty() ? -1 : resolver.Get(text);
}

// Clear also replaces the zero widths of the class initializers and gives the link grid and the
// curve their first content.
MEqualizerBandPointDynamicSettings::MEqualizerBandPointDynamicSettings()
{
    Clear(DefaultWidth);
}

// Fields that band parameters may write are read atomically, one by one. The grid, the curve, the
// switches and the band-pass fields are read plainly, so they must not be edited while a copy is
// made.
MEqualizerBandPointDynamicSettings::MEqualizerBandPointDynamicSettings(const MEqualizerBandPointDynamicSettings& other)
    : enabled(other.enabled), depth(MRelaxedLoad(other.depth)), attack(MRelaxedLoad(other.attack)),
      release(MRelaxedLoad(other.release)), rmsLength(MRelaxedLoad(other.rmsLength)),
      peakHold(MRelaxedLoad(other.peakHold)), threshold(MRelaxedLoad(other.threshold)),
      levelGain(MRelaxedLoad(other.levelGain)), linkChannels(MRelaxedLoad(other.linkChannels)),
      detectorDelay(MRelaxedLoad(other.detectorDelay)), transient(MRelaxedLoad(other.transient)),
      linkGrid(other.linkGrid), linkGridEnabled(other.linkGridEnabled), mode(other.mode), shape(other.shape),
      inputMeasurement(other.inputMeasurement), sideChain(other.sideChain), highPass(other.highPass),
      highPassQ(other.highPassQ), lowPass(other.lowPass), lowPassQ(other.lowPassQ),
      bandPassEnabled(other.bandPassEnabled), gainShape(other.gainShape), gainShapeEnabled(other.gainShapeEnabled),
      gainShapeShift(other.gainShapeShift), gainShapeScale(other.gainShapeScale),
      harmonicsByFundamental(other.harmonicsByFundamental)
{
}

// The target is written with plain stores, so it must not be in use on another thread. A new
// setting needs a line here, in the copy constructor, in Clear and in Store.
MEqualizerBandPointDynamicSettings&
MEqualizerBandPointDynamicSettings::operator=(const MEqualizerBandPointDynamicSettings& other)
{
    if (this == &other)
        return *this;
    enabled = other.enabled;
    depth = MRelaxedLoad(other.depth);
    attack = MRelaxedLoad(other.attack);
    release = MRelaxedLoad(other.release);
    rmsLength = MRelaxedLoad(other.rmsLength);
    peakHold = MRelaxedLoad(other.peakHold);
    threshold = MRelaxedLoad(other.threshold);
    levelGain = MRelaxedLoad(other.levelGain);
    linkChannels = MRelaxedLoad(other.linkChannels);
    detectorDelay = MRelaxedLoad(other.detectorDelay);
    transient = MRelaxedLoad(other.transient);
    linkGrid = other.linkGrid;
    linkGridEnabled = other.linkGridEnabled;
    mode = other.mode;
    shape = other.shape;
    inputMeasurement = other.inputMeasurement;
    sideChain = other.sideChain;
    highPass = other.highPass;
    highPassQ = other.highPassQ;
    lowPass = other.lowPass;
    lowPassQ = other.lowPassQ;
    bandPassEnabled = other.bandPassEnabled;
    gainShape = other.gainShape;
    gainShapeEnabled = other.gainShapeEnabled;
    gainShapeShift = other.gainShapeShift;
    gainShapeScale = other.gainShapeScale;
    harmonicsByFundamental = other.harmonicsByFundamental;
    return *this;
}

void MEqualizerBandPointDynamicSettings::Clear(double widthRatio)
{
    // With the dynamics on, the band editor offers the dynamic-gain handles for types that have a
    // gain, even while the depth is still 0 dB.
    enabled = true;
    depth = 0.0;
    attack = 0.0;
    release = 0.0;
    rmsLength = 0.002;
    peakHold = 0.002;
    threshold = 0.0;
    levelGain = 0.0;
    linkChannels = 1.0;
    detectorDelay = 0.0;
    transient = 0.0;
    // SetCount keeps existing cells and sets only new ones to 1. Emptying the grid first therefore
    // resets it: a link of 0.5 in cell 0,0 would survive SetCount(2, 2) alone.
    linkGrid.SetCount(0, 0);
    linkGrid.SetCount(2, 2);
    linkGridEnabled = false;
    mode = MDynamicBandEqMode::FilteredCompensated;
    shape = MDynamicBandEqShape::Squared;
    inputMeasurement = false;
    sideChain = false;
    highPass = MinFrequencyLog;
    highPassQ = widthRatio;
    lowPass = MaxFrequencyLog;
    lowPassQ = widthRatio;
    bandPassEnabled = false;
    gainShape.AddEnvelopePoints(0.0, 1.0);
    gainShapeEnabled = false;
    gainShapeShift = 0.0;
    gainShapeScale = 1.0;
    harmonicsByFundamental = false;
}

// The last argument of each call is both the value left out on saving and the one a missing
// attribute loads. Changing it changes what records already saved mean.
void MEqualizerBandPointDynamicSettings::Store(MXmlStore& store, double widthRatio)
{
    store.Store("Dynamics.Enabled", enabled, true);
    MEqualizerStoreNumber(store, "Dynamics.Depth", depth, 0.0);
    MEqualizerStoreNumber(store, "Dynamics.Attack", attack, 0.0);
    MEqualizerStoreNumber(store, "Dynamics.Release", release, 0.0);
    MEqualizerStoreNumber(store, "Dynamics.RMSLength", rmsLength, 0.002);
    MEqualizerStoreNumber(store, "Dynamics.PeakHold", peakHold, 0.002);
    MEqualizerStoreNumber(store, "Dynamics.Threshold", threshold, 0.0);
    MEqualizerStoreNumber(store, "Dynamics.LevelGain", levelGain, 0.0);
    MEqualizerStoreNumber(store, "Dynamics.LinkChannels", linkChannels, 1.0);
    MEqualizerStoreNumber(store, "Dynamics.DetectorDelay", detectorDelay, 0.0);
    MEqualizerStoreNumber(store, "Dynamics.Transient", transient, 0.0);
    StoreName<MDynamicBandEqMode>(store, "Dynamics.Mode", mode, MDynamicBandEqMode::FilteredCompensated,
                                  MDynamicBandEqMode::FilteredCompensated);
    // Linear is 0 and so never written, which is why a missing name has to mean Linear. A cleared
    // record is Squared and writes that name.
    StoreName<MDynamicBandEqShape>(store, "Dynamics.Shape", shape, MDynamicBandEqShape::Linear,
                                   MDynamicBandEqShape::Squared);
    store.Store("Dynamics.InputMeasurement", inputMeasurement, false);
    store.Store("Dynamics.SideChain", sideChain, false);
    store.Store("Dynamics.BandPassEnabled", bandPassEnabled, false);
    MEqualizerStoreNumber(store, "Dynamics.HighPass", highPass, MinFrequencyLog);
    // Stored as the ratio itself, unlike the band's own "q": a width of 0.0625 is written as
    // 0.0625 here, but as Q 10.025 there.
    MEqualizerStoreNumber(store, "Dynamics.HighPassQ", highPassQ, widthRatio);
    MEqualizerStoreNumber(store, "Dynamics.LowPass", lowPass, MaxFrequencyLog);
    MEqualizerStoreNumber(store, "Dynamics.LowPassQ", lowPassQ, widthRatio);
    store.Store("Dynamics.GainShapeEnabled", gainShapeEnabled, false);
    MEqualizerStoreNumber(store, "Dynamics.GainShapeShift", gainShapeShift, 0.0);
    MEqualizerStoreNumber(store, "Dynamics.GainShapeScale", gainShapeScale, 1.0);

    // The curve's element. A load without one reads the curve from an empty
    // element (the document being read is left as it is).
    static const MStringT<60> shapeName("DynamicGainShape");
    if (store.IsSaving())
    {
        MXmlStore curve(store, shapeName);
        gainShape.Store(curve, 1);
    }
    else
    {
        // Declared before the curve store that may refer to it, so it is destroyed after that
        // store.
        MXmlItem empty(shapeName);
        MXmlItem* element = store->GetExistingSubItem(shapeName);
        MXmlStore curve(store, element != nullptr ? *element : empty);
        gainShape.Store(curve, 1);
        // Reached with a missing element as well as with one that holds no points; either way the
        // curve ends up as the straight line.
        if (gainShape.items.GetCount() == 0)
            gainShape.AddEnvelopePoints(0.0, 1.0);
    }

    // The switch has to be stored before the cells, since a load decides by it whether to read
    // them. With the grid off, saving drops the cell values and loading leaves the cells in memory
    // as they were.
    store.Store("Dynamics.LinkGridEnabled", linkGridEnabled, false);
    if (linkGridEnabled)
        StoreLinkGrid(store);
    store.Store("Dynamics.HarmonicsByFundamental", harmonicsByFundamental, false);
}

// Up to 11 channels the indices end at 10 and joined names stay distinct. Index 11 brings the
// first clash: cells 1,11 and 11,1 would both be "LinkGrid111", so from 12 channels on they become
// "LinkGrid1_11" and "LinkGrid11_1".
MStringT<60> MEqualizerBandPointDynamicSettings::LinkCellName(int row, int column, int channels)
{
    MStringT<60> name("LinkGrid");
    name << MStringT<60>(row);
    if (channels >= SeparatedLinkNamesFrom)
        name << MStringT<60>("_");
    name << MStringT<60>(column);
    return name;
}

// The grid is never resized here, so it needs its final size before a load: a 2 x 2 grid reads
// only cells 00, 01, 10 and 11 and ignores others in the element.
void MEqualizerBandPointDynamicSettings::StoreLinkGrid(MXmlStore& store)
{
    // The grid is square as the equalizer sizes it; the larger of its two
    // extents decides the naming, so no two cells share a name.
    int channels = linkGrid.GetCount();
    for (int i = 0; i < linkGrid.GetCount(); ++i)
        channels = linkGrid[i].GetCount() > channels ? linkGrid[i].GetCount() : channels;
    const bool separated = channels >= SeparatedLinkNamesFrom;
    for (int i = 0; i < linkGrid.GetCount(); ++i)
    {
        auto& row = linkGrid[i];
        for (int j = 0; j < row.GetCount(); ++j)
        {
            float& cell = row[j];
            const MStringAndHashT<24> name(LinkCellName(i, j, channels));
            if (store.IsSaving())
            {
                // The float nearest to 1 is about 6e-8 away, so in effect only an exact 1 is left
                // out. A NaN fails the comparison too, is not written and loads as 1.
                if (std::fabs(static_cast<double>(cell) - 1.0) >= 1e-10)
                    store->SetAttribute(name, MVariant(cell));
                continue;
            }
            // A grid of separated names may come from a build that joined
            // them: such a cell is read under the joined name when the
            // separated one is missing.
            cell = 1.0f;
            if (store->HasAttribute(name))
                cell = store->GetAttribute().GetFloat();
            else if (separated)
            {
                // A channel count of 0 is below the limit and so yields the joined name.
                const MStringAndHashT<24> joined(LinkCellName(i, j, 0));
                if (store->HasAttribute(joined))
                    cell = store->GetAttribute().GetFloat();
            }
            // Covers both names, so an infinite or NaN link becomes a full link.
            if (!std::isfinite(cell))
                cell = 1.0f;
        }
    }
}

// The check runs after the read and only on loading. The band point relies on it: a NaN harmonics
// depth would slip through its -1 to 1 limit, because both comparisons are false, but here it has
// already become 0.
void MEqualizerStoreNumber(MXmlStore& store, MStringKey key, double& value, double absent)
{
    store.Store(key, value, absent);
    if (store.IsLoading() && !std::isfinite(value))
        value = absent;
}
