/*
 * Turns a grid module's settings into routing, loads its banks and filters its MIDI. Route works
 * out the index lists and lane masks from the module's lane, and ApplyRouting then hands the bus
 * counts to the plug-in, so the first can run without touching the plug-in. A change of the Bank
 * parameter passes through UpdateBanks to LoadBank. The constructor installs the object as the
 * plug-in's filter, the filter methods send trigger notes directly to that plug-in, and the
 * destructor removes the link.
 */
#include "modular/MModularSubPlugin.h"

#include <cmath>

#include "modulation/MMultiParameter.h"
#include "xml/MXmlStore.h"

char const* const MVelocityOffBy::Names[Count] = {"Note-on velocity", "Constant", "Length"};

namespace
{

int LanesOf(MAudioPluginModular const& modular)
{
    return modular.GetLaneLimit();
}

std::uint64_t LaneBit(int lane)
{
    // The lane must be within 0..63, since shifting a 64-bit value further is undefined. The cast
    // to 64 bits comes first, as a plain int 1 could not reach the upper lanes.
    return std::uint64_t{1} << lane;
}

// Grows a per-lane list to n entries of fill; existing entries stay.
template <class T>
void Fit(MStaticList<T, 0>& list, int n, T fill)
{
    if (list.GetCount() < n)
        list.AddMultiple(n - list.GetCount(), fill);
}

} // namespace

MAudioPluginModular::MModularSubPlugin::MModularSubPlugin(MAudioPluginModular& modular_,
                                                          MPluginDescriptor const& descriptor_)
    : MSubPlugin(modular_, descriptor_.shortName, descriptor_.identifier, descriptor_.factory), modular(&modular_),
      descriptor(&descriptor_), inputCount(descriptor_.inputCount), effectiveInputCount(descriptor_.inputCount),
      outputCount(descriptor_.outputCount < 0 ? -descriptor_.outputCount : descriptor_.outputCount),
      effectiveOutputCount(descriptor_.outputCount),
      enableMIDIInput(static_cast<std::uint8_t>(descriptor_.midiInputDefault))
{
    // The lists get one entry per lane here, so later code can index them up to the lane limit
    // without growing them. An input index of -1 means no source was chosen, which Route resolves
    // to a lane.
    int const lanes = LanesOf(*modular);
    Fit(inputIndex, lanes, -1);
    Fit(inputSteal, lanes, std::uint8_t{0});
    Fit(outputIndex, lanes, -1);
    // Only the upper bound is applied. A negative inputCount marks variable inputs and stays until
    // Route counts the real ones from maskIn.
    if (inputCount > lanes)
        inputCount = lanes;
    if (outputCount > lanes)
        outputCount = lanes;

    enabled.SetB(nullptr, "Enabled", "~", "", 1, MParameterButtonType::Switch, 0);
    enabled.OnChange.Add(modular, &MAudioPluginModular::OnProcessGridAndUpdate);

    mute = 0;
    dwb = 0;
    bank.SetI(nullptr, "Bank", "~", "", 0);
    bank.SetRange(0, 1);
    bank.OnChange.Add(this, &MModularSubPlugin::OnChangeBankAndLoad);

    if (descriptor->inputCount == 0)
        plugin->inputBusCount = 0;
    plugin->latencyChangeEvent.Add(modular, &MAudioPlugin::OnLatencyChangeHandler);
    plugin->filter = this;
}

MAudioPluginModular::MModularSubPlugin::~MModularSubPlugin()
{
    // The plug-in outlives this part of the slot: it must no longer ask the
    // filter.
    if (plugin != nullptr)
    {
        host->RemoveListener(plugin);
        plugin->filter = nullptr;
    }
}

void MAudioPluginModular::MModularSubPlugin::AddParameters(MAudioPluginWithFX& host_, MStringT<60> const& section)
{
    MSubPlugin::AddParameters(host_, section);
    host_.AddParameter(enabled, section);
    host_.AddParameter(bank, section);
}

bool MAudioPluginModular::MModularSubPlugin::IsRelevantForDisableOnSilence()
{
    return enabled.IsOn() && !plugin->instrument;
}

void MAudioPluginModular::MModularSubPlugin::OnRename()
{
    MSubPlugin::OnRename();
    modular->SetupGUI();
}

// ---------------------------------------------------------------------------
// routing

