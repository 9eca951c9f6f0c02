// The dynamics module's parameters, its parameter extensions and the
// settings it stores besides its parameters.

#include <cstdint>
#include <mutex>

#include "dynamics/MDynamicsPlugin.h"
#include "dynamics/MModuleParameter.h"
#include "equalizer/MEqualizerSideChain.h"
#include "equalizer/MParameterExtEQ.h"
#include "parameters/MParameterDeclare.h"
#include "events/MTryLocker.h"
#include "threads/MLock.h"
#include "xml/MXmlStore.h"

// Help texts the module carries itself; the others name entries of the
// product's documentation.
struct MDynamicsPluginHelp
{
    // These literals carry their own markup for names, references and values, so an edit must keep
    // the tags paired. They become MStringT<4> only when a declaration takes them as its help
    // argument.
    static constexpr char const* General =
        "<name>General parameters panel</name> contains the parameters related to dynamic processing.";
    static constexpr char const* InputGain =
        "<name>Input gain</name> defines gain applied to the incoming signal. If you set ratio to 1:1 and custom "
        "shape is disabled, then the plug-in works simply as a fast gain processor.";
    static constexpr char const* OutputGain =
        "<name>Output gain</name> defines the gain applied to the output signal. If you set ratio to 1:1 and custom "
        "shape is disabled, then the plug-in works simply as a fast gain processor.";
    static constexpr char const* Maximize =
        "<name>Maximize</name> controls the automatic output gain according to current processing shape. In most "
        "cases it is better to use the AGC feature and let the processor set the output gain automatically.";
    static constexpr char const* Invert =
        "<name>Invert</name> reverts the polarity of the compressed signal, so the <reference>Dry/Wet</reference> "
        "can then be used to invert the transfer shape. It can be used to convert a gate into a ducker for example, "
        "dry/wet can then serve as amount of ducking.";
    static constexpr char const* Detector = "<name>Dynamic detection panel</name> contains the parameters defining "
                                            "how the plug-in determines the level of the source signal.";
    static constexpr char const* Minimal = "<name>Minimal frequency</name> defines the side-chain cut-off frequency "
                                           "for the high pass filter - minimal frequency.";
    static constexpr char const* Maximal = "<name>Maximal frequency</name> defines the side-chain cut-off frequency "
                                           "for the low pass filter - maximal frequency.";
    static constexpr char const* Resonance =
        "<name>Resonance</name> defines the resonance of side-chain lowpass filter. Higher resonance makes the "
        "filter response steeper, therefore removes more of the frequency content outside of desired range. The "
        "resonance of the high-pass (bottom of the frequency range) filter is kept to 0.5 for convenience.";
    static constexpr char const* SideChainGain =
        "<name>Side-chain gain</name> defines gain applied to the metering signal, whether it is prefiltered or "
        "not, and whichever input channel it comes from.";
    static constexpr char const* Secondary =
        "<name>Use side-chain input</name> enables the secondary input channel to be used for the level detector. "
        "If you want to drive the processor with a signal other than the main input, you need to route it to the "
        "plugin and enable this switch. If disabled the first channel is used as an audio input and its filtered "
        "version as the side-chain.";
    static constexpr char const* Gate = "<name>Gate panel</name> contains parameters for the noise-gate.";
    static constexpr char const* GateThreshold =
        "<name>Threshold</name> defines the maximal signal level above which the effect is applied.";
    static constexpr char const* Size = "<name>Size</name> defines size of the interval between the gate threshold "
                                        "and point when the output signal level reaches zero.";
    static constexpr char const* GateKnee = "<name>Knee</name> defines the size of the smoothing knee.";
    static constexpr char const* Bottom =
        "<name>Bottom</name> defines the volume reached when the gate is fully closed, hence the Threshold minus "
        "Size. In most cases you can leave this set to <value>silence</value>.";
    static constexpr char const* Processor1 = "<name>Processor 1 panel</name> contains parameters of the primary "
                                              "processor, which can behave like a compressor or expander.";
    static constexpr char const* Processor2 = "<name>Processor 2 panel</name> contains parameters of the secondary "
                                              "processor, which can behave like a compressor or expander.";
    static constexpr char const* Threshold =
        "<name>Threshold</name> determines minimal signal level, when the effect is applied.";
    static constexpr char const* Ratio =
        "<name>Ratio</name> defines the compression ratio of the input signal above the threshold.";
    static constexpr char const* Knee = "<name>Knee size</name> defines size of the knee.";
    static constexpr char const* Range = "<name>Range</name> defines size of the interval above the threshold after "
                                         "which the original signal ratio is restored.";
};

