/*
 * Sets up a modulator's parameters, reacts to its switch and writes its value into the target
 * parameters. Construction declares the settings and hooks the change handlers;
 * InitializeSubSystem then creates the shape and envelope extensions, and AddAutomation publishes
 * everything in the host list. Switching on or off goes through OnLFOEnableChanged, which
 * publishes the state that blocks read and, when restoring is wanted, saves or puts back the
 * targets' values. DriveTargets writes the targets under the list's lock and takes a backup the
 * switch could not take itself. The two sides share enabledState, backupPending and the locked
 * target list.
 */
#include "modulators/MLFO.h"
#include "modulators/MLFODynamics.h"

#include "runtime/MGlobals.h"
#include "text/MStringFormatter.h"

#include <algorithm>

using namespace MLFOParameterKinds;

// ---------------------------------------------------------------------------
// construction

MAudioPlugin::MLFO::MLFO(MAudioPlugin& owner) : TargetSet(owner)
{
    // Called from a constructor, this runs MLFO's own version even if a derived class overrides
    // it. The hooks below come afterwards, so these first declarations notify none of them.
    SetUndefined();
    // An LFO's sync has Length, Type, Phase and Count.
    sync.options |= MAudioPluginHostSync::UseCount;
    sync.InitParameters(nullptr);
    sync.Update();
    // The follower's and the envelope detector's time settings only raise a
    // flag; the next block of the matching mode rebuilds the detector.
    for (MParameter* p : std::initializer_list<MParameter*>{&follower.attack, &follower.release, &follower.hold,
                                                            &follower.rmsLength, &follower.delay})
        p->OnChangeProcessing.Add(this, &MLFO::OnNeedFollowerInitialization);
    for (MParameter* p :
         std::initializer_list<MParameter*>{&envelope.attack, &envelope.release, &envelope.hold, &envelope.rmsLength})
        p->OnChangeProcessing.Add(this, &MLFO::OnNeedEnvelopeInitialization);
    // Hooked once here: hooking in SetUndefined would stack one more pair of
    // handlers per reset.
    enabled.OnChangeProcessing.Add(&owner, &MAudioPlugin::OnUpdateAnyLFOProcessing);
    // Both handlers of the switch read enabled itself, so the plug-in's summary flag comes out the
    // same whether or not enabledState has been updated yet.
    enabled.OnChangeProcessing.Add(this, &MLFO::OnLFOEnableChanged);
}

MAudioPlugin::MLFO::~MLFO() = default;

bool MAudioPlugin::MLFO::HasAudioInput() const
{
    // SetUndefined and AddAutomation both decide by this answer, so the input-dependent settings
    // that get published belong to groups that were declared.
    return plugin != nullptr && plugin->inputBusCount > 0;
}