void MAudioPluginModular::MModularSubPlugin::SetInputCount(int count)
{
    int const lanes = LanesOf(*modular);
    // Changes the count only; index lists and masks follow at the next Route, which for variable
    // inputs counts again from maskIn.
    inputCount = count < 0 ? 0 : (count > lanes ? lanes : count);
}

void MAudioPluginModular::MModularSubPlugin::SetOutputCount(int count)
{
    int const lanes = LanesOf(*modular);
    outputCount = count < 0 ? 0 : (count > lanes ? lanes : count);
}

void MAudioPluginModular::MModularSubPlugin::SetFeedbackChannel(int channel)
{
    feedbackChannel = channel < -1 ? -1 : (channel > 15 ? 15 : channel);
}

void MAudioPluginModular::MModularSubPlugin::SetMIDIChannel(int channel)
{
    midiChannel = channel < 0 ? 0 : (channel > 16 ? 16 : channel);
}

void MAudioPluginModular::MModularSubPlugin::Initialize(int lane)
{
    Route(lane);
    // A negative descriptor count means variable inputs, whose number Route has just counted, so
    // Route must run first. For fixed inputs the -1 leaves the plug-in's input buses alone.
    ApplyRouting(descriptor->inputCount < 0 ? inputCount : -1, outputCount);
}

void MAudioPluginModular::MModularSubPlugin::ApplyRouting(int inputBuses, int outputBuses)
{
    // Clearing both states makes the next pedal or controller press count as a change, even if it
    // was held before.
    sustainState = 0;
    controllerState = 0;
    if (inputBuses >= 0)
    {
        plugin->inputBusCount = inputBuses;
        plugin->inputBusesInUse = inputBuses;
    }
    plugin->outputBusCount = outputBuses;
}

void MAudioPluginModular::MModularSubPlugin::Route(int lane)
{
    int const lanes = LanesOf(*modular);
    Fit(inputIndex, lanes, -1);
    Fit(inputSteal, lanes, std::uint8_t{0});
    Fit(outputIndex, lanes, -1);
    // A lane outside the grid is treated as lane 0, so the masks below never shift by an invalid
    // amount.
    if (lane < 0 || lane >= lanes)
        lane = 0;
    maskOut = 0;

    if (descriptor->inputCount < 0)
    {
        // With variable inputs the mask is the source and the list is derived, in rising lane
        // order. A maskIn of binary 1010 gives inputIndex 1, 3 and an inputCount of 2.
        inputCount = 0;
        for (int n = 0; n < lanes; ++n)
            if ((maskIn & LaneBit(n)) != 0)
            {
                inputIndex[inputCount] = n;
                inputSteal[inputCount] = static_cast<std::uint8_t>((maskInSteal >> n) & 1u);
                ++inputCount;
            }
    }
    else
    {
        // With fixed inputs the direction is reversed: inputIndex is the source and the masks are
        // rebuilt. The list is not written, so an entry of -1 follows the module when it moves to
        // another lane. Two inputs on the same lane share one bit, so the mask can hold fewer bits
        // than inputCount.
        maskIn = 0;
        maskInSteal = 0;
        if (inputCount > lanes)
            inputCount = lanes;
        int firstLane = lane;
        for (int i = 0; i < inputCount; ++i)
        {
            int source = inputIndex[i] >= 0 && inputIndex[i] < lanes ? inputIndex[i] : lane;
            // The second input of a two-input module follows the first when it has no source of
            // its own. On lane 1, indexes 3 and -1 both read lane 3, not lanes 3 and 1.
            if (descriptor->inputCount == 2 && i == 1 && inputIndex[i] == -1)
                source = firstLane;
            if (i == 0)
                firstLane = source;
            maskIn |= LaneBit(source);
            if (inputSteal[i] != 0)
                maskInSteal |= LaneBit(source);
        }
    }

    if (outputCount > lanes)
        outputCount = lanes;
    // Outputs take consecutive lanes and wrap at the end. With 4 lanes, lane 3 and two outputs
    // give outputIndex 3, 0 and a maskOut of binary 1001.
    int target = lane;
    for (int j = 0; j < outputCount; ++j)
    {
        outputIndex[j] = target;
        maskOut |= LaneBit(target);
        target = target + 1 < lanes ? target + 1 : 0;
    }
}

// ---------------------------------------------------------------------------
// banks