// Turns the plain literals into the string types that MDeclareInRange takes and passes this object
// as the plug-in. Unlike MDeclareModuleParameter it leaves FlagMarksUpdate alone, so these values
// keep whatever change notification MDeclareInRange gives them.
template <class P>
void MDynamicsPlugin::DeclareValue(P& parameter, char const* name, char const* id, MStringT<4> const& help,
                                   double minimum, double maximum, double defaultValue)
{
    MDeclareInRange(parameter, this, MStringT<4>(name), MStringT<4>(id), help, minimum, maximum, defaultValue);
}

// Sets up a parameter group, with or without an on/off switch. A negative value makes a plain
// group, as for the general and detection sections. With 0 or 1 the group gets a switch that
// starts off or on: side-chain, gate and processor 2 pass 0, processor 1 passes 1.
void MDynamicsPlugin::DeclareSection(MParameterGroup& group, char const* name, char const* id, MStringT<4> const& help,
                                     int on)
{
    // The sign is tested rather than the truth of the value, because 0 is a valid request for a
    // switch that starts off.
    if (on < 0)
        group.SetG(this, MStringT<4>(name), MStringT<4>(id), help, 0);
    else
    {
        group.SetG(this, MStringT<4>(name), MStringT<4>(id), help, 0, static_cast<char>(on));
        // A section's switch does not mark the plug-in by itself.
        group.OnChange.Add(static_cast<MPlugin*>(this), &MPlugin::OnRequestAnyChangeNotify);
    }
}

// Gives a new custom shape its starting points. It locks graphLock directly, the same lock the
// envelope holds as its synchronizer, so it excludes the load and save in MDynamicsStore.
void MDynamicsPlugin::InitDynamicsGraph()
{
    MLockerT<1> graph(&graphLock);
    shapeEnvelope.AddEnvelopePoints(0.0, 1.0);
    shapeEnvelope.RefreshBoundPoints();
    shapeEnvelope.AdvanceChangeCounter();
}