void MAudioPlugin::MLFO::SetUndefined()
{
    TargetSet::SetUndefined();
    enabled.SetB(nullptr, MStringT<4>("Enabled"), MStringT<4>("~"), MStringT<4>(), 0, MParameterButtonType::Switch, 0);
    enabledState.store(false, std::memory_order_release);
    backupPending.store(false, std::memory_order_release);
    // With this at 0, the next notification that finds the switch on counts as a real change in
    // OnLFOEnableChanged and not as a repeat.
    previousEnabled = 0;
    restoreWhenDisabled = 0;
    phaseSyncGroup = 0;
    Declare(frequency, "Frequency", 0.001, 100.0, 1.0, "<name>Frequency</name> defines the modulation speed.");
    phase = 1.0;
    followerValue = 0.0;
    envelopeValue = 0.0;
    sideChain.SetB(nullptr, MStringT<4>("Side-chain"), MStringT<4>("~"),
                   MStringT<4>("<name>Side-chain input</name> makes the modulator analyze the side-chain input instead "
                               "of the regular input."),
                   0, MParameterButtonType::Push, 0);
    feedbackChannel = 0;
    resetButton.SetB(nullptr, MStringT<4>("MIDI reset parameter"), MStringT<4>("~"), MStringT<4>(), 0,
                     MParameterButtonType::Switch, 0);
    previousResetButton = 0;
    arpReset.store(0, std::memory_order_relaxed);
    mode = MLFOMode::Normal;
    transientMode = MLFOTransientMode::Enhanced;

    MStringT<60> const attackHelp = MGlobalsInstance.LoadDocumentation(MStringT<60>("D_Attack"));
    MStringT<60> const releaseHelp = MGlobalsInstance.LoadDocumentation(MStringT<60>("D_Release"));
    MStringT<60> const holdHelp = MGlobalsInstance.LoadDocumentation(MStringT<60>("D_PeakHold"));
    MStringT<60> const rmsHelp = MGlobalsInstance.LoadDocumentation(MStringT<60>("D_RMSLength"));
    bool const audioInput = HasAudioInput();
    // The pitch and transient blends need audio to analyze, so without an input bus they are left
    // undeclared, like the follower's settings. The envelope and the random generator are declared
    // either way, since they can run without audio.
    if (audioInput)
    {
        // An existing detector keeps living; only its settings go back.
        if (dynamics != nullptr)
            dynamics->InitDefaults();
        follower.SetUndefined(attackHelp, releaseHelp, holdHelp, rmsHelp);
        Declare(pitchModulation, "Pitch modulation", 0.0, 1.0, 0.0);
        Declare(transientModulation, "Transient modulation", 0.0, 1.0, 0.0);
    }
    envelope.SetUndefined(audioInput, attackHelp, releaseHelp, holdHelp);
    random.SetUndefined();
    if (audioInput)
        pitch.SetUndefined();
    needFollowerInitialization = 0;
}

void MAudioPlugin::MLFO::InitializeSubSystem()
{
    // Both Create calls below dereference the plug-in, so a modulator without one gets no
    // extensions.
    if (plugin == nullptr)
        return;
    // The automation base must be set before this runs. A base of 0 gives version 5, while a base
    // of 90000 gives 90000.
    shapeExtension.version = std::max(5, automationBase);
    shapeExtension.SetOption(MParameterExtOscillator::GeneratorParameters, false);
    shapeExtension.SetOption(MParameterExtOscillator::EnvelopeHostVisible, false);
    shapeExtension.SetOption(MParameterExtOscillator::ShapeHostVisible, false);
    shapeExtension.Create(*plugin, signal, MStringT<60>(), 0);
    MParameterExtADSR& adsr = envelope.adsrExtension;
    adsr.hostVisible = 1;
    // Adds the tremolo bits, then clears the reserved ones, and leaves the other features as they
    // were. Because the clearing comes last, it wins for a bit that is in both masks.
    adsr.features = static_cast<std::uint8_t>((adsr.features | MParameterExtADSR::TremoloFeatures) &
                                              ~MParameterExtADSR::ReservedSlots);
    adsr.Create(*plugin, envelope.adsr, MStringT<60>(), 0, nullptr);
}

// ---------------------------------------------------------------------------
// handlers

void MAudioPlugin::OnUpdateAnyLFOProcessing(MOnNotifyParams&)
{
    UpdateAnyLFOProcessing();
}

// Recomputes the plug-in's summary flag from all modulators, stopping at the first that is
// switched on and has a target. Targets that are themselves disabled still count, because only the
// length of the list is looked at.
void MAudioPlugin::UpdateAnyLFOProcessing()
{
    bool any = false;
    for (int i = 0; i < lfos.GetCount() && !any; ++i)
        any = lfos[i]->enabled.IsOn() && lfos[i]->GetCount() > 0;
    // Stored once, after the loop, so a reader on another thread never sees a temporary false
    // while the list is being searched.
    anyLFOProcessing.store(any, std::memory_order_release);
}

