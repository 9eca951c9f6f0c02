/*
 * Saves and loads a module through one routine: each store call writes the field or reads it back,
 * so both directions share the same keys and order. Flags, masks and the velocity source pass
 * through a type the store accepts and are converted back afterwards. When loading, counts are
 * limited before they size a list or bound a loop, and each such correction goes to the modular
 * host's load report. The base slot's part follows the module's fields, and the Bypass attribute
 * is applied last.
 */
#include "modular/MModularSubPlugin.h"

#include "text/MStringFormatter.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

namespace
{

using Key = MStringAndHashT<24>;

void StoreFlag(MXmlStore& store, Key const& key, std::uint8_t& value, std::uint8_t defaultValue)
{
    // The value travels through a local char, and copying it back is what makes a load take
    // effect; when saving, the same value returns unchanged.
    char v = static_cast<char>(value);
    store.Store(key, v, static_cast<char>(defaultValue));
    value = static_cast<std::uint8_t>(v);
}

void StoreMask(MXmlStore& store, Key const& key, std::uint64_t& value, std::uint64_t defaultValue)
{
    // The mask is stored as a signed number with the same 64 bits, so a mask using lane 63 appears
    // negative and still returns intact.
    long long v = static_cast<long long>(value);
    store.Store(key, v, static_cast<long long>(defaultValue));
    value = static_cast<std::uint64_t>(v);
}

Key Indexed(char const* stem, int index)
{
    return Key(MAudioPluginModular::NumberedName(stem, index));
}

// The keyword of a velocity source; a text the table does not hold is the
// note-on velocity.
MVelocityOffBy::Enum VelocityOffByOf(MStringT<60> const& text)
{
    // The whole text is compared with each name in the table, and the position of the match is the
    // enum value, so Names must keep the order of the enum.
    for (int i = 0; i < MVelocityOffBy::Count; ++i)
        if (MStringT<60>::CompareStrings(text, 0, MStringT<60>(MVelocityOffBy::Names[i]), 0, 0x7FFFFFFF) == 0)
            return static_cast<MVelocityOffBy::Enum>(i);
    return MVelocityOffBy::NoteOnVelocity;
}

} // namespace

