/*
 * Turns the sync settings into syncRatio, the cycles per whole note that the base's Process
 * multiplies by tempo and song position. InitParameters declares the parameters on the plug-in,
 * Update folds their current values into the ratio, and Store saves or loads them and ends a load
 * with Update, so the ratio matches what was read. The options bits are tested in all of these
 * methods and in GetPhase, so they and identifierSuffix have to be set before InitParameters and
 * then left alone. Any other change of a setting needs a call of Update before Process sees it.
 */
#include "modulation/MAudioPluginHostSync.h"

#include <cmath>
#include <limits>

#include "xml/MXmlStore.h"

char const* const MAudioPluginHostSync::NoteLengthNames[NoteLengthCount] = {
    "128", "64", "32", "16", "8", "4", "2", "1", "1 / 2", "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128"};

char const* const MAudioPluginHostSync::NoteLengthNamesDoubleSpeed[NoteLengthCount] = {
    "64",    "32",    "16",     "8",      "4",      "2",       "1",      "1 / 2",
    "1 / 4", "1 / 8", "1 / 16", "1 / 32", "1 / 64", "1 / 128", "1 / 256"};

namespace
{

double const NoteTypeFactors[MAudioPluginHostSyncBase::NoteTypeCount] = {1.0, 1.5, 4.0 / 3.0, 1.25};

MStringT<60> SuffixedId(char const* id, MStringT<60> const& suffix)
{
    MStringT<60> text(id);
    text << suffix;
    return text;
}

} // namespace

MAudioPluginHostSync::MAudioPluginHostSync()
    : length(MValueStaticStringList::Storage(DefaultLength), NoteLengthNames, NoteLengthCount),
      type(MValueStaticStringList::Storage(0), NoteTypeNames, NoteTypeCount)
{
}

MAudioPluginHostSync::~MAudioPluginHostSync() = default;

void MAudioPluginHostSync::InitParameters(MPlugin* plugin)
{
    InitParameterEnabled(plugin);
    MStringT<60> const& suffix = identifierSuffix;
    // Only the labels differ. Index 9 reads "1 / 4" or "1 / 8", while Update takes 4.0 from the
    // same value table in both cases.
    length.SetNames((options & DoubleSpeedNames) != 0 ? NoteLengthNamesDoubleSpeed : NoteLengthNames, NoteLengthCount);
    length.SetE(plugin, "Length", MStringT<4>(SuffixedId("synclength__", suffix)),
                "<name>Length</name> defines the note length to be used.", DefaultLength);
    type.SetE(plugin, "Type", MStringT<4>(SuffixedId("synctype", suffix)),
              "<name>Type</name> defines the note type, such as straight notes or triplets, to be used. Together "
              "the <reference>Length</reference> and <reference>Type</reference> determine the actual time/delay. "
              "<p><example>Example: '1/4 Straight' at 120 bpm = a delay of 500 ms, '1/4 Triplet' at 160 bpm = a "
              "delay of 281.25 ms.</example>",
              0);
    if ((options & UsePhase) != 0)
    {
        phase.value.SetMinimum(0.0);
        phase.value.SetMaximum(1.0);
        // Store passes the same 0.25 as its default for "Phase", so the two have to change
        // together.
        phase.value.SetDefaultValue(0.25);
        phase.value.SetOriginPosition(0.0);
        phase.value.SetValue(0.25);
        phase.value.OnRangeChanged();
        phase.SetD(plugin, "Phase", MStringT<4>(SuffixedId("syncphase", suffix)),
                   "<name>Phase</name> defines the phase offset of the to-host synchronization.");
    }
    if ((options & UseModify) != 0)
    {
        // Modify divides the rate, so 0.5 doubles it and 1.0 leaves it as it is. The minimum also
        // keeps the divisor away from zero.
        modify.value.SetMinimum(0.5);
        modify.value.SetMaximum(1.5);
        modify.value.SetDefaultValue(1.0);
        modify.value.SetOriginPosition(0.0);
        modify.value.SetValue(1.0);
        modify.value.OnRangeChanged();
        modify.SetD(plugin, "Modify", MStringT<4>(SuffixedId("syncmodify", suffix)),
                    "<name>Modify</name> lets you change the sync time, so that it may not be accurate anymore. "
                    "This can be very musical, since a little inaccuracy is generally quite natural.");
        modify.SetHostNumber(110300);
    }
    if ((options & UseCount) != 0)
    {
        count.SetRange(1, 64);
        count.SetI(plugin, "Count", MStringT<4>(SuffixedId("synccount", suffix)),
                   "<name>Count</name> defines the number of the units, hence multiplies of the sync length.", 1);
        count.SetHostNumber(110300);
    }
}