void MAudioPlugin::MLFO::OnLFOEnableChanged(MOnNotifyParams&)
{
    char const e = enabled.IsOn() ? 1 : 0;
    // A repeated notification only publishes the state again. Going further would take a second
    // backup while the targets are already being driven, and so replace the user's values with
    // modulated ones.
    if (e == previousEnabled)
    {
        enabledState.store(e != 0, std::memory_order_release);
        return;
    }
    previousEnabled = e;
    // Without restoring there is nothing to save or put back, so only the state changes.
    if (!restoreWhenDisabled)
    {
        enabledState.store(e != 0, std::memory_order_release);
        return;
    }
    if (e)
    {
        // The backup is taken now, before the block may see the LFO on, so
        // it holds the values of this switching on. Only when the list is
        // busy (a load or a re-association on another thread) does the
        // first block take it, before it writes any target.
        MLock& lock = GetLock();
        if (lock.Enter(false))
        {
            // Cleared while the lock is held, so that DriveTargets does not take another backup
            // later, when the targets already carry modulated values.
            backupPending.store(false, std::memory_order_release);
            TakeBackup();
            lock.Exit();
        }
        else
            backupPending.store(true, std::memory_order_release);
        // The release store comes after the backup or the request for one. A block that reads the
        // state as on therefore also sees a request left in backupPending.
        enabledState.store(true, std::memory_order_release);
        return;
    }
    // The state goes down before the wait for the lock, so blocks that start later no longer
    // qualify. A drive already under way holds the lock and finishes before the restore writes
    // anything.
    enabledState.store(false, std::memory_order_release);
    MLockerT<1> locker(GetLock());
    // A backup still pending was never taken: no block drove the targets
    // since the switch went on, and the backups hold older values.
    if (backupPending.exchange(false, std::memory_order_acq_rel))
        return;
    for (int i = 0; i < GetCount(); ++i)
    {
        MLFOParameter& target = GetItem(i);
        // A negative backup means there is nothing to restore, whereas 0.0 is an ordinary value: a
        // backup of 0.0 or 0.3 is written back, one of -1.0 is passed over. Disabled targets are
        // left alone here, just as DriveTargets does not write them.
        if (!target.parameterEnabled || target.valueBackup < 0.0 || !target.HasTarget())
            continue;
        target.ApplyToTarget(target.valueBackup);
    }
}

// Saves a value for every entry, disabled ones included, so a target enabled while the modulator
// runs still has its value from the switching on. An entry without a parameter gets 0.0, which the
// restore ignores while HasTarget is false.
void MAudioPlugin::MLFO::TakeBackup()
{
    for (int i = 0; i < GetCount(); ++i)
    {
        MLFOParameter& target = GetItem(i);
        MParameter* const parameter = target.GetTarget();
        target.valueBackup = parameter != nullptr ? parameter->GetParameterEdited() : 0.0;
    }
}

void MAudioPlugin::MLFO::OnNeedFollowerInitialization(MOnNotifyParams&)
{
    needFollowerInitialization = 1;
}

void MAudioPlugin::MLFO::OnNeedEnvelopeInitialization(MOnNotifyParams&)
{
    needEnvelopeInitialization = 1;
}

bool MAudioPlugin::MLFO::QualifiesForProcessing() const
{
    // Looks at the length of the list only, so a modulator whose targets are all disabled still
    // qualifies and DriveTargets then skips each entry. HasEnabledParameterLink is the stricter
    // test.
    return IsEnabled() && GetCount() > 0;
}

bool MAudioPlugin::MLFO::HasEnabledParameterLink() const
{
    // The cast is there to reach GetItem from a const method; the loop only reads, so the object
    // stays unchanged.
    auto& self = const_cast<MLFO&>(*this);
    for (int i = 0; i < self.GetCount(); ++i)
        if (self.GetItem(i).parameterEnabled)
            return true;
    return false;
}

void MAudioPlugin::MLFO::MIDIReset()
{
    // The qualifier is essential: MLFO has its own phase that hides the base's, and without it the
    // line would assign the running phase to itself.
    if (IsEnabled())
        phase = MMIDIResetProcessor::phase;
}

// ---------------------------------------------------------------------------
// the parameter set

bool MAudioPlugin::MLFO::UpdateParameterSet()
{
    // Both updates run before the results are combined. Written as a single || expression, a
    // change in the proxies would skip the shape extension's update.
    bool const proxies = TargetSet::UpdateParameterSet();
    bool const shape = shapeExtension.UpdateParameterSet();
    return proxies || shape;
}

void MAudioPlugin::MLFO::DetectAssignable()
{
    TargetSet::DetectAssignable();
    if (plugin != nullptr)
        shapeExtension.DetectAssignable(plugin->GetRootPlugin());
}