void MAudioPluginModular::MModularSubPlugin::Store(MXmlStore& store)
{
    static constexpr MStringKey NameKey("Name");
    static constexpr MStringKey FullNameKey("FullName");
    static constexpr MStringKey MuteKey("Mute");
    static constexpr MStringKey DWBKey("DWB");
    static constexpr MStringKey BankCountKey("BankCount");
    static constexpr MStringKey CurrentBankKey("CurrentBank");
    static constexpr MStringKey BankUpdateMPKey("BankUpdateMP");
    static constexpr MStringKey BankUpdateRootKey("BankUpdateRoot");
    static constexpr MStringKey InputCountKey("InputCount");
    static constexpr MStringKey MaskInKey("MaskIn");
    static constexpr MStringKey MaskInStealKey("MaskInSteal");
    static constexpr MStringKey OutputCountKey("OutputCount");
    static constexpr MStringKey MaskOutKey("MaskOut");
    static constexpr MStringKey FeedbackChannelKey("FeedbackChannel");
    static constexpr MStringKey FeedbackGainKey("FeedbackGain");
    static constexpr MStringKey EnableMIDIInputKey("EnableMIDIInput");
    static constexpr MStringKey MIDIChannelKey("MIDIChannel");
    static constexpr MStringKey NoteMinKey("NoteMin");
    static constexpr MStringKey NoteMaxKey("NoteMax");
    static constexpr MStringKey SynchronizePhaseIndexKey("SynchronizePhaseIndex");
    static constexpr MStringKey NotesKey("Notes");
    static constexpr MStringKey TNoteOnKey("TNoteOn");
    static constexpr MStringKey TNoteOffKey("TNoteOff");
    static constexpr MStringKey TSustainOnKey("TSustainOn");
    static constexpr MStringKey TSustainOffKey("TSustainOff");
    static constexpr MStringKey TCCOnKey("TCCOn");
    static constexpr MStringKey TCCOffKey("TCCOff");
    static constexpr MStringKey TCCKey("TCC");
    static constexpr MStringKey TProbabilityKey("TProbability");
    static constexpr MStringKey TVOIncPerSecKey("TVOIncPerSec");
    static constexpr MStringKey TVOOverrideKey("TVOOverride");
    static constexpr MStringKey TVOByKey("TVOBy");
    static constexpr MStringKey TVelocityOnKey("TVelocityOn");
    static constexpr MStringKey TVelocityMaxKey("TVelocityMax");
    static constexpr MStringKey BypassKey("Bypass");

    // Read once, because the same code serves both directions and only a load may correct values
    // or replace snapshots.
    bool const loading = store.IsLoading();
    int const lanes = modular->GetLaneLimit();
    // A loaded value outside its range is limited, and the limit reported.
    auto limit = [&](std::int32_t& value, int low, int high, char const* what)
    {
        // Saving never alters a field here. On load, the report is made before the value changes,
        // so the message shows the number that was stored: a NoteMax of 200 is reported as 200 and
        // becomes 127.
        if (loading && (value < low || value > high))
        {
            modular->ReportLoadProblem(MStringFormatter("Module {0}: {1} {2} is outside {3}..{4} and was limited.")
                                           .arg(fullName)
                                           .arg(MStringT<60>(what))
                                           .arg(static_cast<long long>(value))
                                           .arg(static_cast<long long>(low))
                                           .arg(static_cast<long long>(high))
                                           .GetString());
            value = value < low ? low : high;
        }
    };

    // Both names come first because the reports below quote fullName.
    store.Store(NameKey, name);
    // Done in both directions, so typeName equals name after a save as well as a load.
    typeName = name;
    store.Store(FullNameKey, fullName);
    enabled.StoreValue(store, MStringT<60>("Enabled"), 1);
    StoreFlag(store, MuteKey, mute, 0);
    StoreFlag(store, DWBKey, dwb, 0);

    // The default given here is 0 although a new module starts with one bank, so a count of 1 is
    // written out.
    store.Store(BankCountKey, bankCount, 0);
    store.Store(CurrentBankKey, currentBank, 0);
    store.Store(BankUpdateMPKey, bankUpdateMP, MStringT<60>());
    StoreFlag(store, BankUpdateRootKey, bankUpdateRoot, 0);
    // Must come before UpdateBanks, which creates one item per bank; a huge stored count would
    // otherwise create that many.
    limit(bankCount, 0, MaxBankCount, "BankCount");
    // Sets the Bank range and makes the snapshot list exactly bankCount long, which the loop below
    // relies on. It also brings currentBank into range, without a report.
    UpdateBanks(1);
    bank.StoreValue(store, MStringT<60>("Bank"), 0);
    // The loaded parameter value may lie beyond the range UpdateBanks has just set.
    if (loading)
        bank.EnsureRange();
    for (int i = 0; i < bankSnapshots.GetCount(); ++i)
    {
        // In the stored element each snapshot needs a name of its own, made from "Bank" and its
        // index, while in memory they all carry the plain name. The name is therefore set again
        // after each assignment.
        MStringT<60> const childName = NumberedName("Bank", i);
        MXmlItem& child = *store->GetSubItem(childName);
        MXmlItem& snapshot = *bankSnapshots[i];
        if (loading)
        {
            snapshot = child;
            snapshot.SetName(MStringT<60>("Bank"));
        }
        else
        {
            child = snapshot;
            child.SetName(childName);
        }
    }

    // A fixed input count comes from the descriptor and is not stored, so an arrangement cannot
    // change it.
    if (descriptor->HasVariableInputs())
    {
        store.Store(InputCountKey, inputCount, 2);
        limit(inputCount, 0, lanes, "InputCount");
    }
    StoreMask(store, MaskInKey, maskIn, 1);
    StoreMask(store, MaskInStealKey, maskInSteal, 0);
    // With 64 lanes every bit is a valid lane, and shifting by 64 would be undefined, so this step
    // is skipped.
    if (loading && lanes < 64)
    {
        // Marks the bits above the last lane. With 16 lanes, a maskIn of 0x10001 is cut to 0x1.
        // Both masks are tested together, so one report covers them.
        std::uint64_t const outside = ~((std::uint64_t{1} << lanes) - 1);
        if (((maskIn | maskInSteal) & outside) != 0)
            modular->ReportLoadProblem(
                MStringFormatter("Module {0}: inputs outside the grid were dropped.").arg(fullName).GetString());
        maskIn &= ~outside;
        maskInSteal &= ~outside;
    }
    // Taking the smaller of count and list length keeps the loop inside inputIndex and inputSteal,
    // which have one entry per lane.
    int const inputs = inputCount < inputIndex.GetCount() ? inputCount : inputIndex.GetCount();
    for (int i = 0; i < inputs; ++i)
    {
        store.Store(Indexed("InputIndex", i), inputIndex[i], -1);
        // -1 stays valid, since Route reads it as no chosen source. With 16 lanes, a stored 20
        // becomes 15.
        limit(inputIndex[i], -1, lanes - 1, "InputIndex");
        StoreFlag(store, Indexed("InputSteal", i), inputSteal[i], 0);
    }
    if (descriptor->HasVariableOutputs())
    {
        store.Store(OutputCountKey, outputCount, 2);
        limit(outputCount, 0, lanes, "OutputCount");
    }
    // MaskOut and the OutputIndex values hold the routing as last built; Route replaces both from
    // the module's lane, so a loaded value lasts only until then.
    StoreMask(store, MaskOutKey, maskOut, 1);
    int const outputs = outputCount < outputIndex.GetCount() ? outputCount : outputIndex.GetCount();
    for (int j = 0; j < outputs; ++j)
    {
        store.Store(Indexed("OutputIndex", j), outputIndex[j], 0);
        limit(outputIndex[j], 0, lanes - 1, "OutputIndex");
    }
    store.Store(FeedbackChannelKey, feedbackChannel, -1);
    limit(feedbackChannel, -1, 15, "FeedbackChannel");
    store.Store(FeedbackGainKey, feedbackGain, 1.0);
    // The default is 0 whatever the descriptor starts the module with, so the flag is written
    // whenever it is on.
    StoreFlag(store, EnableMIDIInputKey, enableMIDIInput, 0);
    store.Store(MIDIChannelKey, midiChannel, 0);
    limit(midiChannel, 0, 16, "MIDIChannel");
    store.Store(NoteMinKey, noteMin, 0);
    limit(noteMin, 0, 127, "NoteMin");
    store.Store(NoteMaxKey, noteMax, 127);
    limit(noteMax, 0, 127, "NoteMax");
    // This index belongs to the plug-in and not to the module, but is kept in the module's
    // element.
    store.Store(SynchronizePhaseIndexKey, plugin->phaseSynchronisationIndex, -1);
    store.Store(NotesKey, notes, MStringT<60>());

    // The two branches share the keys TSustainOn and TSustainOff with different meanings: trigger
    // flags defaulting to 0 here, voice-filter flags defaulting to 1 for an instrument host.
    // Changing a default or a key in one branch must not be carried over to the other.
    if (!modular->instrument)
    {
        StoreFlag(store, TNoteOnKey, tNoteOn, 1);
        StoreFlag(store, TNoteOffKey, tNoteOff, 0);
        StoreFlag(store, TSustainOnKey, tSustainOn, 0);
        StoreFlag(store, TSustainOffKey, tSustainOff, 0);
        StoreFlag(store, TCCOnKey, tCCOn, 0);
        StoreFlag(store, TCCOffKey, tCCOff, 0);
        store.Store(TCCKey, tCC, 66);
        store.Store(TProbabilityKey, tProbability, 1.0);
        store.Store(TVOIncPerSecKey, tVOIncPerSec, -0.1);
        StoreFlag(store, TVOOverrideKey, tVOOverride, 0);
        // Only values strictly between the first entry and Count index the table, so an invalid
        // enum value cannot read past it. After a load, VelocityOffByOf turns the text back into
        // the enum.
        MStringT<60> by(tVOBy > MVelocityOffBy::NoteOnVelocity && tVOBy < MVelocityOffBy::Count
                            ? MVelocityOffBy::Names[tVOBy]
                            : "");
        store.Store(TVOByKey, by, MStringT<60>());
        if (loading)
            tVOBy = VelocityOffByOf(by);
    }
    else
    {
        store.Store(TVelocityOnKey, voiceVelocityMin, 0);
        limit(voiceVelocityMin, 0, 127, "TVelocityOn");
        store.Store(TVelocityMaxKey, voiceVelocityMax, 127);
        limit(voiceVelocityMax, 0, 127, "TVelocityMax");
        StoreFlag(store, TSustainOnKey, voicesWhilePedalDown, 1);
        StoreFlag(store, TSustainOffKey, voicesWhilePedalUp, 1);
    }

    MSubPlugin::Store(store);

    // Runs after the slot's part, so this value remains if both set the bypass. HasAttribute finds
    // the attribute that GetAttribute then reads without a key, so no other lookup may come
    // between them.
    if (loading && plugin != nullptr && store->HasAttribute(BypassKey))
    {
        *plugin->bypass.GetVariable() = store->GetAttribute().GetInt32() != 0 ? 1 : 0;
        // The value is written straight into the variable, so the change is marked by hand.
        plugin->bypass.changed = true;
    }
}