void MAudioPluginModular::MModularSubPlugin::UpdateBanks(char trim)
{
    // The upper end is at least 1, so the parameter never gets an empty range: 0 or 1 banks give
    // 0..1, 4 banks give 0..3.
    bank.SetRange(0, bankCount - 1 > 1 ? bankCount - 1 : 1);
    if (bankCount <= 0)
        currentBank = 0;
    else if (currentBank > bankCount - 1)
        currentBank = bankCount - 1;
    else if (currentBank < 0)
        currentBank = 0;
    // Missing snapshots are added as empty items, so each index below bankCount has an entry.
    // Without trim, surplus ones stay and return if the count is raised again.
    while (bankSnapshots.GetCount() < bankCount)
        bankSnapshots.Add(new MXmlItem(MStringT<60>("Bank")));
    if (trim != 0)
        bankSnapshots.DeleteAllFrom(bankCount > 0 ? bankCount : 0);
}

void MAudioPluginModular::MModularSubPlugin::OnChangeBankAndLoad(MOnNotifyParams&)
{
    UpdateBanks(0);
    // With fewer than two banks there is nothing to switch to, and choosing the current bank again
    // must not overwrite the plug-in's edited settings with the snapshot.
    if (bankCount >= 2 && bank.GetInt() != currentBank)
    {
        currentBank = bank.GetInt();
        LoadBank();
    }
}

void MAudioPluginModular::MModularSubPlugin::LoadBank()
{
    UpdateBanks(0);
    if (currentBank >= 0 && currentBank < bankSnapshots.GetCount())
    {
        MXmlStore store(*bankSnapshots[currentBank], false);
        plugin->StoreAndUpdateSubPlugin(store);
    }
    if (bankUpdateMP.IsEmpty())
        return;
    MAudioPlugin* reference = modular;
    // Climbs to the outermost plug-in, so the numbers then refer to its multiparameters instead of
    // the modular host's.
    if (bankUpdateRoot != 0)
        while (reference->parent != nullptr)
            reference = reference->parent;
    // The numbers between the commas; anything that is no number counts as
    // 0 and, like every number outside 1..count, is skipped.
    int const length = bankUpdateMP.GetLength();
    // For "2, x, -1, 7" with five multiparameters, only number 2 is used. Setting from to one past
    // the comma ends the loop after the last piece, even when that piece is empty.
    for (int from = 0; from <= length;)
    {
        int to = from;
        while (to < length && bankUpdateMP[to] != u',')
            ++to;
        long long number = 0;
        bool negative = false;
        bool valid = false;
        int i = from;
        while (i < to && bankUpdateMP[i] <= u' ')
            ++i;
        if (i < to && (bankUpdateMP[i] == u'-' || bankUpdateMP[i] == u'+'))
            negative = bankUpdateMP[i++] == u'-';
        for (; i < to && bankUpdateMP[i] >= u'0' && bankUpdateMP[i] <= u'9'; ++i)
        {
            valid = true;
            // Stops adding digits before the number can overflow; by then it is at least
            // 1000000000, and further digits are still consumed so the piece ends cleanly.
            if (number < 1000000000)
                number = number * 10 + (bankUpdateMP[i] - u'0');
        }
        while (i < to && bankUpdateMP[i] <= u' ')
            ++i;
        // Numbers count from 1 while the list counts from 0. The test i == to rejects text left
        // after the number, as in "3 4".
        if (valid && i == to && !negative && number >= 1 && number <= reference->multiParameters.GetCount())
        {
            MAudioPlugin::MMultiParameter& multiParameter = *reference->multiParameters[static_cast<int>(number) - 1];
            // Multiparameters that control other multiparameters are left out.
            if (multiParameter.controlsMPs == 0)
                multiParameter.Process(1, 1);
        }
        from = to + 1;
    }
}

// ---------------------------------------------------------------------------
// MIDI filter

void MAudioPluginModular::MModularSubPlugin::PerformTrigger(int position, double time, char channel, bool on,
                                                            std::uint8_t state)
{
    // Builds a full-velocity note on TriggerNote and gives it to the plug-in's note core, without
    // passing through ProcessNote and its probability gate.
    MMIDINoteParams trigger;
    trigger.sampleOffset = position;
    trigger.position = time;
    trigger.channel = channel;
    trigger.note = TriggerNote;
    trigger.kind = on ? MMIDINoteParams::NoteOn : MMIDINoteParams::NoteOff;
    trigger.velocity = 1.0;
    trigger.heldBack = state != 0;
    plugin->ProcessNotePerformCore(trigger, 1);
}