// ---------------------------------------------------------------------------
// driving the targets

bool MAudioPlugin::MLFO::DriveTargets(double v, double const* perTarget, int perTargetCount)
{
    MLock& lock = GetLock();
    // A busy list (backup, load, re-association) skips this sub-block.
    if (!lock.Enter(false))
        return false;
    // This runs under the lock and ahead of the loop, so the backup holds the values from before
    // the first write. The exchange clears the request in the same step, so it is served once.
    if (backupPending.exchange(false, std::memory_order_acq_rel))
        TakeBackup();
    int const count = GetCount();
    for (int i = 0; i < count; ++i)
    {
        MLFOParameter& target = GetItem(i);
        if (!target.parameterEnabled || !target.HasTarget())
            continue;
        // The table wraps around when there are more targets than values: with 64 entries, target
        // 70 reads entry 6. The index counts skipped targets too, so disabling one does not shift
        // the values of those after it.
        double const x = perTarget != nullptr && perTargetCount > 0 ? perTarget[i % perTargetCount] : v;
        // Turns the -1..1 control value into the 0..1 position that MapValue gets: -1 becomes 0,
        // -0.5 becomes 0.25, 0 becomes 0.5 and 1 stays 1.
        target.ApplyToTarget(MapValue(i, 0.5 * x + 0.5));
    }
    lock.Exit();
    // True says that the list was free, not that something was written; an empty list or one with
    // only disabled targets also ends here.
    return true;
}

// ---------------------------------------------------------------------------
// the host list

