#include "modulators/MLFO.h"
#include "modulators/MLFODynamics.h"

#include "text/MStringCompare.h"
#include "threads/MLock.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

// The stored form keeps defaults of its own (a missing "Frequency" is 0.1,
// a missing "Project" is on, ...): they are the defaults of stored states,
// not those of a new LFO, and both sets are kept apart on purpose.

namespace
{

// A keyword: always written by name; missing loads missingValue, an empty
// or unknown name the first of the table.
void StoreKeyword(MXmlStore& store, char const* key, int& value, char const* const* names, int count, int missingValue)
{
    MStringT<60> const attribute(key);
    if (store.IsSaving())
    {
        int const i = value >= 0 && value < count ? value : 0;
        store->SetAttribute(attribute, MVariant(MStringT<60>(names[i])));
        return;
    }
    if (!store->HasAttribute(attribute))
    {
        value = missingValue;
        return;
    }
    MStringT<60> const text = store->GetAttribute().GetString();
    value = 0;
    for (int i = 0; i < count; ++i)
        if (text == MStringT<60>(names[i]))
        {
            value = i;
            return;
        }
}

// A boolean written only when it differs from its stored default.
void StoreLFOFlag(MXmlStore& store, char const* key, char& value, char defaultValue)
{
    store.Store(MStringAndHashT<24>(MStringT<24>(key)), value, defaultValue);
    value = value != 0 ? 1 : 0;
}

void StoreProjection(MXmlStore& store, MLFOProjection& projection)
{
    StoreLFOFlag(store, "Project", projection.project, 1);
    projection.phaseShift.StoreValue(store, MStringT<60>("PhaseShift"), 0.75);
    projection.intervalSize.StoreValue(store, MStringT<60>("IntervalSize"), 0.5);
}

// A parameter back to its default, as a load without its key leaves it.
template <class P>
void LoadDefaultOf(P& parameter)
{
    MXmlItem none;
    MXmlStore store(none, false);
    parameter.StoreValue(store, MStringT<60>("-"), parameter.value.GetDefault());
}

void StoreBandPass(MXmlStore& store, MLFOBandPass& bandPass)
{
    bandPass.bandPassMin.StoreValue(store, MStringT<60>("BandPassMin"), bandPass.bandPassMin.value.GetDefault());
    bandPass.bandPassMax.StoreValue(store, MStringT<60>("BandPassMax"), bandPass.bandPassMax.value.GetDefault());
    bandPass.bandPassQ.StoreValue(store, MStringT<60>("BandPassQ"), 0.7071067811865476);
}

} // namespace