// Works in a local and assigns once, so syncRatio never holds a partial product. For example "1 /
// 4" with Triplets, Count 2 and Modify 1.0 gives 4 * 1.5 / 2 / 1.0 = 3 cycles per whole note.
void MAudioPluginHostSync::Update()
{
    int const lengthIndex = length.GetIndex();
    // The index is clamped before it reads the table, so an odd one takes the nearest end.
    double rate = NoteLengthValues[lengthIndex < 0                  ? 0
                                   : lengthIndex >= NoteLengthCount ? NoteLengthCount - 1
                                                                    : lengthIndex];
    int const typeIndex = type.GetIndex();
    // A type outside the table leaves the rate straight.
    if (typeIndex >= 0 && typeIndex < NoteTypeCount)
        rate *= NoteTypeFactors[typeIndex];
    if ((options & UseCount) != 0 && count.GetInt() > 0)
        rate /= count.GetInt();
    if ((options & UseModify) != 0 && modify.GetProcessingValue() > 0.0)
        rate /= modify.GetProcessingValue();
    syncRatio = rate;
}

double MAudioPluginHostSync::GetPhase() const
{
    return (options & UsePhase) != 0 ? phase.GetProcessingValue() : 0.0;
}

void MAudioPluginHostSync::Store(MXmlStore& store)
{
    char enabled = synchronization.IsOn() ? 1 : 0;
    store.Store("Enabled", enabled, (char)0);
    if (store.IsLoading())
        *synchronization.GetVariable() = enabled != 0 ? 1 : 0;

    // The length is stored as a distance from "1": index 9 becomes 2 and index 0 becomes -7. The
    // default handed to the store is therefore "1", not DefaultLength.
    int stored = length.GetIndex() - StoredLengthOrigin;
    store.Store("Length", stored, 0);
    int index = type.GetIndex();
    store.Store("Type", index, 0);
    if (store.IsLoading())
    {
        // A stored number near the int limits stays in range when moved by
        // the origin; the range check then brings it into the table.
        *length.value.GetVariable() = stored > std::numeric_limits<int>::max() - StoredLengthOrigin
                                          ? std::numeric_limits<int>::max()
                                          : stored + StoredLengthOrigin;
        length.EnsureRange();
        *type.value.GetVariable() = index;
        // The index is written raw above, so this check has to follow before anything uses the
        // type as a table index.
        type.EnsureRange();
    }

    if ((options & UsePhase) != 0)
    {
        double v = phase.GetEditedValue();
        store.Store("Phase", v, 0.25);
        if (store.IsLoading())
            phase.value.SetValue(v);
        phase.InitializeByEdited();
        phase.CopyValueToPrevious();
    }
    if ((options & UseCount) != 0)
    {
        int n = count.GetInt();
        store.Store("Count", n, 1);
        if (store.IsLoading())
            count.value.SetValue(n);
    }
    if ((options & UseModify) != 0)
    {
        double v = modify.GetEditedValue();
        store.Store("Modify", v, 1.0);
        if (store.IsLoading())
            modify.value.SetValue(v);
        modify.InitializeByEdited();
        modify.CopyValueToPrevious();
    }
    // Has to come last, as it reads all the settings loaded above, Modify by its processing value
    // and not by the edited one.
    if (store.IsLoading())
        Update();
}