bool MAudioPluginModular::MModularSubPlugin::ProcessNote(MMIDINoteParams& note)
{
    if (note.kind != MMIDINoteParams::NoteOn && note.kind != MMIDINoteParams::NoteOff)
        return true;
    // Masking keeps both indexes inside droppedNoteOns[16][128], whatever bytes arrive.
    int const key = note.note & 127;
    int const channel = static_cast<unsigned char>(note.channel) & 15;
    if (note.kind == MMIDINoteParams::NoteOn)
    {
        // Only note-ons are gated; the note-off of a dropped one goes too.
        if (tProbability < 0.9999999999 && modular->DrawUniform() > tProbability)
        {
            // Counted rather than flagged, because the same key can be dropped several times
            // before its note-offs come. Stopping at 255 avoids a wrap to 0 that would forget them
            // all.
            if (droppedNoteOns[channel][key] < 255)
                ++droppedNoteOns[channel][key];
            return false;
        }
        // Recorded before tNoteOn decides, so a later note-off trigger can use the velocity and
        // start time even when the note-on itself is withheld.
        modular->noteOns[key].velocity = static_cast<float>(note.velocity);
        modular->noteOns[key].milliseconds = modular->NowMilliseconds();
        return tNoteOn != 0;
    }
    // Each note-off uses up one dropped note-on of the same channel and key, so a dropped note
    // leaves no stray note-off.
    if (droppedNoteOns[channel][key] > 0)
    {
        --droppedNoteOns[channel][key];
        return false;
    }
    if (tNoteOff == 0)
        return true;

    // Works on a copy, so the caller's note stays a note-off.
    MMIDINoteParams triggered = note;
    triggered.kind = MMIDINoteParams::NoteOn;
    double velocity = note.velocity;
    // The note-off's own velocity is kept unless the override is set or it is practically zero,
    // which would make the trigger silent.
    if (tVOOverride != 0 || note.velocity < 1e-5)
    {
        switch (tVOBy)
        {
        case MVelocityOffBy::Constant:
            velocity = 1.0;
            break;
        case MVelocityOffBy::Length:
            // The milliseconds held are scaled to seconds. At -0.1 per second, a key held for 3
            // seconds gives -0.3.
            velocity = tVOIncPerSec * 0.001 *
                       static_cast<double>(modular->NowMilliseconds() - modular->noteOns[key].milliseconds);
            // A negative rate counts down from 1: -0.3 becomes 0.7, and after 12 seconds -1.2
            // becomes -0.2, which is then limited to 0. A positive rate counts up from 0.
            if (velocity < 0.0)
                velocity += 1.0;
            velocity = velocity < 0.0 ? 0.0 : (velocity > 1.0 ? 1.0 : velocity);
            break;
        default:
            velocity = modular->noteOns[key].velocity;
            break;
        }
    }
    triggered.velocity = velocity;
    plugin->ProcessNotePerformCore(triggered, 1);

    // The triggered note ends a second later, on the plug-in's own queue.
    char message[4] = {static_cast<char>(0x80 | channel), static_cast<char>(key),
                       static_cast<char>(static_cast<int>(std::lround(velocity * 127.0))), 1};
    plugin->ScheduleMIDIEvent(static_cast<int>(std::lround(plugin->sampleRate)), message);
    return false;
}

bool MAudioPluginModular::MModularSubPlugin::ProcessMIDIController(int position, double time, char channel,
                                                                   char controller, double value)
{
    if (static_cast<unsigned char>(controller) == tCC)
    {
        std::uint8_t const state = value >= 0.5 ? 1 : 0;
        // Acts only when the value crosses 0.5, so a stream of values on one side causes no
        // repeated triggers.
        if (state != controllerState)
        {
            controllerState = state;
            if (tCCOn != 0)
                PerformTrigger(position, time, channel, state != 0, state);
            // The mirror of tCCOn: the trigger starts when the controller falls below 0.5 and ends
            // when it rises again.
            if (tCCOff != 0)
                PerformTrigger(position, time, channel, value < 0.5, state);
        }
    }
    return true;
}

bool MAudioPluginModular::MModularSubPlugin::ProcessSustain(int position, double time, char channel, char on, double)
{
    std::uint8_t const state = on != 0 ? 1 : 0;
    // Repeated pedal messages with the same state are passed on without another trigger.
    if (state == sustainState)
        return true;
    sustainState = state;
    if (tSustainOn != 0)
        PerformTrigger(position, time, channel, state != 0, state);
    // Here releasing the pedal starts the trigger note and pressing it ends the note.
    if (tSustainOff != 0)
        PerformTrigger(position, time, channel, state == 0, state);
    return true;
}