void MAudioPlugin::MLFO::StoreSettings(MXmlStore& store)
{
    bool const saving = store.IsSaving();
    bool const loading = !saving;
    bool const inputs = HasAudioInput();
    bool const twoInputs = plugin != nullptr && plugin->inputBusCount == 2;
    // The block writes some of what is saved (the preprocessor's band-pass,
    // the mode it falls back to): a save holds the processing lock, so no
    // block overlaps it; a block that meets it takes the busy path and never
    // waits. A load runs under the plug-in's own locks.
    MLockerT<1> processing(saving && plugin != nullptr ? &plugin->GetProcessingLock() : nullptr);

    // "Frequency" is raw Hz, against the stored default 0.1.
    double hz = frequency.GetEditedValue();
    store.Store("Frequency", hz, 0.1);
    // Loading also brings the processing and previous values along; saving
    // changes nothing (the audio thread may be reading them).
    if (loading)
    {
        frequency.value.SetValue(hz);
        frequency.InitializeByEdited();
    }

    // The flags, the phase sync group, the mode and, with two inputs, the side-chain switch.
    StoreLFOFlag(store, "RestoreWhenDisabled", restoreWhenDisabled, 0);
    store.Store("PhaseSyncGroup", phaseSyncGroup, 0);
    StoreKeyword(store, "Mode", mode, MLFOMode::Names, MLFOMode::Count, MLFOMode::Normal);
    if (twoInputs)
    {
        char side = sideChain.IsOn() ? 1 : 0;
        StoreLFOFlag(store, "SideChain", side, 0);
        if (loading)
            sideChain.SetParameterEdited(side);
    }

    // The retrigger settings, dropped again when they say nothing.
    {
        MStringT<60> const name("MIDIReset");
        {
            MXmlStore nested(store, name);
            MMIDIResetProcessor::Store(nested);
            if (plugin != nullptr && plugin->hasArpeggiator)
            {
                char arp = arpReset.load(std::memory_order_relaxed);
                StoreLFOFlag(nested, "ArpReset", arp, 0);
                arpReset.store(arp, std::memory_order_relaxed);
            }
        }
        store.RemoveChildIfEmpty(name);
    }

    StoreEnvelopeDetection(store, inputs);
    StoreMIDIEnvelope(store, inputs);
    StoreRandom(store);
    StorePitch(store, inputs);

    // The signal shape and the host sync, each in its own child.
    {
        MXmlStore nested(store, MStringT<60>("Signal"));
        signal.Store(nested);
    }
    {
        MXmlStore nested(store, MStringT<60>("Sync"));
        sync.Store(nested);
    }
    if (loading && plugin != nullptr)
        plugin->SetBaseFlag(MAudioPluginBase::BaseFlagFlushRequested, true);

    // Whether the parameter ranges apply; a state without ranges turns them off.
    char ranges = parameterRangesEnabled;
    StoreLFOFlag(store, "ParameterRangesEnabled", ranges, 1);
    if (loading)
    {
        parameterRangesEnabled = ranges;
        if (store->GetExistingSubItem(MStringT<60>("Parameter")) == nullptr)
            parameterRangesEnabled = 0;
        // The detectors the loaded mode needs, made and set up here, not by
        // a block.
        detectorInitializationPending.store(true, std::memory_order_relaxed);
        PrepareDetectors();
    }
}

void MAudioPlugin::MLFO::StoreEnvelopeDetection(MXmlStore& store, bool inputs)
{
    bool const loading = !store.IsSaving();
    if (inputs)
    {
        MXmlStore nested(store, MStringT<60>("Envelope"));
        if (loading && nested->HasAttribute(MStringT<60>("Enabled")))
            mode = nested->GetAttribute().GetInt32() != 0 ? MLFOMode::Envelope : MLFOMode::Normal;
        if (mode == MLFOMode::Envelope)
            StoreFollower(nested);
        else if (loading)
            follower.ResetForLoad();

        if (mode == MLFOMode::Envelope || mode == MLFOMode::MIDIEnvelope)
        {
            // A loaded detector comes with the state, made here on the main
            // thread; saving makes none (a stand-in with the defaults
            // writes what a new one would hold).
            std::unique_ptr<MLFODynamics> standIn;
            if (dynamics == nullptr && loading)
                CreateDynamics();
            else if (dynamics == nullptr)
                standIn = std::make_unique<MLFODynamics>(*plugin);
            MLFODynamics& engine = dynamics != nullptr ? *dynamics : *standIn;
            pitchModulation.StoreValue(store, MStringT<60>("PitchModulation"), 0.0);
            transientModulation.StoreValue(store, MStringT<60>("TransientModulation"), 0.0);
            StoreKeyword(store, "TransientMode", transientMode, MLFOTransientMode::Names, MLFOTransientMode::Count,
                         MLFOTransientMode::Enhanced);
            MStringT<60> const advanced("Advanced");
            if (loading && !nested.HasChild(advanced))
                engine.InitDefaults();
            else
            {
                MXmlStore inner(nested, advanced);
                engine.StoreAdvanced(inner, MLFODynamics::DetectorTimes::Of(*this, true));
            }
        }
        else if (loading)
        {
            LoadDefaultOf(pitchModulation);
            LoadDefaultOf(transientModulation);
            transientMode = MLFOTransientMode::Enhanced;
            if (mode == MLFOMode::Pitch)
                feedbackChannel = 0;
            if (dynamics != nullptr)
                dynamics->InitDefaults();
        }
        if (plugin->lfoFeedbackChannel)
            nested.Store("FeedbackChannel", feedbackChannel, 0);
    }
}

