/*
 * Keeps the edited state of an equalizer band next to the copies its filters are designed from,
 * and moves the band to and from an XML store. Editing changes X, Y, width and the dynamic depth;
 * TakeProcessingCopies then carries those four over, and ProcessingCopiesDiffer tells whether that
 * is still due. Store handles saving and loading in one pass and takes the copies as the last step
 * of a load. What differs between the static and dynamic equalizer comes from the type table the
 * band points to.
 */
#include "equalizer/MEqualizerBandPoint.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "filters/MFilter.h"
#include "equalizer/MDynamicEqProcessorFilters.h"
#include "equalizer/MValueQ.h"
#include "text/MKeywordResolver.h"
#include "text/MLocale.h"
#include "text/MStringAndHash.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace
{

// The static equalizer offers the first ten section types, "Peak" to
// "Notch"; the all-passes and the types without a name are not band types.
constexpr int StaticBandTypeCount = 10;

// The resolver is built from the name table on the first call and reused afterwards. Empty text is
// answered with -1 before the lookup, and Store turns a negative result into type 0.
int ParseStaticType(MStringT<60> const& text)
{
    static MKeywordResolver<StaticBandTypeCount, 2, int> resolver(MFilterType::Names);
    return text.IsEmpty() ? -1 : resolver.Get(text);
}

bool StaticIsQPercentual(int type)
{
    return MFilterType::IsQPercentual(type);
}

bool DynamicIsQPercentual(int type)
{
    return MDynamicEqProcessorFilters::FilterType::IsQPercentual(type);
}

int Limit(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

} // namespace

const MEqualizerBandTypes MEqualizerBandTypes::Static = {
    MFilterType::Names, StaticBandTypeCount, &ParseStaticType, &StaticIsQPercentual, 0, false, "LowShelf", "HighShelf"};

const MEqualizerBandTypes MEqualizerBandTypes::Dynamic = {MDynamicEqProcessorFilters::FilterType::Names,
                                                          MDynamicEqProcessorFilters::FilterType::Count,
                                                          &MDynamicEqProcessorFilters::FilterType::ParseString,
                                                          &DynamicIsQPercentual,
                                                          5,
                                                          true,
                                                          "LowShelfHO",
                                                          "HighShelfHO"};

// The band keeps only the table's address, so the table has to outlive it, as the two static
// tables do. The harmonic switches have no initializer in the class and are switched on here.
MEqualizerBandPoint::MEqualizerBandPoint(MEqualizerBandTypes const& theTypes) : types(&theTypes)
{
    order = theTypes.defaultOrder;
    for (char& on : harmonicsEnabled)
        on = 1;
    TakeProcessingCopies();
}

// Each field that automation may write is loaded atomically on its own, so the copy is not a
// snapshot: X and width can stem from different moments. The processing copies are taken over as
// they are, not renewed, so a source whose copies lag behind its edits gives a band that lags too.
// A new field has to be added both here and in the assignment.
MEqualizerBandPoint::MEqualizerBandPoint(const MEqualizerBandPoint& other)
    : MPullPoint(other), width(MRelaxedLoad(other.width)), type(MRelaxedLoad(other.type)), order(other.order),
      left(other.left), right(other.right), bitmap(other.bitmap), mute(other.mute),
      processX(MRelaxedLoad(other.processX)), processY(MRelaxedLoad(other.processY)),
      processWidth(MRelaxedLoad(other.processWidth)), processDynamicGain(MRelaxedLoad(other.processDynamicGain)),
      harmonicsDepth(MRelaxedLoad(other.harmonicsDepth)), harmonicsMaxCount(other.harmonicsMaxCount),
      harmonicsSemitones(MRelaxedLoad(other.harmonicsSemitones)), harmonicsEnabled(other.harmonicsEnabled),
      harmonicsLinear(other.harmonicsLinear), dynamics(other.dynamics), types(other.types)
{
}

// Only the reads from the source are atomic; the target is written with plain stores, so no other
// thread may be using it meanwhile.
MEqualizerBandPoint& MEqualizerBandPoint::operator=(const MEqualizerBandPoint& other)
{
    if (this == &other)
        return *this;
    MPullPoint::operator=(other);
    width = MRelaxedLoad(other.width);
    type = MRelaxedLoad(other.type);
    order = other.order;
    left = other.left;
    right = other.right;
    bitmap = other.bitmap;
    mute = other.mute;
    processX = MRelaxedLoad(other.processX);
    processY = MRelaxedLoad(other.processY);
    processWidth = MRelaxedLoad(other.processWidth);
    processDynamicGain = MRelaxedLoad(other.processDynamicGain);
    harmonicsDepth = MRelaxedLoad(other.harmonicsDepth);
    harmonicsMaxCount = other.harmonicsMaxCount;
    harmonicsSemitones = MRelaxedLoad(other.harmonicsSemitones);
    harmonicsEnabled = other.harmonicsEnabled;
    harmonicsLinear = other.harmonicsLinear;
    dynamics = other.dynamics;
    // The type number has a meaning only in its own table, so the table moves together with the
    // type.
    types = other.types;
    return *this;
}

// A ratio of 0.0625 has the fourth root 0.5, which gives 20 - 9.975 = Q 10.025.
double MEqualizerBandPoint::WidthToQ(double ratio)
{
    return 20.0 - 19.95 * std::sqrt(std::sqrt(ratio));
}

double MEqualizerBandPoint::QToWidth(double q)
{
    // A NaN would pass the limits below unchanged, since its comparisons are false, so it is
    // caught first.
    if (std::isnan(q))
        return DefaultWidth;
    // A Q above 20 would land on the width of its mirror image below 20
    // (40 on Q 0.05): the range ends hold instead.
    q = q > 20.0 ? 20.0 : (q < 0.05 ? 0.05 : q);
    // The factors are 1/19.95 and 20/19.95, so e is the fourth root of the ratio with its sign
    // turned; the even power drops the sign. Q 10.025 gives e = -0.5 and ratio 0.0625. Rounding
    // near Q 0.05 could end just above 1, hence the cap.
    const double e = q * 0.050125313283208024 - 1.0025062656641606;
    const double ratio = (e * e) * (e * e);
    return ratio > 1.0 ? 1.0 : ratio;
}

void MEqualizerBandPoint::TakeProcessingCopies()
{
    MRelaxedStore(processX, MRelaxedLoad(X));
    MRelaxedStore(processY, MRelaxedLoad(Y));
    MRelaxedStore(processWidth, MRelaxedLoad(width));
    MRelaxedStore(processDynamicGain, MRelaxedLoad(dynamics.depth));
}

bool MEqualizerBandPoint::ProcessingCopiesDiffer() const
{
    auto const differ = [](double a, double b)
    {
        // Comparing bits makes 0.0 and -0.0 differ, while an identical NaN counts as unchanged.
        return std::bit_cast<std::uint64_t>(a) != std::bit_cast<std::uint64_t>(b);
    };
    return differ(MRelaxedLoad(X), MRelaxedLoad(processX)) || differ(MRelaxedLoad(Y), MRelaxedLoad(processY)) ||
           differ(MRelaxedLoad(width), MRelaxedLoad(processWidth)) ||
           differ(MRelaxedLoad(dynamics.depth), MRelaxedLoad(processDynamicGain));
}

void MEqualizerBandPoint::Store(MXmlStore& store)
{
    MPullPoint::Store(store);

    static constexpr MStringKey QKey("q");
    if (store.IsSaving())
    {
        // d is 20 - Q, so the tolerance applies on the Q scale, not to the ratio.
        const double d = 19.95 * std::sqrt(std::sqrt(width));
        if (std::fabs(DefaultWidthQDistance - d) > DefaultWidthTolerance)
            store->SetAttribute(MStringAndHashT<24>(QKey), MVariant(20.0 - d));
    }
    else if (store->HasAttribute(MStringAndHashT<24>(QKey)))
    {
        width = QToWidth(store->GetAttribute().GetDouble());
    }
    else
        width = DefaultWidth;

    static constexpr MStringKey TypeKey("type");
    if (store.IsSaving())
    {
        // Type 0 and numbers outside the table write nothing and so load as 0; the upper test also
        // keeps names[type] within the table.
        if (type > 0 && type < types->nameCount)
            store->SetAttribute(MStringAndHashT<24>(TypeKey), MVariant(types->names[type]));
    }
    else if (store->HasAttribute(MStringAndHashT<24>(TypeKey)))
    {
        const int parsed = types->parse(store->GetAttribute().GetString());
        type = parsed < 0 ? 0 : parsed;
    }
    else
        type = 0;

    // The missing value depends on the table: a dynamic band of order 5 writes no "Order", and a
    // static band loading that element gets 0.
    store.Store("Order", order, types->defaultOrder);
    MEqualizerStoreNumber(store, "Harmonics.Depth", harmonicsDepth, 0.0);
    store.Store("Harmonics.MaxCount", harmonicsMaxCount, MaxHarmonicsCount);
    MEqualizerStoreNumber(store, "Harmonics.Semitones", harmonicsSemitones, 12.0);
    store.Store("Harmonics.Linear", harmonicsLinear, false);
    store.Store("L", left, true);
    store.Store("R", right, true);
    store.Store("Mute", mute, false);
    if (store.IsLoading())
    {
        // Both count switches of the harmonic series (and a pass type's
        // stages): a stored value beyond them is of no use and would reach
        // past the switches.
        order = Limit(order, 0, MaxOrder);
        harmonicsMaxCount = Limit(harmonicsMaxCount, 0, MaxHarmonicsCount);
        // Each harmonic has the gain of the one before times the depth: a
        // depth beyond 1 in magnitude would let the series grow without end.
        harmonicsDepth = harmonicsDepth < -1.0 ? -1.0 : (harmonicsDepth > 1.0 ? 1.0 : harmonicsDepth);
    }

    static const MStringT<60> harmonicsName("Harmonics");
    static const MStringT<60> itemName("Item");
    if (store.IsSaving())
    {
        {
            // The inner block ends the child store before RemoveChildIfEmpty runs; with all
            // switches on the child has nothing in it and is dropped.
            MXmlStore harmonics(store, harmonicsName);
            harmonics.StoreArrayOfTypes(harmonicsEnabled, itemName, 0, (char)1);
        }
        store.RemoveChildIfEmpty(harmonicsName);
    }
    else if (MXmlItem* element = store->GetExistingSubItem(harmonicsName))
    {
        MXmlStore harmonics(store, *element);
        harmonics.StoreArrayOfTypes(harmonicsEnabled, itemName, 0, (char)1);
    }

    if (types->storesDynamics)
        dynamics.Store(store, DefaultWidth);

    // This has to follow the width and the dynamics, or the filters would be designed from values
    // held before the load.
    if (store.IsLoading())
        TakeProcessingCopies();
}

MStringT<60> MEqualizerBandPoint::GetWidthText() const
{
    MStringT<60> text("Q ");
    if (types->isQPercentual(type))
        text << Locale.PercentsToString(width);
    else
        text << MValueQ::RatioToQText(width);
    return text;
}

// Shows the edited depth rather than its processing copy, so the text follows a drag at once.
MStringT<60> MEqualizerBandPoint::GetHeightText() const
{
    return MStringFormatter("Dynamic gain {+0.2} dB").arg(dynamics.depth).GetString();
}