// Prepares the module's state in a fixed order: the plain settings, the envelope's callbacks and
// lock, the parameter extensions and the engine, the starting curve, and then the parameters group
// by group. A nonzero argument asks for the side-chain equalizer's bands as parameters too, which
// the shared feature flag must also allow.
void MDynamicsPlugin::CreateMDynamicsParameters(char sideChainEqualizer)
{
    expander1 = false;
    expander2 = false;
    enabledCustomShape = false;
    // This differs on purpose from the load default in MDynamicsStore: a new instance has true
    // hold on, while a stored state without the entry loads with it off. The two values must not
    // be brought into line, or older states would change their behaviour.
    trueHold = true;
    attackMode = CurveMode::Fast;
    // Release has the same split as true hold: Fast for a new instance, Slow for a state that
    // lacks the entry.
    releaseMode = CurveMode::Fast;

    // An edit of the graph asks for a change notification.
    shapeEnvelope.onPointChanged.Add(this, &MDynamicsPlugin::OnShapePointChanged);
    shapeEnvelope.onNotify.Add(static_cast<MPlugin*>(this), &MPlugin::OnRequestAnyChangeNotify);
    // MDynamicsStore locks through this pointer and not through graphLock by name, so it has to be
    // set before the first load or save.
    shapeEnvelope.synchronizer = &graphLock;

    // The extensions register in this order: the custom shape's points, then
    // the side-chain equalizer's bands, which the engine makes.
    MPluginShared::ModuleFeatures const& features = GetShared().moduleFeatures;
    // One value decides the host visibility of both extensions: 1 when AutomationCompatibilityMode
    // is above 0, otherwise 0.
    char const compatible = AutomationCompatibilityMode > 0 ? 1 : 0;
    if (features.DynamicsAutomateCustomShape != 0)
    {
        // Version and visibility are plain fields here and are filled in before Create runs. The
        // equalizer's extension below exists already and needs its setters instead.
        customShapeExtension.version = 61;
        customShapeExtension.hostVisible = compatible;
        customShapeExtension.Create(*this, shapeEnvelope, MStringT<60>("Custom shape"), 1);
    }
    // This has to precede the equalizer lookup, since the engine makes the equalizer whose bands
    // are registered there. If the lookup gives null or another type, the cast gives null and no
    // extension is added.
    if (MModule* const module = GetModule())
        engine.Create(*module);
    if (sideChainEqualizer != 0 && features.DynamicsAutomateEq != 0)
        if (auto* equalizer = dynamic_cast<MEqualizerSideChain*>(engine.preprocessor.GetSideChainEqualizer()))
        {
            MParameterExtEQ& extension = equalizer->GetEqualizer().GetParameterExtension();
            // The equalizer made its parameters already: both setters also
            // change those.
            extension.SetVersion(100100);
            extension.SetHostVisible(compatible);
            AddParameterExtension(extension);
        }
    InitDynamicsGraph();

    using H = MDynamicsPluginHelp;
    // One limit serves the input, output, temporary and side-chain gains, used with both signs: a
    // wide-range plug-in gets -48 to 48, the others -24 to 24. The answer depends on the feature
    // sets of this plug-in and its parents, so those must be initialised before this runs.
    double const g = MHasWideGainRange(*this) ? 48.0 : 24.0;

    DeclareSection(generalGroup, "General parameters", "General", H::General, -1);
    DeclareValue(inputGain, "Input gain", "gain", H::InputGain, -g, g, 0.0);
    inputGain.SetAlternativeName("Input");
    DeclareValue(outputGain, "Output gain", "outputgain", H::OutputGain, -g, g, 0.0);
    outputGain.SetAlternativeName("Output");
    DeclareValue(tempGain, "Temp gain", "subgain", MDocumentationHelp("D_TempGain"), -g, g, 0.0);
    DeclareValue(dryWet, "Dry/Wet", "depth", MDocumentationHelp("D_DryWet"), 0.0, 1.0, 1.0);
    shapeMode.SetE(this, "Mode", "ShapeMode", MDocumentationHelp("D_ShapeMode"),
                   MDynamicsProcessor::MShapeProcessor::Mode::Squared);
    shapeMode.OnChange.Add(static_cast<MPlugin*>(this), &MPlugin::OnRequestAnyChangeNotify);
    DeclareValue(maximize, "Maximize", "Maximize", H::Maximize, 0.0, 1.0, 0.0);
    invert.SetB(this, "Invert", "", H::Invert, 0, MParameterButtonType::Push, 0);
    invert.SetHostNumber(110600);
    invert.OnChange.Add(static_cast<MPlugin*>(this), &MPlugin::OnRequestAnyChangeNotify);
    DeclareValue(linkChannels, "Link channels", "LinkChannels", MDocumentationHelp("D_LinkChannels"), 0.0, 1.0, 1.0);

    DeclareSection(detectorGroup, "Dynamic detection", "Detector", H::Detector, -1);
    // Opaque, red 0, green 127, blue 125.
    detectorGroup.displayColor = 0xff7d7f00u;
    DeclareValue(attack, "Attack", "", MDocumentationHelp("D_Attack"), 0.0, 1.0, 0.01);
    DeclareValue(release, "Release", "", MDocumentationHelp("D_Release"), 0.001, 5.0, 0.1);
    releaseTimeMode.SetE(this, "Release mode", "ReleaseMode", MDocumentationHelp("D_ReleaseMode"),
                         MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Manual);
    releaseTimeMode.OnChange.Add(static_cast<MPlugin*>(this), &MPlugin::OnRequestAnyChangeNotify);
    DeclareValue(autoSpeed, "Auto speed", "Speed", MDocumentationHelp("D_AutoReleaseSpeed"), 0.001, 10.0, 1.0);
    DeclareValue(peakHold, "Peak hold", "PeakHold", MDocumentationHelp("D_PeakHold"), 0.0, 1.0, 0.0);
    DeclareValue(rmsLength, "RMS length", "RMSLength", MDocumentationHelp("D_RMSLength"), 0.0, 0.1, 0.001);
    rmsLength.value.SetOffText(MStringT<60>("Off"));
    DeclareValue(lookAhead, "Look-ahead", "LookAhead", MDocumentationHelp("D_LookAhead"), 0.0, 1.0, 0.0);
    // Never interpolated: every change moves the latency.
    lookAhead.SetFlag(MParameter::FlagStepped, true);
    lookAhead.OnChange.Add(this, &MDynamicsPlugin::OnLookAheadChange);

    DeclareSection(sideChainGroup, "Side-chain", "SideChain", MDocumentationHelp("D_SideChainPanel"), 0);
    // Opaque, red 0, green 127, blue 27.
    sideChainGroup.displayColor = 0xff1b7f00u;
    // The two cut-offs share one range and start at its opposite ends, 20 and 20000, so the
    // side-chain band is as wide as it can be until the user narrows it.
    DeclareValue(minimalFrequency, "Minimal", "sidechainhighpass", H::Minimal, 20.0, 20000.0, 20.0);
    minimalFrequency.SetAlternativeName("Min freq");
    DeclareValue(maximalFrequency, "Maximal", "sidechainlowpass", H::Maximal, 20.0, 20000.0, 20000.0);
    maximalFrequency.SetAlternativeName("Max freq");
    DeclareValue(resonance, "Resonance", "resonance", H::Resonance, 0.0, 1.0, 0.5);
    // Without a side-chain input both members still exist but are not declared on the plug-in, so
    // code that relies on their declaration has to make the same test.
    if (HasSideChainInput())
    {
        DeclareValue(sideChainGain, "Side-chain gain", "sidechaingain", H::SideChainGain, -g, g, 0.0);
        sideChainGain.SetHostNumber(110000);
        useSecondaryChannel.SetB(this, "Use secondary input channel", "usesecondarychannel", H::Secondary, 0,
                                 MParameterButtonType::Switch, 0);
        useSecondaryChannel.SetAlternativeName("Use side-chain input");
        useSecondaryChannel.OnChange.Add(static_cast<MPlugin*>(this), &MPlugin::OnRequestAnyChangeNotify);
    }

    DeclareSection(gateGroup, "Gate", "", H::Gate, 0);
    DeclareValue(gateThreshold, "Threshold", "gatethreshold", H::GateThreshold, 0.01, 1.0, 0.2);
    DeclareValue(gateSize, "Size", "gatesize", H::Size, 0.0, 24.0, 6.0);
    gateSize.value.SetOriginPosition(0.0);
    DeclareValue(gateKnee, "Knee", "gateknee", H::GateKnee, 0.0, 1.0, 0.25);
    DeclareValue(gateBottom, "Bottom", "gatebottom", H::Bottom, 0.0, 0.01, 0.0);

    // The two processors differ only in what this table lists. Its references bind to the
    // plug-in's own members, so the loop declares the real parameters and not copies. The
    // identifiers carry the processor's number to keep the two sets apart, while the displayed
    // names are the same in both groups.
    struct Processor
    {
        MParameterGroup& group;
        Volume& threshold;
        Ratio& ratio;
        Percent& knee;
        Range& range;
        char const* name;
        char const* id;
        char const* help;
        int on;
        double threshold0;
        char const* thresholdId;
        char const* ratioId;
        char const* kneeId;
        char const* rangeId;
    } const processors[] = {
        {processor1Group, threshold1, ratio1, knee1, range1, "Processor 1", "Processor1", H::Processor1, 1, 0.5,
         "threshold1", "ratio1", "kneesize1", "range1"},
        {processor2Group, threshold2, ratio2, knee2, range2, "Processor 2", "Processor2", H::Processor2, 0, 0.25,
         "threshold2", "ratio2", "kneesize2", "range2"},
    };
    // Processor 1 starts on with threshold 0.5, and processor 2 starts off with 0.25. Both have
    // ratio 1, which the help texts describe as plain gain.
    for (Processor const& p : processors)
    {
        DeclareSection(p.group, p.name, p.id, p.help, p.on);
        DeclareValue(p.threshold, "Threshold", p.thresholdId, H::Threshold, 0.01, 1.0, p.threshold0);
        // The range from -1 to 20 is 21 wide and the default 1 lies 2 above its lower end, which
        // gives the origin 2/21, about 0.095. A change to either bound needs a new fraction below.
        DeclareValue(p.ratio, "Ratio", p.ratioId, H::Ratio, -1.0, 20.0, 1.0);
        // Drawn from where 1 lies.
        p.ratio.value.SetOriginPosition(2.0 / 21.0);
        DeclareValue(p.knee, "Knee size", p.kneeId, H::Knee, 0.0, 1.0, 0.25);
        // The default is the upper end of the range, so the interval in which the ratio applies
        // starts at its widest.
        DeclareValue(p.range, "Range", p.rangeId, H::Range, 1.0, 96.0, 96.0);
        p.range.value.SetOriginPosition(0.0);
    }
}