void MAudioPlugin::MLFO::StoreMIDIEnvelope(MXmlStore& store, bool inputs)
{
    bool const loading = !store.IsSaving();
    if (mode == MLFOMode::MIDIEnvelope)
    {
        {
            MXmlStore nested(store, MStringT<60>("MIDIEnvelope"));
            envelope.adsr.Store(nested);
            StoreKeyword(nested, "ActionOn", envelope.actionOn, MLFOEnvelopeAction::Names, MLFOEnvelopeAction::Count,
                         MLFOEnvelopeAction::StartSingle);
            StoreKeyword(nested, "ActionOff", envelope.actionOff, MLFOEnvelopeAction::Names, MLFOEnvelopeAction::Count,
                         MLFOEnvelopeAction::StopSingle);
            nested.Store("MIDIChannel", envelope.midiChannel, 0);
            nested.Store("MIDINoteMin", envelope.midiNoteMin, 0);
            nested.Store("MIDINoteMax", envelope.midiNoteMax, 127);
        }
        MXmlStore nested(store, MStringT<60>("AudioEnvelope"));
        MLFOEnvelopeSettings& e = envelope;
        e.lfoModulation.StoreValue(nested, MStringT<60>("LFOModulation"), 0.0);
        e.trigger.StoreValue(nested, MStringT<60>("Trigger"), 0);
        if (inputs)
        {
            StoreKeyword(nested, "Threshold", e.envelopeMode, MLFOEnvelopeMode::Names, MLFOEnvelopeMode::Count,
                         MLFOEnvelopeMode::Audio);
            e.thresholdOn.StoreValue(nested, MStringT<60>("ThresholdOn"), e.thresholdOn.value.GetDefault());
            e.thresholdOff.StoreValue(nested, MStringT<60>("ThresholdOff"), e.thresholdOff.value.GetDefault());
            e.attack.StoreValue(nested, MStringT<60>("Attack"), e.attack.value.GetDefault());
            e.release.StoreValue(nested, MStringT<60>("Release"), e.release.value.GetDefault());
            StoreKeyword(nested, "ReleaseTimeMode", e.releaseTimeMode, MLFOReleaseTimeMode::Names,
                         MLFOReleaseTimeMode::Count, MLFOReleaseTimeMode::Manual);
            e.hold.StoreValue(nested, MStringT<60>("Hold"), e.hold.value.GetDefault());
            e.rmsLength.StoreValue(nested, MStringT<60>("RMSLength"), e.rmsLength.value.GetDefault());
            StoreBandPass(nested, e.bandPass);
        }
        StoreProjection(nested, e.projection);
        MXmlStore meters(nested, MStringT<60>("Meters2"));
        e.meters.Store(meters);
    }
    else if (loading)
        envelope.ResetForLoad(inputs);
}

void MAudioPlugin::MLFO::StoreRandom(MXmlStore& store)
{
    bool const loading = !store.IsSaving();
    if (mode == MLFOMode::Random)
    {
        MXmlStore nested(store, MStringT<60>("Random"));
        MLFORandomSettings& r = random;
        r.lfoModulation.StoreValue(nested, MStringT<60>("LFOModulation"), 0.0);
        r.speed.StoreValue(nested, MStringT<60>("Speed"), 0.0);
        r.smoothness.StoreValue(nested, MStringT<60>("Smoothness"), 1.0);
        StoreKeyword(nested, "Mode", r.randomMode, MLFORandomMode::Names, MLFORandomMode::Count,
                     MLFORandomMode::Smooth);
        StoreLFOFlag(nested, "SyncToLFO", r.syncToLFO, 0);
        StoreLFOFlag(nested, "EachTargetDifferent", r.eachTargetDifferent, 0);
        StoreProjection(nested, r.projection);
        StoreLFOFlag(nested, "TrueRandom", r.trueRandom, 0);
    }
    else if (loading)
        random.ResetForLoad();
}