void MAudioPlugin::MLFO::AddAutomation()
{
    if (plugin == nullptr)
        return;
    MAudioPlugin& p = *plugin;
    int const b = automationBase;
    auto at = [b](int n)
    {
        // Keeps a number from falling below this modulator's base. With base 0, 75 stays 75; with
        // base 90000, 75 becomes 90000 while 110000 stays as it is.
        return std::max(b, n);
    };
    MStringT<60> const main = MParameter::AppendSectionName(
        MStringT<60>("Modulators"), MStringFormatter(MStringT<60>("Mod {0}")).arg(index + 1).GetString());
    MStringT<60> const followerSection = MParameter::AppendSectionName(main, MStringT<60>("Follower"));
    MStringT<60> const envelopeSection = MParameter::AppendSectionName(main, MStringT<60>("Envelope"));
    MStringT<60> const randomSection = MParameter::AppendSectionName(main, MStringT<60>("Randomizer"));
    MStringT<60> const pitchSection = MParameter::AppendSectionName(main, MStringT<60>("Pitch"));
    bool const inputs = HasAudioInput();
    // The number becomes max(current, max(b, n)).
    auto add = [&](MParameter& parameter, MStringT<60> const& section, int n)
    {
        p.AddParameter(parameter, section, at(n), -1, 1);
    };

    // The switch, its number set directly.
    enabled.SetHostNumber(b);
    enabled.SetFlag(MParameter::FlagBit7, false);
    p.AddParameter(enabled, main);
    // The range proxies while they exist.
    for (int s = 0; s < Rows; ++s)
        for (int k = 0; k < Columns; ++k)
        {
            // A proxy may be absent for a given row and column, and such a place adds nothing to
            // the list.
            MParameterAccessSetProxy* proxy = GetProxyParameter(s, k);
            if (proxy == nullptr)
                continue;
            int number = at(71);
            // The first row has numbers of its own: column 1 gets at least 3 and its other columns
            // get the base. With base 0 that makes 3 and 0, against 71 for later rows; with base
            // 90000 all of them get 90000.
            if (s == 0)
                number = k == 1 ? at(3) : b;
            proxy->SetHostNumber(number);
            proxy->SetFlag(MParameter::FlagBit7, false);
            p.AddParameter(*proxy, main);
        }
    // The frequency.
    add(frequency, main, b);
    // The host sync ("Modify" is not published).
    add(sync.synchronization, main, 110000);
    add(sync.length, main, 75);
    add(sync.type, main, 75);
    add(sync.phase, main, 75);
    p.AddParameter(sync.count, main, at(100200), 1, 0);
    // The reset button.
    add(resetButton, main, 120000);
    // The shape extension in its own section.
    shapeExtension.sectionName = MParameter::AppendSectionName(main, MStringT<60>("Shape"));
    // Only the lowest bit of the feature value decides: 1 or 3 turns the option on, 0 or 2 turns
    // it off. It is set before the extension adds its parameters in the next step.
    shapeExtension.SetOption(MParameterExtOscillator::EnvelopeAutomation,
                             (p.GetShared().moduleFeatures.ModulatorAutomateShape & 1) != 0);
    shapeExtension.AddParametersToPlugin(p);
    // This condition has to match the one in SetUndefined, which declares the follower and the two
    // blend amounts only with an audio input.
    if (inputs)
    {
        add(sideChain, main, 120000);
        add(follower.lfoModulation, followerSection, 10);
        add(follower.attack, followerSection, 5);
        add(follower.release, followerSection, 5);
        add(follower.hold, followerSection, 62);
        add(follower.rmsLength, followerSection, 62);
        add(follower.delay, followerSection, 100300);
        add(follower.projection.phaseShift, followerSection, 5);
        add(follower.projection.intervalSize, followerSection, 5);
        add(follower.threshold, followerSection, 5);
        add(follower.levelMin, followerSection, 9);
        add(follower.levelMax, followerSection, 9);
        add(follower.bandPass.bandPassMin, followerSection, 6);
        add(follower.bandPass.bandPassMax, followerSection, 6);
        add(follower.bandPass.bandPassQ, followerSection, 6);
        add(pitchModulation, main, 90000);
        add(transientModulation, main, 90000);
    }
    // Published with or without an input, because the envelope can also be started by notes or by
    // its trigger.
    add(envelope.lfoModulation, envelopeSection, 10);
    add(envelope.trigger, envelopeSection, 140000);
    // These settings belong to starting the envelope from the audio level, so they are published
    // only when there is audio to measure.
    if (inputs)
    {
        add(envelope.thresholdOn, envelopeSection, 5);
        add(envelope.thresholdOff, envelopeSection, 5);
        add(envelope.attack, envelopeSection, 90000);
        add(envelope.release, envelopeSection, 90000);
        add(envelope.hold, envelopeSection, 90000);
        add(envelope.rmsLength, envelopeSection, 5);
        add(envelope.bandPass.bandPassMin, envelopeSection, 90000);
        add(envelope.bandPass.bandPassMax, envelopeSection, 90000);
        add(envelope.bandPass.bandPassQ, envelopeSection, 90000);
    }
    add(envelope.projection.phaseShift, envelopeSection, 5);
    add(envelope.projection.intervalSize, envelopeSection, 5);
    // The envelope's ADSR extension in the envelope's section.
    envelope.adsrExtension.sectionName = envelopeSection;
    // The section name is assigned first, so that it is in place when the extension adds its
    // parameters.
    envelope.adsrExtension.AddParametersToPlugin(p);
    for (MParameter* r :
         std::initializer_list<MParameter*>{&random.lfoModulation, &random.speed, &random.smoothness,
                                            &random.projection.phaseShift, &random.projection.intervalSize})
        add(*r, randomSection, 10);
    // The pitch settings are declared only with an audio input, so publishing them without one
    // would list parameters that were never set up.
    if (inputs)
    {
        for (MParameter* q :
             std::initializer_list<MParameter*>{&pitch.lfoModulation, &pitch.shiftOctaves, &pitch.shiftSemitones,
                                                &pitch.shiftCents, &pitch.minFrequency, &pitch.maxFrequency})
            add(*q, pitchSection, 50);
        add(pitch.minFrequencyRec, pitchSection, 54);
        add(pitch.maxFrequencyRec, pitchSection, 54);
        add(pitch.stabilization, pitchSection, 55);
        add(pitch.speed, pitchSection, 74);
        add(pitch.threshold, pitchSection, 51);
        add(pitch.accuracy, pitchSection, 51);
        add(pitch.fftSize, pitchSection, 150000);
        add(pitch.autoTuneSpeed, pitchSection, 50);
        add(pitch.autoTuneDepth, pitchSection, 50);
    }
}