// ---------------------------------------------------------------------------
// storage

void MDynamicsPlugin::Store(MXmlStore& store)
{
    // The base class goes first, so on a load its part of the state is in place before
    // MDynamicsStore ends by notifying the engine.
    MAudioPlugin::Store(store);
    MDynamicsStore(store);
}

// Saves and loads with the same calls: the store's direction decides whether an entry is written
// from the member or read into it, with the last argument as the value of a missing entry. A load
// takes the block lock and then the graph lock; a save takes the builders' lock and then the graph
// lock. Code added here should keep that order.
void MDynamicsPlugin::MDynamicsStore(MXmlStore& store)
{
    bool const saving = store.IsSaving();
    // A load holds the blocks' lock (the core's load holds it already), and
    // the loaded state is taken into the engine before it goes.
    MLockerT<1> blocks(saving ? nullptr : &BlockLock());
    // Saving reads engine members that a block writes when it takes a
    // record: the builders wait while none is in flight.
    std::unique_lock<std::mutex> builders;
    // The lock object is declared outside this branch so that it lasts to the end of the function
    // and covers engine.Store and the curves below. On a load it stays empty and holds nothing.
    if (saving)
        builders = LockBuildersWithoutRecordInFlight();

    {
        // The custom shape's host parameters move the points under this lock.
        MLockerT<1> graphLock(shapeEnvelope.synchronizer);
        // The inner scope ends the graph lock as soon as the points are done, so the rest of the
        // state is handled without it.
        MXmlStore graph(store, MStringT<60>("graph"));
        shapeEnvelope.Store(graph, 1);
        // A load that leaves no point or a single one does not make a curve, so the points that a
        // new instance starts with are added. Two points or more are kept as loaded.
        if (!saving && shapeEnvelope.items.GetCount() < 2)
        {
            shapeEnvelope.AddEnvelopePoints(0.0, 1.0);
            shapeEnvelope.AdvanceChangeCounter();
        }
        // Comes after the fallback so that the bound points follow the final set, whether loaded
        // or added just above.
        if (!saving)
            shapeEnvelope.RefreshBoundPoints();
    }
    store.Store("DoNotLimitAbove0dB", doNotLimitAbove0dB, false);
    // Written only when on; a state without it has true hold off.
    store.Store("TrueHold", trueHold, false);

    // The graph's zoom, as it came (the graph editor keeps it otherwise).
    MStringT<60> const zoomName("Zoom");
    if (saving)
    {
        // Nothing is written unless the last load brought a zoom. The name is set after the
        // assignment, so the element is called Zoom whatever name the copy brought along.
        if (zoomStored)
        {
            MXmlItem& element = *store->GetSubItem(zoomName);
            element = zoomState;
            element.SetName(zoomName);
        }
    }
    else if (MXmlItem* element = store->GetExistingSubItem(zoomName))
    {
        // The element is copied because the store's tree belongs to the caller. A load without the
        // element clears zoomStored below, or the next save would write the zoom of an earlier
        // state.
        zoomState = *element;
        zoomStored = true;
    }
    else
        zoomStored = false;

    // The side-chain section's switch is the preprocessor's enable flag
    // (written over the engine's, which stays as the block applies it).
    engine.Store(store, 0);
    // Both directions depend on engine.Store having run. On a save the group's switch must be
    // written after the engine's own flag to replace it; on a load the flag the engine has just
    // read is copied to the switch as 1 or 0.
    if (saving)
    {
        bool on = sideChainGroup.IsOn();
        store.Store("EnabledSideChain", on);
    }
    else
    {
        *sideChainGroup.GetVariable() = engine.preprocessor.sideChainEnabled ? 1 : 0;
        // The side-chain equalizer is set up again only after the engine's state is loaded, so
        // that it starts from the new values.
        engine.preprocessor.InitializeSideChainEq();
    }

    store.Store("EnabledCustomShape", enabledCustomShape, false);
    store.Store("Expander1", expander1, false);
    store.Store("Expander2", expander2, false);

    // Modes are stored by name, so the number behind a mode is not part of the stored state but
    // its text is: renaming an entry would make older states fall back. The current mode must be a
    // valid index into Names.
    MStringT<60> attackName(CurveMode::Names[attackMode]);
    store.Store("AttackMode", attackName, MStringT<60>(CurveMode::Names[CurveMode::Fast]));
    // An empty or unknown name reads as "Fast".
    attackMode = CurveMode::ParseString(MStringT<60>(attackName));
    MStringT<60> releaseName(CurveMode::Names[releaseMode]);
    // A state without it has the slow release curve.
    store.Store("ReleaseMode", releaseName, MStringT<60>(CurveMode::Names[CurveMode::Slow]));
    releaseMode = CurveMode::ParseString(MStringT<60>(releaseName));

    {
        // Opened only after both modes are parsed, because the table below copies them by value.
        // Built earlier, it would test the modes from before the load.
        MXmlStore shapes(store, MStringT<60>("CustomShapes"));
        struct Curve
        {
            CurveMode::Enum mode;
            char const* name;
            MEnvelope& curve;
        } const curves[] = {{attackMode, "CustomAttackShape", engine.GetAttackCurve()},
                            {releaseMode, "CustomReleaseShape", engine.GetReleaseCurve()}};
        // Modes from Custom upwards take part. On a load, a custom mode whose element is missing
        // is skipped and its curve stays as it was; on a save the element need not exist yet.
        for (Curve const& c : curves)
        {
            // Only a custom mode has its curve stored.
            if (c.mode < CurveMode::Custom || (!saving && !shapes.HasChild(MStringT<60>(c.name))))
                continue;
            MXmlStore element(shapes, MStringT<60>(c.name));
            c.curve.Store(element, 1);
        }
    }

    // Runs last, when the switches, modes and curves are all in place, and still under the block
    // lock taken at the top. A save changes none of this and needs no notification.
    if (!saving)
        MDynamicsChangeNotify(sampleRate, sampleRate);
}

// Returns the builders' lock, held, at a moment when no record waits between a builder and a
// block. The callback says whether that could be arranged here: false while a block is running,
// true once the record has been taken on this thread.
std::unique_lock<std::mutex> MDynamicsPlugin::LockBuildersWithoutRecordInFlight()
{
    // While a block runs, it takes the record at its start.
    return handOver.LockWithoutRecordInFlight(
        [&]
        {
            // No block runs: the record is taken here, and a rebuild that
            // waited for it is asked for again.
            MTryLocker blocksIdle(BlockLock());
            // The lock is only tried, so a save does not wait here for a running block. This can
            // succeed because MDynamicsStore leaves the block lock alone when saving.
            if (!blocksIdle.IsHolding())
                return false;
            TakeRecord(false);
            // Asked after TakeRecord, so that the rebuild queued here is not held up again by the
            // record it was waiting for.
            if (handOver.TakeRebuildWish())
                rebuildRequest.QueueOnce();
            return true;
        });
}