void MAudioPlugin::MLFO::StorePitch(MXmlStore& store, bool inputs)
{
    bool const loading = !store.IsSaving();
    if (inputs && mode == MLFOMode::Pitch)
    {
        MXmlStore nested(store, MStringT<60>("Pitch"));
        MLFOPitchSettings& q = pitch;
        q.lfoModulation.StoreValue(nested, MStringT<60>("LFOModulation"), 0.0);
        q.shiftOctaves.StoreValue(nested, MStringT<60>("ShiftOctaves"), 0);
        q.shiftSemitones.StoreValue(nested, MStringT<60>("ShiftSemitones"), 0);
        if (loading)
        {
            // Stored integers come back within their ranges.
            q.shiftOctaves.EnsureRange();
            q.shiftSemitones.EnsureRange();
        }
        q.shiftCents.StoreValue(nested, MStringT<60>("ShiftCents"), 0.0);
        q.minFrequency.StoreValue(nested, MStringT<60>("MinFrequency"), 1.3010299956639813);
        q.maxFrequency.StoreValue(nested, MStringT<60>("MaxFrequency"), 4.301029995663981);
        q.minFrequencyRec.StoreValue(nested, MStringT<60>("MinFrequencyRec"), 1.6989700043360187);
        q.maxFrequencyRec.StoreValue(nested, MStringT<60>("MaxFrequencyRec"), 4.301029995663981);
        q.stabilization.StoreValue(nested, MStringT<60>("Stabilization"), 0.0);
        q.speed.StoreValue(nested, MStringT<60>("Speed"), 1.0);
        q.threshold.StoreValue(nested, MStringT<60>("Threshold"), 0.0);
        q.accuracy.StoreValue(nested, MStringT<60>("Accuracy"), 0.8);
        // Kept as stored (a 20 stays 20); its use is clamped to 8..14.
        q.fftSize.StoreValue(nested, MStringT<60>("FFTSize"), 12);
        StoreLFOFlag(nested, "AutoTuneEnable", q.autoTuneEnable, 0);
        q.autoTuneSpeed.StoreValue(nested, MStringT<60>("AutoTuneSpeed"), 0.5);
        q.autoTuneDepth.StoreValue(nested, MStringT<60>("AutoTuneDepth"), 0.5);
    }
    else if (inputs && loading)
        pitch.ResetForLoad();
}

void MAudioPlugin::MLFO::StoreFollower(MXmlStore& nested)
{
    MLFOFollowerSettings& f = follower;
    f.lfoModulation.StoreValue(nested, MStringT<60>("LFOModulation"), 0.0);
    f.attack.StoreValue(nested, MStringT<60>("Attack"), 0.01);
    f.release.StoreValue(nested, MStringT<60>("Release"), 0.1);
    StoreKeyword(nested, "ReleaseTimeMode", f.releaseTimeMode, MLFOReleaseTimeMode::Names, MLFOReleaseTimeMode::Count,
                 MLFOReleaseTimeMode::Manual);
    f.hold.StoreValue(nested, MStringT<60>("Hold"), 0.0);
    f.rmsLength.StoreValue(nested, MStringT<60>("RMSLength"), 0.01);
    f.delay.StoreValue(nested, MStringT<60>("Delay"), 0.0);
    StoreProjection(nested, f.projection);
    StoreLFOFlag(nested, "Maximize", f.maximize, 0);
    StoreKeyword(nested, "FollowerMode", f.followerMode, MLFOFollowerMode::Names, MLFOFollowerMode::Count,
                 MLFOFollowerMode::Linear);
    f.levelMin.StoreValue(nested, MStringT<60>("LevelMin"), -50.0);
    f.levelMax.StoreValue(nested, MStringT<60>("LevelMax"), 0.0);
    f.threshold.StoreValue(nested, MStringT<60>("Threshold"), 0.025);
    {
        MXmlStore meters(nested, MStringT<60>("Meters2"));
        f.meters.Store(meters);
    }
    StoreBandPass(nested, f.bandPass);
}

void MAudioPlugin::MLFO::StoreParameters(MXmlStore& store)
{
    char on = enabled.IsOn() ? 1 : 0;
    StoreLFOFlag(store, "Enabled", on, 0);
    if (store.IsLoading())
        enabled.SetParameterEdited(on);
    MLockerT<1> locker(GetLock());
    StoreParameterList(store);
}
