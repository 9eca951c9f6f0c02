/*
 * Runs a fixed table of checks against the first audio class of a VST3 plug-in factory and gathers
 * one outcome, a result with notes, from each. The run finds the class, makes a plug-in instance
 * (one for all checks, or a new one for each), passes it with a findings collector to every
 * selected table entry and then switches the main buses off. Checks that need audio wrap the
 * instance in a helper that sets it up, activates it and undoes both when it goes out of scope.
 * With one shared instance a check sees what the earlier ones left behind, so several put values,
 * streams or arrangements back, and the table's order matters. The outcomes can then be turned
 * into a text report.
 */
#include "MVST3Conformance.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include "MVST3HostObjects.h"
#include "MVST3TestHost.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstmessage.h"
#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstmidilearn.h"
#include "pluginterfaces/vst/ivstnoteexpression.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// The set-up the public test suite processes with.
constexpr double DefaultRate = 44100.0;
constexpr int DefaultBlock = 64;
// Each set-up announces this as the largest block, although most checks process DefaultBlock
// samples. The buffers are made this long too, so VariableBlockSize can go up to the limit without
// a new set-up.
constexpr int MaxBlock = 8192;
// What the outputs hold before a block: a plug-in that leaves a sample
// unwritten hands the host whatever its buffer held.
constexpr float Unwritten = 1234567.0f;

// Declared apart from its definition because GCC does not take the attribute after the parameter
// list of a definition. With it the compiler checks the arguments of each call against the format
// string.
std::string Format(char const* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(char const* format, ...)
{
    // vsnprintf cuts what does not fit and still ends the text with a zero, so a note made here
    // has at most 511 bytes. Notes that may get longer, such as those quoting parameter texts in
    // InsertTime, are partly joined as strings instead.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    return text;
}

// 128 is the length of the SDK's String128, the type of the names, titles and units read here.
std::string Text(char16 const* units, int max = 128)
{
    return MVST3Utf8(units, max);
}

// A deterministic generator, so that a failing run can be repeated.
class Random
{
public:
    std::uint32_t Next()
    {
        // The unsigned product wraps at 32 bits, which is the generator's modulus. The low bits of
        // such a generator repeat quickly (the lowest just alternates), so eight of them are
        // dropped and the results lie between 0 and 16777215.
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    // Gives 0 to n - 1, and 0 for an n of zero or less instead of dividing by zero. Automation
    // relies on Below(1) being 0 each time to put a point on every sample.
    int Below(int n) { return n > 0 ? static_cast<int>(Next() % static_cast<std::uint32_t>(n)) : 0; }
    // Steps of one millionth from 0 to 0.999999: a valid normalized parameter value, but never
    // exactly 1.
    double Unit() { return static_cast<double>(Next() % 1000000u) / 1000000.0; }

private:
    // Each check makes its own generator from this same start, so its numbers do not depend on
    // which checks ran before it or were left out.
    std::uint32_t state = 12345u;
};

// One check's findings.
class Check
{
public:
    explicit Check(char const* name) { outcome.name = name; }
    // The results have a rank that keeps a later finding from hiding a worse one: Fail overrides
    // everything, Doubt everything but a failure, NotApplicable only a pass. The notes are kept in
    // every case, in the order they came.
    void Fail(std::string const& note)
    {
        outcome.result = MVST3CheckOutcome::Failed;
        outcome.notes.push_back(note);
    }
    void Note(std::string const& note) { outcome.notes.push_back(note); }
    // Allowed by the format's text, yet a host may not expect it.
    void Doubt(std::string const& note)
    {
        if (outcome.result != MVST3CheckOutcome::Failed)
            outcome.result = MVST3CheckOutcome::Doubtful;
        outcome.notes.push_back(note);
    }
    // Only records the finding; the caller has to return by itself when the rest of the check
    // makes no sense.
    void NotApplicable(std::string const& note)
    {
        if (outcome.result == MVST3CheckOutcome::Passed)
            outcome.result = MVST3CheckOutcome::NotApplicable;
        outcome.notes.push_back(note);
    }
    bool Failed() const { return outcome.result == MVST3CheckOutcome::Failed; }
    // False (and a failure) when result is not expected.
    bool Expect(tresult result, tresult expected, char const* call)
    {
        // Compares for the exact value, so kResultFalse or kNotImplemented is a failure where
        // success is expected. kResultOk and kResultTrue are the same number in the SDK, which is
        // why the checks can use either.
        if (result == expected)
            return true;
        Fail(Format("%s answered %d, expected %d", call, static_cast<int>(result), static_cast<int>(expected)));
        return false;
    }

    MVST3CheckOutcome outcome;
};

// One instance as the SDK's plug-in provider makes it: the component
// created and initialised, the controller taken from it when they are one
// object, else created from the controller class and initialised; a
// recording component handler set on the controller.
class Instance
{
public:
    Instance() = default;
    Instance(Instance const&) = delete;
    Instance& operator=(Instance const&) = delete;
    ~Instance() { Destroy(); }

    // True does not promise a controller or a processor: either may be null, and the checks have
    // to ask. After false, what was already obtained stays in the members and is released by the
    // destructor.
    bool Create(IPluginFactory& factory, TUID const cid, std::string& error)
    {
        void* object = nullptr;
        // The identifier travels as its 16 raw bytes behind a character pointer, as the SDK's
        // factories expect it; it is not a readable string.
        if (factory.createInstance(reinterpret_cast<FIDString>(cid), IComponent::iid, &object) != kResultOk ||
            object == nullptr)
        {
            error = "createInstance gave no component";
            return false;
        }
        component = static_cast<IComponent*>(object);
        if (component->initialize(&host) != kResultOk)
        {
            error = "IComponent::initialize failed";
            return false;
        }
        // A successful query adds a reference of its own even when it leads to the same object, so
        // Destroy releases the controller in both cases. What united changes is that the one
        // object must be initialized and terminated only once.
        if (component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)) == kResultOk &&
            controller != nullptr)
            united = true;
        else
        {
            // From here on a missing controller is no error: a component may name no controller
            // class, and a class that makes nothing is reported by EditorClasses. Only a
            // controller that exists but fails to initialize ends the creation.
            controller = nullptr;
            TUID controllerClass = {};
            if (component->getControllerClassId(controllerClass) == kResultOk &&
                factory.createInstance(reinterpret_cast<FIDString>(controllerClass), IEditController::iid, &object) ==
                    kResultOk)
            {
                controller = static_cast<IEditController*>(object);
                if (controller->initialize(&host) != kResultOk)
                {
                    error = "IEditController::initialize failed";
                    return false;
                }
            }
        }
        // The processor is optional here as well; Processing::Begin turns a missing one into a
        // failure of the check that wanted audio.
        if (component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) != kResultOk)
            processor = nullptr;
        if (controller != nullptr)
            controller->setComponentHandler(&handler);
        return true;
    }

    void Destroy()
    {
        // The order counts: the handler is taken away first, so that the controller no longer
        // holds a pointer into this object, then the objects are terminated while all references
        // are still held, and only then are the references given back.
        if (controller != nullptr)
            controller->setComponentHandler(nullptr);
        if (component != nullptr)
            component->terminate();
        // A united object has already been terminated through the component; a second terminate
        // would reach the same object again.
        if (controller != nullptr && !united)
            controller->terminate();
        if (processor != nullptr)
            processor->release();
        if (controller != nullptr)
            controller->release();
        if (component != nullptr)
            component->release();
        // With the pointers cleared a second call does nothing, so calling Destroy by hand and
        // then running the destructor is fine.
        processor = nullptr;
        controller = nullptr;
        component = nullptr;
    }

    int Restarts(int32 flag) const
    {
        // The handler records a restart as kind 'r' with the flag bits in id. A single call may
        // carry several flags, so the bit is tested instead of the whole value: a restart for
        // latency and parameter values together counts once for either flag.
        return static_cast<int>(std::count_if(handler.calls.begin(), handler.calls.end(),
                                              [flag](MVST3RecordingHandler::Call const& c)
                                              { return c.kind == 'r' && (c.id & static_cast<uint32>(flag)) != 0; }));
    }

    // The context given to initialize. It and the handler are members, so they still exist while
    // the destructor's Destroy lets go of the plug-in's objects.
    HostApplication host;
    MVST3RecordingHandler handler;
    IComponent* component = nullptr;
    IAudioProcessor* processor = nullptr;
    IEditController* controller = nullptr;
    // True when component and controller are one object. Besides guarding terminate it tells
    // StateAfterProcessing that the controller already knows a state set on the component.
    bool united = false;
};

ProcessSetup DefaultSetup()
{
    ProcessSetup setup = {};
    setup.processMode = kRealtime;
    setup.symbolicSampleSize = kSample32;
    setup.maxSamplesPerBlock = MaxBlock;
    setup.sampleRate = DefaultRate;
    return setup;
}

// The main buses on, as the test suite's set-up does before every check.
void ActivateMainBuses(IComponent& component, bool on)
{
    // Only bus 0 of each direction is switched; side chains and further outputs keep their state.
    // The count is asked first so that an instrument without audio inputs is not asked for a bus
    // it does not have. The answers of activateBus are not judged here; BusActivation does that.
    if (component.getBusCount(kAudio, kInput) > 0)
        component.activateBus(kAudio, kInput, 0, on);
    if (component.getBusCount(kAudio, kOutput) > 0)
        component.activateBus(kAudio, kOutput, 0, on);
}

// Buffers for every audio bus as its bus information describes it, and the
// blocks run through them.
class Processing
{
public:
    // Keeps a reference, so the instance has to outlive this object. The checks hold it as a local
    // variable: whichever way they return, the destructor stops processing and deactivates the
    // component, and the next check finds it inactive.
    explicit Processing(Instance& instance_) : instance(instance_) {}
    ~Processing() { End(); }

    // Set-up, buffers and activation; false (with a failure) when any of
    // them is refused.
    bool Begin(Check& check, ProcessSetup setup = DefaultSetup())
    {
        // VST3 allows setupProcessing only while the component is inactive, so the order is buses,
        // set-up, buffers, activation. Processing itself is not started: checks such as
        // ProcessThread and BypassPersistence need to do that at their own moment.
        IComponent& component = *instance.component;
        ActivateMainBuses(component, true);
        if (instance.processor == nullptr)
        {
            check.Fail("no IAudioProcessor");
            return false;
        }
        if (!check.Expect(instance.processor->setupProcessing(setup), kResultOk, "setupProcessing"))
            return false;
        maxFrames = setup.maxSamplesPerBlock;
        Allocate();
        if (!check.Expect(component.setActive(true), kResultOk, "setActive(true)"))
            return false;
        // Set only after the plug-in agreed, so that End does not deactivate a component that was
        // never activated.
        active = true;
        return true;
    }

    // The channel counts of the audio buses; buffers of maxFrames samples.
    void Allocate()
    {
        IComponent& component = *instance.component;
        ins.clear();
        outs.clear();
        for (BusDirection dir : {kInput, kOutput})
            for (int32 b = 0; b < component.getBusCount(kAudio, dir); ++b)
            {
                // The counts are read anew at each Begin because an arrangement accepted earlier,
                // for instance mono in SpeakerArrangementCheck, changes them. Every audio bus gets
                // buffers, not only the main ones that were activated.
                BusInfo info = {};
                component.getBusInfo(kAudio, dir, b, info);
                (dir == kInput ? ins : outs).push_back(info.channelCount);
            }
        buffers.Prepare(ins, outs, maxFrames);
        // Starts from an empty record so that nothing of an earlier Begin survives, then points it
        // at the new buffers. The sample count is filled in by Run for each block.
        data = ProcessData();
        buffers.Bind(data, 0);
        data.processMode = kRealtime;
        // These are pointers to members of this object. A copy of data, as the flush checks make,
        // therefore still uses the same change and event lists, and clearing them here is seen
        // through the copy as well.
        data.inputParameterChanges = &changes;
        data.inputEvents = &inEvents;
        data.outputEvents = &outEvents;
        context = ProcessContext();
        context.sampleRate = DefaultRate;
        context.tempo = 120.0;
        context.timeSigNumerator = 4;
        context.timeSigDenominator = 4;
        // Each flag vouches for a field: tempo, time signature and musical position. The sample
        // position needs none. Since the musical position is declared valid, Run has to move it on
        // with every block.
        context.state = ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                        ProcessContext::kProjectTimeMusicValid | ProcessContext::kPlaying;
        data.processContext = &context;
    }

    bool StartProcessing(Check& check)
    {
        if (!check.Expect(instance.processor->setProcessing(true), kResultOk, "setProcessing(true)"))
            return false;
        // Tells End that a setProcessing(false) is owed. A check that calls setProcessing on the
        // processor directly leaves this flag alone and must stop by itself.
        processing = true;
        return true;
    }

    // One block of frames samples; the block's samples of the outputs are
    // marked unwritten first (every check reads the block's samples alone,
    // so the rest of a buffer of maxFrames is left as it is).
    tresult Run(int frames)
    {
        // Limits the marking to the allocated samples, whatever frames says; the plug-in still
        // gets the number as it was passed. With 0 frames nothing is marked and process is called
        // with no samples.
        int const marked = std::clamp(frames, 0, maxFrames);
        for (std::size_t b = 0; b < outs.size(); ++b)
            for (int c = 0; c < outs[b]; ++c)
                std::fill(buffers.Output(static_cast<int>(b), c), buffers.Output(static_cast<int>(b), c) + marked,
                          Unwritten);
        // The input changes are not cleared here: points left in the list are sent again with the
        // next block, so callers clear them between blocks. The output events are cleared and hold
        // the last block's events alone.
        data.numSamples = frames;
        outEvents.events.clear();
        tresult const result = instance.processor->process(data);
        context.projectTimeSamples += frames;
        // At 120 beats a minute two quarter notes pass in a second, so 64 frames at 44100 Hz move
        // the musical position on by about 0.0029.
        context.projectTimeMusic += frames / DefaultRate * 2.0;
        return result;
    }

    // Notes (and fails) output samples the block left unwritten or that are
    // not finite.
    bool OutputsSound(Check& check, int frames, char const* what)
    {
        // Stops at the first bad sample, so a silent or broken bus gives one note per call and not
        // thousands. A block of 0 frames has nothing to look at and passes.
        for (std::size_t b = 0; b < outs.size(); ++b)
            for (int c = 0; c < outs[b]; ++c)
            {
                float const* out = buffers.Output(static_cast<int>(b), c);
                for (int i = 0; i < frames; ++i)
                {
                    // The exact comparison works because the mark is a whole number small enough
                    // for a float to hold exactly. It has to be tested by itself: the mark is
                    // finite and would pass the test below.
                    if (out[i] == Unwritten)
                    {
                        check.Fail(Format("%s: output bus %d channel %d sample %d left unwritten", what,
                                          static_cast<int>(b), c, i));
                        return false;
                    }
                    if (!std::isfinite(out[i]))
                    {
                        check.Fail(Format("%s: output bus %d channel %d sample %d is not finite", what,
                                          static_cast<int>(b), c, i));
                        return false;
                    }
                }
            }
        return true;
    }

    // Fills the whole buffer, not just one block, so the value holds for every block size that
    // follows and stays until something else is written. Checks that need a changing signal write
    // the samples themselves.
    void FillInputs(float value)
    {
        for (std::size_t b = 0; b < ins.size(); ++b)
            for (int c = 0; c < ins[b]; ++c)
                std::fill(buffers.Input(static_cast<int>(b), c), buffers.Input(static_cast<int>(b), c) + maxFrames,
                          value);
    }

    void End()
    {
        // The reverse of the start: processing stops before the component is deactivated. The two
        // flags make a second call harmless, which SpeakerArrangementCheck needs, as it calls End
        // itself before the destructor does.
        if (processing)
            instance.processor->setProcessing(false);
        processing = false;
        if (active)
            instance.component->setActive(false);
        active = false;
    }

    Instance& instance;
    MVST3ProcessBuffers buffers;
    MVST3ParameterChanges changes;
    MVST3EventList inEvents;
    MVST3EventList outEvents;
    ProcessContext context = {};
    ProcessData data;
    std::vector<int> ins;
    std::vector<int> outs;
    int maxFrames = MaxBlock;
    // What End still has to undo. ProcessFormat and BypassPersistence clear one of these by hand
    // after making the matching call themselves; otherwise End would send it a second time.
    bool active = false;
    bool processing = false;
};

struct ParameterList
{
    // A copy taken at one moment. Parameters leaves out entries whose information could not be
    // read, so a position in this list need not be the controller's index; the checks go by
    // identifier.
    std::vector<ParameterInfo> infos;
    bool Has(ParamID id) const
    {
        return std::any_of(infos.begin(), infos.end(), [id](ParameterInfo const& p) { return p.id == id; });
    }
    // The first parameter flagged as bypass, or kNoParamId when there is none. ScanParameters is
    // the place where more than one is reported.
    ParamID Bypass() const
    {
        for (ParameterInfo const& p : infos)
            if ((p.flags & ParameterInfo::kIsBypass) != 0)
                return p.id;
        return kNoParamId;
    }
};

ParameterList Parameters(IEditController& controller)
{
    ParameterList list;
    for (int32 i = 0; i < controller.getParameterCount(); ++i)
    {
        ParameterInfo info = {};
        if (controller.getParameterInfo(i, info) == kResultOk)
            list.infos.push_back(info);
    }
    return list;
}

std::vector<char> GetState(IComponent& component, tresult& result)
{
    // The bytes are copied out because the stream dies with this call. The answer comes back
    // through result and does not hold the bytes back: callers that care must look at it. A stream
    // nothing was written to gives an empty vector.
    MemoryStream stream;
    result = component.getState(&stream);
    return std::vector<char>(stream.getData(), stream.getData() + stream.getSize());
}

tresult SetState(IComponent& component, std::vector<char> const& bytes)
{
    MemoryStream stream;
    int32 written = 0;
    // The const is cast away only because the stream's write takes a plain pointer; the bytes are
    // read, not changed. An empty state skips the write and gives the plug-in a stream of length
    // zero, as StateForeignStreams wants.
    if (!bytes.empty())
        stream.write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
    // Writing leaves the position behind the last byte. Without going back to the start the
    // plug-in would find the end of the stream at its first read.
    stream.seek(0, IBStream::kIBSeekSet, nullptr);
    return component.setState(&stream);
}

// ---- general checks -----------------------------------------------------------

void EditorClasses(Instance& instance, Check& check)
{
    if (instance.united)
    {
        check.Note("processor and edit controller are one object");
        return;
    }
    // A separate controller is optional, so naming no class only makes the check not applicable.
    // Naming a class that Create could not make an object from is a failure.
    TUID cid = {};
    if (instance.component->getControllerClassId(cid) != kResultOk)
        check.NotApplicable("no edit controller class");
    else if (instance.controller == nullptr)
        check.Fail("the controller class does not make a controller");
}

void ScanBuses(Instance& instance, Check& check)
{
    IComponent& component = *instance.component;
    int total = 0;
    for (MediaType media : {kAudio, kEvent})
        for (BusDirection dir : {kInput, kOutput})
        {
            int32 const count = component.getBusCount(media, dir);
            total += count;
            for (int32 b = 0; b < count; ++b)
            {
                // The tests form one chain, so a bus gives at most one finding: name, media type
                // and direction mean nothing when the information itself was refused.
                BusInfo info = {};
                if (component.getBusInfo(media, dir, b, info) != kResultTrue)
                    check.Fail(Format("getBusInfo(%d, %d, %d) failed", media, dir, b));
                else if (Text(info.name).empty())
                    check.Fail(Format("bus (%d, %d, %d) has no name", media, dir, b));
                else if (info.mediaType != media || info.direction != dir)
                    check.Fail(Format("bus (%d, %d, %d) reports another media type or direction", media, dir, b));
            }
        }
    // The total runs over audio and event buses together, so a plug-in with event buses alone
    // passes.
    if (total == 0)
        check.Fail("the component has no buses");
}

void ScanParameters(Instance& instance, Check& check)
{
    if (instance.controller == nullptr)
    {
        check.NotApplicable("no edit controller");
        return;
    }
    IEditController& controller = *instance.controller;
    FUnknownPtr<IUnitInfo> units(&controller);
    // The root unit is known from the start because a plug-in without IUnitInfo still puts its
    // parameters there. Other units must be listed by IUnitInfo before a parameter may name them.
    std::set<int32> unitIds = {kRootUnitId};
    if (units)
        for (int32 u = 0; u < units->getUnitCount(); ++u)
        {
            UnitInfo info = {};
            if (units->getUnitInfo(u, info) == kResultTrue)
                unitIds.insert(info.id);
        }
    std::set<int32> ids;
    int bypasses = 0;
    int32 const count = controller.getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        ParameterInfo info = {};
        if (controller.getParameterInfo(i, info) != kResultOk)
        {
            check.Fail(Format("parameter %d is missing", i));
            continue;
        }
        // Identifiers are unsigned, but VST3 keeps the upper half of the range for the host. Read
        // as signed, that half turns negative: 2147483648 becomes -2147483648 and is caught below.
        auto const id = static_cast<int32>(info.id);
        std::string const where = Format("parameter %d (id %d)", i, id);
        if (id < 0)
            check.Fail(where + ": the identifier is negative");
        if (!ids.insert(id).second)
            check.Fail(where + ": the identifier is used twice");
        if (info.stepCount < 0)
            check.Fail(where + ": negative step count");
        if (Text(info.title).empty())
            check.Fail(where + ": no title");
        // Exactly -1 is let through beside the range 0 to 1; any other value outside it is a
        // failure.
        if (info.defaultNormalizedValue != -1.0 &&
            (info.defaultNormalizedValue < 0.0 || info.defaultNormalizedValue > 1.0))
            check.Fail(where + Format(": default %f is not normalized", info.defaultNormalizedValue));
        if (info.unitId < -1 || (unitIds.count(info.unitId) == 0))
            check.Fail(where + Format(": unit %d is no unit", info.unitId));
        int32 const flags = info.flags;
        if ((flags & ParameterInfo::kCanAutomate) != 0 && (flags & ParameterInfo::kIsReadOnly) != 0)
            check.Fail(where + ": automatable and read-only");
        if ((flags & ParameterInfo::kIsProgramChange) != 0 && (flags & ParameterInfo::kIsReadOnly) != 0)
            check.Fail(where + ": program change and read-only");
        if ((flags & ParameterInfo::kIsBypass) != 0)
        {
            ++bypasses;
            if (flags != ParameterInfo::kIsBypass && (flags & ParameterInfo::kCanAutomate) == 0)
                check.Fail(where + ": bypass with flags other than kCanAutomate");
        }
    }
    if (bypasses > 1)
        check.Fail("more than one bypass parameter");
    // A bypass parameter is optional, so its absence is only noted and the result stays as it was.
    if (bypasses == 0)
        check.Note("no bypass parameter");
}

// Every parameter the host may change keeps the value the host set, before
// any block, and every value and text the controller gives is in range.
void ParameterValues(Instance& instance, Check& check)
{
    if (instance.controller == nullptr)
    {
        check.NotApplicable("no edit controller");
        return;
    }
    IEditController& controller = *instance.controller;
    for (ParameterInfo const& info : Parameters(controller).infos)
    {
        std::string const where = Format("id %u (%s)", info.id, Text(info.title).c_str());
        ParamValue const value = controller.getParamNormalized(info.id);
        // Written as a negated range test so that a NaN, for which every comparison is false, is
        // reported too.
        if (!(value >= 0.0 && value <= 1.0))
            check.Fail(where + Format(": getParamNormalized gives %f", value));
        String128 text = {};
        if (controller.getParamStringByValue(info.id, value, text) != kResultOk)
            check.Fail(where + ": getParamStringByValue failed");
        // The host may not set a read-only parameter, so only its value and text are looked at.
        if ((info.flags & ParameterInfo::kIsReadOnly) != 0)
            continue;
        // The end farther from the present value, so the change is at least one half and cannot be
        // missed: 0.3 goes to 1, 0.5 goes to 0. Both ends are also valid positions of any stepped
        // parameter.
        ParamValue const target = value < 0.5 ? 1.0 : 0.0;
        controller.setParamNormalized(info.id, target);
        ParamValue const now = controller.getParamNormalized(info.id);
        if (std::fabs(now - target) > 1e-6)
            check.Fail(where + Format(": setParamNormalized(%g) then getParamNormalized gives %g", target, now));
        // Puts the old value back, since the checks that follow may work on the same instance.
        controller.setParamNormalized(info.id, value);
    }
}

// What a host reads when it inserts the plug-in, on an instance made for
// this check alone (a shared one has been changed by the checks before
// it): each parameter's default is the value the new instance holds, right
// after initialize and again after a first silent block without changes
// (a host's "reset to default" must not move a fresh instance); a stepped
// parameter's default and value lie on its steps; the text of each
// automatable parameter's default is not empty, reads back to a value shown
// with the same text, and does not end with the unit a host shows beside it.
void InsertTime(Check& check, IPluginFactory& factory, TUID const cid)
{
    // Declared before the Processing further down, so it is destroyed after it: the component is
    // deactivated first and then terminated.
    Instance fresh;
    std::string error;
    if (!fresh.Create(factory, cid, error))
    {
        check.Fail(error);
        return;
    }
    if (fresh.controller == nullptr)
    {
        check.NotApplicable("no edit controller");
        return;
    }
    IEditController& controller = *fresh.controller;
    // Defaults travel as doubles that many plug-ins round to floats first.
    constexpr double Tolerance = 1e-6;
    ParameterList const list = Parameters(controller);
    std::vector<ParamValue> values;
    for (ParameterInfo const& info : list.infos)
    {
        std::string const where = Format("id %u (%s)", info.id, Text(info.title).c_str());
        ParamValue const value = controller.getParamNormalized(info.id);
        // Stored before any of the continue statements below, so that values[i] belongs to
        // list.infos[i] in the loop after the first block.
        values.push_back(value);
        ParamValue const initial = info.defaultNormalizedValue;
        if (!(std::fabs(value - initial) <= Tolerance))
            check.Fail(where + Format(": the default is %g, a new instance holds %g", initial, value));
        if (info.stepCount > 0)
            for (auto const& [what, v] : {std::pair<char const*, double>{"default", initial}, {"value", value}})
            {
                // A parameter with n steps has n + 1 positions, at whole numbers once multiplied
                // by n. With 4 steps 0.25 gives 1 and fits, while 0.3 gives 1.2 and does not. The
                // multiplication enlarges a rounding error by the same factor, so the tolerance is
                // scaled along.
                double const position = v * info.stepCount;
                if (!(std::fabs(position - std::nearbyint(position)) <= Tolerance * info.stepCount))
                    check.Fail(where + Format(": the %s %g lies between two of its %d steps", what, v,
                                              static_cast<int>(info.stepCount)));
            }
        if ((info.flags & ParameterInfo::kCanAutomate) == 0)
            continue;
        String128 text = {};
        if (controller.getParamStringByValue(info.id, initial, text) != kResultOk || text[0] == 0)
        {
            check.Fail(where + ": no text for its default");
            continue;
        }
        std::string const shown = Text(text);
        std::string const unit = Text(info.units);
        // Hosts add the unit to the text themselves: the text "3 dB" with the unit "dB" would be
        // shown as "3 dB dB". That is allowed by the format, so it counts as a doubt.
        if (!unit.empty() && shown.size() >= unit.size() &&
            shown.compare(shown.size() - unit.size(), unit.size(), unit) == 0)
            check.Doubt(where + ": the text \"" + shown + "\" already ends with its unit \"" + unit + "\"");
        ParamValue back = -1.0;
        if (controller.getParamValueByString(info.id, text, back) != kResultOk)
        {
            check.Doubt(where + ": getParamValueByString refuses its own text \"" + shown + "\"");
            continue;
        }
        String128 again = {};
        // The texts are compared, not the values, because a text is usually rounded: 0.7071 shown
        // as "0.71" reads back as 0.71, which is shown as "0.71" again and passes. A text that
        // reads back to another display is a failure.
        controller.getParamStringByValue(info.id, back, again);
        if (Text(again) != shown)
            check.Fail(where + Format(": the text \"%s\" reads back as %g, shown as \"%s\"", shown.c_str(), back,
                                      Text(again).c_str()));
    }
    // The second half of the check: one silent block without changes must not move any value the
    // controller showed before it.
    Processing processing(fresh);
    if (!processing.Begin(check) || !processing.StartProcessing(check))
        return;
    processing.FillInputs(0.0f);
    if (processing.Run(DefaultBlock) != kResultOk)
    {
        check.Fail("the first block failed");
        return;
    }
    for (std::size_t i = 0; i < list.infos.size(); ++i)
    {
        ParameterInfo const& info = list.infos[i];
        // A read-only parameter, such as a meter, may follow the processing and is not held to its
        // first value.
        if ((info.flags & ParameterInfo::kIsReadOnly) != 0)
            continue;
        ParamValue const now = controller.getParamNormalized(info.id);
        if (!(std::fabs(now - values[i]) <= Tolerance))
            check.Fail(Format("id %u (%s): moved from %g to %g in a first block without changes", info.id,
                              Text(info.title).c_str(), values[i], now));
    }
}

void MidiMapping(Instance& instance, Check& check)
{
    // The smart pointer accepts a null controller and is then null itself, so this one test covers
    // both a missing controller and a missing interface. Below it the controller can be used
    // without asking again.
    FUnknownPtr<IMidiMapping> mapping(instance.controller);
    if (!mapping)
    {
        check.NotApplicable("no IMidiMapping");
        return;
    }
    ParameterList const list = Parameters(*instance.controller);
    int32 const buses = instance.component->getBusCount(kEvent, kInput);
    // Without an event input the loop below does not run, and the check passes with this note.
    if (buses == 0)
        check.Note("no event input bus: hosts never ask for the mapping");
    for (int32 bus = 0; bus < buses; ++bus)
    {
        BusInfo info = {};
        instance.component->getBusInfo(kEvent, kInput, bus, info);
        for (int16 channel = 0; channel < info.channelCount; ++channel)
            for (CtrlNumber cc = 0; cc <= kCountCtrlNumber; ++cc)
            {
                // The loop goes one number past the last valid controller on purpose: the plug-in
                // must answer that one with a refusal. A valid controller without an assignment is
                // no finding, but an assigned one has to name an identifier the controller lists.
                ParamID id = 0;
                if (mapping->getMidiControllerAssignment(bus, channel, cc, id) != kResultTrue)
                    continue;
                if (cc >= kCountCtrlNumber)
                    check.Fail(Format("controller %d beyond the last is assigned", cc));
                else if (!list.Has(id))
                    check.Fail(Format("bus %d channel %d controller %d maps to unknown id %u", bus, channel, cc, id));
            }
    }
}

void InterfacePresence(Instance& instance, Check& check, FUID const& iid, char const* name)
{
    // Only asks whether the interface is there; none of its methods are called. The query adds a
    // reference, which is released at once. A controller that has the interface passes without a
    // note.
    void* object = nullptr;
    if (instance.controller == nullptr || instance.controller->queryInterface(iid.toTUID(), &object) != kResultOk)
        check.NotApplicable(Format("no %s", name));
    else
        static_cast<FUnknown*>(object)->release();
}

void UnitInfoCheck(Instance& instance, Check& check)
{
    FUnknownPtr<IUnitInfo> units(instance.controller);
    if (!units)
    {
        check.NotApplicable("no IUnitInfo");
        return;
    }
    std::set<int32> ids;
    bool root = false;
    std::vector<UnitInfo> all;
    for (int32 u = 0; u < units->getUnitCount(); ++u)
    {
        UnitInfo info = {};
        if (units->getUnitInfo(u, info) != kResultOk)
        {
            check.Fail(Format("unit %d: no unit information", u));
            continue;
        }
        // Kept for a second pass: a unit may be listed before its parent, so parents can be looked
        // up only when all identifiers are known.
        all.push_back(info);
        if (info.id < 0)
            check.Fail(Format("unit %d: negative identifier", u));
        if (!ids.insert(info.id).second)
            check.Fail(Format("unit %d: identifier used twice", u));
        if (Text(info.name).empty())
            check.Fail(Format("unit %d: no name", u));
        if (info.parentUnitId < -1 || info.parentUnitId == info.id)
            check.Fail(Format("unit %d: bad parent %d", u, info.parentUnitId));
        if (info.programListId < -1)
            check.Fail(Format("unit %d: bad program list %d", u, info.programListId));
        // The unit without a parent is the root. Exactly the first such unit with identifier 0 is
        // accepted; another one, or one with a different identifier, is reported.
        if (info.parentUnitId == kNoParentUnitId)
        {
            if (root || info.id != kRootUnitId)
                check.Fail(Format("unit %d: a second root, or a root that is not unit 0", u));
            root = true;
        }
    }
    // The root counts as an existing parent even when the plug-in does not list it, so only
    // parents other than unit 0 must appear among the identifiers.
    for (UnitInfo const& info : all)
        if (info.parentUnitId != kNoParentUnitId && ids.count(info.parentUnitId) == 0 &&
            info.parentUnitId != kRootUnitId)
            check.Fail(Format("unit %d: its parent does not exist", info.id));
    UnitInfo past = {};
    // Valid indices end one below the count, so the count itself is the nearest index that has to
    // be refused.
    if (units->getUnitInfo(units->getUnitCount(), past) == kResultOk)
        check.Fail("getUnitInfo answers for an index past the last unit");
}

void ProgramInfo(Instance& instance, Check& check)
{
    FUnknownPtr<IUnitInfo> units(instance.controller);
    if (!units)
    {
        check.NotApplicable("no IUnitInfo");
        return;
    }
    int32 const lists = units->getProgramListCount();
    if (lists < 0)
        check.Fail("negative program list count");
    std::set<int32> ids;
    for (int32 l = 0; l < lists; ++l)
    {
        ProgramListInfo info = {};
        if (units->getProgramListInfo(l, info) != kResultOk)
        {
            check.Fail(Format("program list %d: no information", l));
            continue;
        }
        // The sign is tested first, so a negative identifier is reported without entering the set.
        if (info.id < 0 || !ids.insert(info.id).second)
            check.Fail(Format("program list %d: bad or repeated identifier %d", l, info.id));
        if (Text(info.name).empty())
            check.Fail(Format("program list %d: no name", l));
        for (int32 p = 0; p < info.programCount; ++p)
        {
            String128 name = {};
            // A refusal to name a program is no finding here; answering with success and an empty
            // name is.
            if (units->getProgramName(info.id, p, name) == kResultOk && name[0] == 0)
                check.Fail(Format("program list %d program %d: no name", l, p));
        }
    }
    // A list whose programs the host can select through a program change
    // parameter, as the format describes program lists.
    bool changeParameter = false;
    // One flagged parameter anywhere in the controller is enough; it is not matched to a
    // particular list.
    for (ParameterInfo const& p : Parameters(*instance.controller).infos)
        changeParameter = changeParameter || (p.flags & ParameterInfo::kIsProgramChange) != 0;
    if (lists > 0 && !changeParameter)
        check.Doubt("program lists without a program change parameter: hosts cannot select their programs");
}

void TerminateInitialize(Instance& instance, Check& check)
{
    // Only the component is restarted. When it is also the controller, terminate may have dropped
    // the component handler, so the handler is set again below; for a separate controller that
    // merely repeats the old setting. The instance ends up initialized, ready for the next check.
    check.Expect(instance.component->terminate(), kResultTrue, "terminate");
    check.Expect(instance.component->initialize(&instance.host), kResultTrue, "initialize");
    if (instance.controller != nullptr)
        instance.controller->setComponentHandler(&instance.handler);
}

void ValidStateTransition(Instance& instance, Check& check)
{
    ActivateMainBuses(*instance.component, true);
    ProcessSetup setup = DefaultSetup();
    // Three rounds, because leftovers of the first life show only in a later one. The loop ends
    // after a round with a failure, since the following calls would start from a state the plug-in
    // did not reach.
    for (int i = 0; i < 3 && !check.Failed(); ++i)
    {
        // Set up again in every round: after terminate and initialize the component starts over
        // and cannot be expected to remember the earlier set-up.
        check.Expect(instance.processor->setupProcessing(setup), kResultTrue, "setupProcessing");
        check.Expect(instance.component->setActive(true), kResultTrue, "setActive(true)");
        check.Expect(instance.component->setActive(false), kResultTrue, "setActive(false)");
        check.Expect(instance.component->terminate(), kResultTrue, "terminate");
        check.Expect(instance.component->initialize(&instance.host), kResultTrue, "initialize");
    }
    if (instance.controller != nullptr)
        instance.controller->setComponentHandler(&instance.handler);
    // The controller rebuilt after initialize has its parameters once.
    if (instance.controller != nullptr)
    {
        // An initialize that adds its parameters to a list terminate did not empty would show each
        // identifier twice. The first repetition is enough for the note.
        std::set<ParamID> ids;
        for (ParameterInfo const& p : Parameters(*instance.controller).infos)
            if (!ids.insert(p.id).second)
            {
                check.Fail(Format("after terminate and initialize id %u is listed twice", p.id));
                break;
            }
    }
}

void BusConsistency(Instance& instance, Check& check)
{
    Random random;
    for (MediaType media : {kAudio, kEvent})
        for (BusDirection dir : {kInput, kOutput})
        {
            int32 const count = instance.component->getBusCount(media, dir);
            std::vector<BusInfo> first(static_cast<std::size_t>(count));
            for (int32 b = 0; b < count; ++b)
            {
                // The records are compared as raw memory, which includes padding and the
                // characters behind the end of the name. Clearing both to zero first makes those
                // bytes equal unless the plug-in writes different ones.
                std::memset(&first[static_cast<std::size_t>(b)], 0, sizeof(BusInfo));
                instance.component->getBusInfo(media, dir, b, first[static_cast<std::size_t>(b)]);
            }
            // Twenty questions per bus in random order, so two buses are asked about 40 times in
            // all. With no buses the loop does not run and Below is never needed.
            for (int i = 0; i < 20 * count; ++i)
            {
                int32 const b = random.Below(count);
                BusInfo again;
                std::memset(&again, 0, sizeof(again));
                instance.component->getBusInfo(media, dir, b, again);
                if (std::memcmp(&again, &first[static_cast<std::size_t>(b)], sizeof(BusInfo)) != 0)
                {
                    check.Fail(Format("bus (%d, %d, %d) gives different information when asked again", media, dir, b));
                    return;
                }
            }
        }
}

void BusInvalidIndex(Instance& instance, Check& check)
{
    // The indices just below and just above the valid range, and one far outside. For two buses
    // that is -1, 2 and 1000.
    for (MediaType media : {kAudio, kEvent})
        for (BusDirection dir : {kInput, kOutput})
            for (int32 index : {-1, instance.component->getBusCount(media, dir), 1000})
            {
                BusInfo info;
                std::memset(&info, 0, sizeof(info));
                // A refusal alone is not enough: the record must also come back untouched, since a
                // host might read it anyway. The copy of the cleared record is what it is compared
                // with.
                BusInfo const before = info;
                tresult const result = instance.component->getBusInfo(media, dir, index, info);
                if (result == kResultOk || std::memcmp(&info, &before, sizeof(info)) != 0)
                    check.Fail(Format("getBusInfo(%d, %d, %d) answers or writes for a bus that is not there", media,
                                      dir, index));
            }
}

void BusActivation(Instance& instance, Check& check)
{
    for (MediaType media : {kAudio, kEvent})
        for (BusDirection dir : {kInput, kOutput})
            for (int32 b = 0; b < instance.component->getBusCount(media, dir); ++b)
            {
                BusInfo info = {};
                instance.component->getBusInfo(media, dir, b, info);
                // The first call takes the bus away from its default state and the second puts it
                // there, so afterwards each bus is as the plug-in declares it. If the first call
                // fails the second is not made. Checks with audio switch the main buses on again
                // by themselves.
                bool const on = (info.flags & BusInfo::kDefaultActive) != 0;
                if (instance.component->activateBus(media, dir, b, !on) != kResultOk ||
                    instance.component->activateBus(media, dir, b, on) != kResultOk)
                    check.Fail(Format("activateBus(%d, %d, %d) failed", media, dir, b));
            }
}

void AudioBusArrangement(Instance& instance, Check& check)
{
    for (BusDirection dir : {kInput, kOutput})
        for (int32 b = 0; b < instance.component->getBusCount(kAudio, dir); ++b)
        {
            BusInfo info = {};
            // An arrangement is a set of bits with one bit for each speaker, so its channel count
            // is the number of bits: stereo has two. The bus information must name the same
            // number, because hosts size their buffers by it.
            SpeakerArrangement arrangement = 0;
            if (instance.component->getBusInfo(kAudio, dir, b, info) != kResultTrue ||
                instance.processor->getBusArrangement(dir, b, arrangement) != kResultTrue)
                check.Fail(Format("bus %d %d: no information or arrangement", dir, b));
            else if (info.channelCount != SpeakerArr::getChannelCount(arrangement))
                check.Fail(Format("bus %d %d: %d channels, arrangement of %d", dir, b, info.channelCount,
                                  SpeakerArr::getChannelCount(arrangement)));
        }
}

void SideChainArrangement(Instance& instance, Check& check)
{
    int32 const ins = instance.component->getBusCount(kAudio, kInput);
    int32 const outs = instance.component->getBusCount(kAudio, kOutput);
    bool aux = false;
    for (int32 b = 0; b < ins; ++b)
    {
        BusInfo info = {};
        instance.component->getBusInfo(kAudio, kInput, b, info);
        aux = aux || info.busType == kAux;
    }
    // Two inputs alone do not make a side chain; one of them has to be declared auxiliary as well.
    if (ins < 2 || !aux)
    {
        check.NotApplicable("no side-chain input");
        return;
    }
    std::vector<SpeakerArrangement> in(static_cast<std::size_t>(ins)), out(static_cast<std::size_t>(outs));
    // A host proposes the arrangements of all buses in one call. Reading the present ones first
    // leaves the side chain and any further output as they are, so only the main buses change to
    // mono.
    for (int32 b = 0; b < ins; ++b)
        instance.processor->getBusArrangement(kInput, b, in[static_cast<std::size_t>(b)]);
    for (int32 b = 0; b < outs; ++b)
        instance.processor->getBusArrangement(kOutput, b, out[static_cast<std::size_t>(b)]);
    in[0] = SpeakerArr::kMono;
    if (!out.empty())
        out[0] = SpeakerArr::kMono;
    // The plug-in may refuse a proposal, which is just noted. Once it accepts, every bus must
    // report exactly what was proposed, including the buses that were not meant to change.
    if (instance.processor->setBusArrangements(in.data(), ins, out.data(), outs) != kResultTrue)
    {
        check.Note("mono main buses with the side chain refused");
        return;
    }
    for (int32 b = 0; b < ins; ++b)
    {
        SpeakerArrangement now = 0;
        instance.processor->getBusArrangement(kInput, b, now);
        if (now != in[static_cast<std::size_t>(b)])
            check.Fail(Format("input %d: accepted arrangement %llx reads back as %llx", b,
                              static_cast<unsigned long long>(in[static_cast<std::size_t>(b)]),
                              static_cast<unsigned long long>(now)));
    }
    for (int32 b = 0; b < outs; ++b)
    {
        SpeakerArrangement now = 0;
        instance.processor->getBusArrangement(kOutput, b, now);
        if (now != out[static_cast<std::size_t>(b)])
            check.Fail(Format("output %d: accepted arrangement reads back differently", b));
    }
}

void SuspendResume(Instance& instance, Check& check)
{
    ActivateMainBuses(*instance.component, true);
    ProcessSetup setup = DefaultSetup();
    // Set-up and activation alone, three times over: neither setProcessing nor process is called,
    // so a failure here does not come from the audio code.
    for (int i = 0; i < 3; ++i)
    {
        check.Expect(instance.processor->setupProcessing(setup), kResultOk, "setupProcessing");
        check.Expect(instance.component->setActive(true), kResultOk, "setActive(true)");
        check.Expect(instance.component->setActive(false), kResultOk, "setActive(false)");
    }
}

// ---- state ----------------------------------------------------------------------

void StateRoundTrip(Instance& instance, Check& check)
{
    tresult result = kResultOk;
    std::vector<char> const first = GetState(*instance.component, result);
    if (!check.Expect(result, kResultOk, "getState"))
        return;
    if (first.empty())
        check.Fail("getState wrote nothing");
    // The plug-in loads its own state and is then asked again. The bytes are compared, not the
    // values, so a state that writes anything varying, such as a time or an unordered list, fails
    // even though it loads correctly.
    check.Expect(SetState(*instance.component, first), kResultOk, "setState(own state)");
    std::vector<char> const second = GetState(*instance.component, result);
    if (second != first)
        check.Fail("the state read back after setState differs from the state set");
    // The controller's half: what it writes it reads back.
    if (instance.controller != nullptr)
    {
        MemoryStream stream;
        tresult const saved = instance.controller->getState(&stream);
        // A controller without a state of its own may refuse to save one; only a state it did
        // write has to be accepted back.
        if (saved == kResultOk)
        {
            stream.seek(0, IBStream::kIBSeekSet, nullptr);
            check.Expect(instance.controller->setState(&stream), kResultOk, "controller setState(own state)");
        }
        // A host hands the controller the component's state after loading it.
        MemoryStream component;
        component.write(const_cast<char*>(first.data()), static_cast<int32>(first.size()), nullptr);
        component.seek(0, IBStream::kIBSeekSet, nullptr);
        tresult const synced = instance.controller->setComponentState(&component);
        // kNotImplemented is a valid answer from a controller that takes nothing from the
        // component's state. Any other answer but success is a failure.
        if (synced != kResultOk && synced != kNotImplemented)
            check.Fail(Format("setComponentState answered %d", static_cast<int>(synced)));
    }
}

// A state that is not the plug-in's (empty, cut short, foreign) is refused
// and changes nothing.
void StateForeignStreams(Instance& instance, Check& check)
{
    tresult result = kResultOk;
    std::vector<char> const before = GetState(*instance.component, result);
    // Rounded down: a state of 101 bytes is cut to 50. The beginning is genuine, so a plug-in that
    // checks only its header and applies values while reading is caught by the comparison of the
    // states.
    std::vector<char> half(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(before.size() / 2));
    std::vector<char> foreign(300);
    Random random;
    for (char& c : foreign)
        c = static_cast<char>(random.Next());
    std::string const text = "<?xml version=\"1.0\"?><OtherPlugin value=\"1\"/>";
    // A well-formed document of another plug-in is no broken stream: a
    // plug-in may take it (as one that loads its older names does).
    struct Case
    {
        char const* what;
        std::vector<char> bytes;
        bool broken;
    };
    for (Case const& c : {Case{"empty", {}, true}, Case{"first half", half, true}, Case{"random bytes", foreign, true},
                          Case{"another XML document", std::vector<char>(text.begin(), text.end()), false}})
    {
        tresult const answer = SetState(*instance.component, c.bytes);
        // Each case is compared with the state from the start of the check, which is not loaded
        // again in between. A case that changed the state therefore also makes the following ones
        // report a change.
        std::vector<char> const after = GetState(*instance.component, result);
        auto report = [&](std::string const& note)
        {
            // A broken stream that is accepted or changes something is a failure; for the foreign
            // but well-formed document the same is only a doubt.
            c.broken ? check.Fail(note) : check.Doubt(note);
        };
        if (answer == kResultOk)
            report(Format("setState(%s) answered kResultOk", c.what));
        if (after != before)
            report(Format("setState(%s) changed the state", c.what));
    }
    if (instance.component->setState(nullptr) == kResultOk)
        check.Fail("setState(null) answered kResultOk");
}

// A state saved after blocks changed parameters loads into a new instance
// with the same values in its controller.
void StateAfterProcessing(Instance& instance, Check& check, IPluginFactory& factory, TUID const cid)
{
    if (instance.controller == nullptr)
    {
        check.NotApplicable("no edit controller");
        return;
    }
    ParameterList const list = Parameters(*instance.controller);
    std::vector<ParamID> changed;
    {
        // The inner block ends before the state is saved, so the component is stopped and
        // deactivated by then.
        Processing processing(instance);
        if (!processing.Begin(check) || !processing.StartProcessing(check))
            return;
        // The first four automatable parameters are enough. Bypass is left out because
        // BypassPersistence covers it and because it could switch off the processing that is meant
        // to take up the changes.
        for (ParameterInfo const& p : list.infos)
            if ((p.flags & ParameterInfo::kCanAutomate) != 0 && (p.flags & ParameterInfo::kIsBypass) == 0 &&
                changed.size() < 4)
            {
                ParamValue const now = instance.controller->getParamNormalized(p.id);
                // Goes to the other side of the range so that the value surely differs from the
                // default a new instance starts with or the one held now: 0.3 goes to 0.8 and 0.7
                // to 0.2. Stepped parameters use the ends 1 and 0, which always lie on a step,
                // while 0.8 might not.
                ParamValue const target = now < 0.5 ? (p.stepCount > 0 ? 1.0 : 0.8) : (p.stepCount > 0 ? 0.0 : 0.2);
                int32 index = 0;
                // As a host does, the change goes both ways: to the processor as a point at offset
                // 0 of the next block, and to the controller directly. With two separate objects
                // neither would learn of it from the other here.
                processing.changes.addParameterData(p.id, index)->addPoint(0, target, index);
                instance.controller->setParamNormalized(p.id, target);
                changed.push_back(p.id);
            }
        processing.Run(DefaultBlock);
        // The points are sent with one block only; the four blocks after it run without changes,
        // which gives a plug-in that smooths its parameters time to move on.
        processing.changes.Clear();
        for (int i = 0; i < 4; ++i)
            processing.Run(DefaultBlock);
    }
    std::map<ParamID, ParamValue> values;
    // Reads the values the controller really holds instead of using the targets, because a plug-in
    // may round what it was given.
    for (ParamID id : changed)
        values[id] = instance.controller->getParamNormalized(id);
    tresult result = kResultOk;
    std::vector<char> const state = GetState(*instance.component, result);
    Instance other;
    std::string error;
    if (!other.Create(factory, cid, error))
    {
        check.Fail(error);
        return;
    }
    check.Expect(SetState(*other.component, state), kResultOk, "setState in a new instance");
    // A separate controller does not see what its component loads; the host has to pass it the
    // same bytes. A united object has them already.
    if (other.controller != nullptr && !other.united)
    {
        MemoryStream stream;
        stream.write(const_cast<char*>(state.data()), static_cast<int32>(state.size()), nullptr);
        stream.seek(0, IBStream::kIBSeekSet, nullptr);
        other.controller->setComponentState(&stream);
    }
    for (auto const& [id, value] : values)
    {
        ParamValue const loaded = other.controller->getParamNormalized(id);
        // Wider than the tolerance for setting a value, as a state may keep its numbers with fewer
        // digits than the controller.
        if (std::fabs(loaded - value) > 1e-4)
            check.Fail(Format("id %u: %g saved, %g after loading", id, value, loaded));
    }
}

// The public suite's bypass check: bypass set by the host and flushed,
// state saved, bypass cleared and flushed, state loaded: the controller
// shows bypass again.
void BypassPersistence(Instance& instance, Check& check)
{
    if (instance.controller == nullptr)
    {
        check.NotApplicable("no edit controller");
        return;
    }
    ParamID const bypass = Parameters(*instance.controller).Bypass();
    if (bypass == kNoParamId)
    {
        check.NotApplicable("no bypass parameter");
        return;
    }
    Processing processing(instance);
    if (!processing.Begin(check))
        return;
    // Sends one bypass value as a host does when no audio is due: start processing, one call with
    // no samples and no buses, stop. The controller is told as well and must show the value at
    // once. The component stays active between the two flushes.
    auto flush = [&](double value)
    {
        processing.StartProcessing(check);
        processing.changes.Clear();
        int32 index = 0;
        processing.changes.addParameterData(bypass, index)->addPoint(0, value, index);
        instance.controller->setParamNormalized(bypass, value);
        if (std::fabs(instance.controller->getParamNormalized(bypass) - value) > 1e-6)
            check.Fail(Format("bypass set to %g reads %g in the controller", value,
                              instance.controller->getParamNormalized(bypass)));
        // A copy, so that the buffers in processing.data stay bound. The copy still points to the
        // list with the bypass point, which is why the list is cleared only after the call.
        ProcessData flushData = processing.data;
        flushData.numSamples = 0;
        flushData.numInputs = 0;
        flushData.numOutputs = 0;
        flushData.inputs = nullptr;
        flushData.outputs = nullptr;
        check.Expect(instance.processor->process(flushData), kResultOk, "process (flush)");
        instance.processor->setProcessing(false);
        // The call above has already stopped processing, so the flag is cleared by hand; otherwise
        // End would stop it again.
        processing.processing = false;
        processing.changes.Clear();
    };
    flush(1.0);
    tresult result = kResultOk;
    std::vector<char> const state = GetState(*instance.component, result);
    // Both halves are saved while bypass is on, as a host saves a project: the component's state
    // and the controller's own.
    MemoryStream controllerState;
    instance.controller->getState(&controllerState);
    // Bypass is off before loading, so the last test can pass only if the load really brought the
    // value back.
    flush(0.0);
    check.Expect(SetState(*instance.component, state), kResultOk, "setState");
    controllerState.seek(0, IBStream::kIBSeekSet, nullptr);
    instance.controller->setState(&controllerState);
    if (instance.controller->getParamNormalized(bypass) < 1.0)
        check.Fail("after loading the bypassed state the controller does not show bypass");
}

// ---- processing --------------------------------------------------------------------

// Blocks of the default size; every output sample written and finite.
void Process(Instance& instance, Check& check)
{
    Processing processing(instance);
    if (!processing.Begin(check) || !processing.StartProcessing(check))
        return;
    processing.FillInputs(0.25f);
    // The samples are looked at only after a block the plug-in reported as processed. Three blocks
    // show whether it also keeps going after the first.
    for (int i = 0; i < 3; ++i)
        if (check.Expect(processing.Run(DefaultBlock), kResultOk, "process"))
            processing.OutputsSound(check, DefaultBlock, "block");
}

void ProcessThread(Instance& instance, Check& check)
{
    Processing processing(instance);
    if (!processing.Begin(check))
        return;
    // Written by the thread and read here after join, which puts the two in order; no lock is
    // needed. The whole Processing object is likewise used by that thread alone until it has
    // ended.
    bool ok = true;
    std::thread thread(
        [&]
        {
            instance.processor->setProcessing(true);
            // 9999 blocks of 64 samples are 639936 samples, about 14.5 seconds of sound, run as
            // fast as possible. The first failing block ends the loop. setProcessing is called on
            // the processor directly, so that start and stop happen on this thread too, and End
            // only has to deactivate.
            for (int i = 0; i < 9999 && ok; ++i)
                ok = processing.Run(DefaultBlock) == kResultOk;
            instance.processor->setProcessing(false);
        });
    thread.join();
    if (!ok)
        check.Fail("process failed on a thread of its own");
}

void SilenceFlags(Instance& instance, Check& check)
{
    Processing processing(instance);
    if (!processing.Begin(check) || !processing.StartProcessing(check))
        return;
    // Each bus goes through every combination of its channel flags: stereo takes four blocks, with
    // the flags 0 to 3, and six channels take 64. The flags may not fit what is in the buffers;
    // the point is that the plug-in still writes finite output. A finished bus keeps all its flags
    // set while the next one is tried.
    for (std::size_t b = 0; b < processing.ins.size(); ++b)
        for (uint64 flags = 0; flags < (uint64(1) << processing.ins[b]); ++flags)
        {
            processing.data.inputs[b].silenceFlags = flags;
            if (check.Expect(processing.Run(DefaultBlock), kResultOk, "process with silence flags"))
                processing.OutputsSound(check, DefaultBlock, "silence flags");
        }
}

// Silent input with its flags set for 20 seconds: an output the plug-in
// flags silent is silent.
void SilenceProcessing(Instance& instance, Check& check)
{
    Processing processing(instance);
    if (!processing.Begin(check) || !processing.StartProcessing(check))
        return;
    processing.FillInputs(0.0f);
    // 20 x 44100 / 64 is 13781.25, which gives 13781 blocks.
    int const passes = static_cast<int>(20 * DefaultRate / DefaultBlock + 0.5);
    for (int pass = 0; pass < passes; ++pass)
    {
        // One bit for each channel, all set: two channels give 3. They are written before every
        // block, as the plug-in gets the same records each time. The output flags are cleared, so
        // any flag found after the loop was set in the last block.
        for (std::size_t b = 0; b < processing.ins.size(); ++b)
            processing.data.inputs[b].silenceFlags = (uint64(1) << processing.ins[b]) - 1;
        for (std::size_t b = 0; b < processing.outs.size(); ++b)
            processing.data.outputs[b].silenceFlags = 0;
        if (!check.Expect(processing.Run(DefaultBlock), kResultOk, "process"))
            return;
    }
    for (std::size_t b = 0; b < processing.outs.size(); ++b)
        for (int c = 0; c < processing.outs[b]; ++c)
        {
            // Only the last block is judged, after everything before it had 20 seconds to fade. A
            // flag on a channel that still sounds is a failure, because a host may skip such a
            // channel.
            bool const flagged = (processing.data.outputs[b].silenceFlags & (uint64(1) << c)) != 0;
            float const* out = processing.buffers.Output(static_cast<int>(b), c);
            // The limit is about -77.6 dB, so a faint remainder such as noise added on purpose
            // still counts as silence.
            bool const silent =
                std::all_of(out, out + DefaultBlock, [](float s) { return std::fabs(s) <= 1.32184039e-4f; });
            if (flagged && !silent)
                check.Fail(Format("output bus %d channel %d flagged silent but is not", static_cast<int>(b), c));
            // The flags are a help for the host and not required, so silence without a flag is
            // only noted.
            if (!flagged && silent)
                check.Note(
                    Format("output bus %d channel %d silent after 20 s without its flag", static_cast<int>(b), c));
        }
}

// Parameter changes without audio: no buffers at all, buffers with no
// channels, and no changes either.
void FlushParameters(Instance& instance, Check& check)
{
    Processing processing(instance);
    if (!processing.Begin(check) || !processing.StartProcessing(check))
        return;
    // The first automatable parameter; a plug-in without one still gets all three calls, just
    // without a point.
    ParamID id = kNoParamId;
    if (instance.controller != nullptr)
        for (ParameterInfo const& p : Parameters(*instance.controller).infos)
            if ((p.flags & ParameterInfo::kCanAutomate) != 0)
            {
                id = p.id;
                break;
            }
    // Variant 0 sends a change with no buses, variant 1 a change with buses that have no channels,
    // variant 2 the same empty buses with no change. Hosts use such calls to pass on parameters
    // while no audio runs.
    for (int variant = 0; variant < 3; ++variant)
    {
        processing.changes.Clear();
        if (variant < 2 && id != kNoParamId)
        {
            int32 index = 0;
            processing.changes.addParameterData(id, index)->addPoint(0, 0.3, index);
        }
        ProcessData flush = processing.data;
        flush.numSamples = 0;
        // Inputs and outputs share one list of copies, so setting the channel counts to zero does
        // not touch the real records, which the normal block at the end still needs.
        std::vector<AudioBusBuffers> noChannels;
        if (variant == 0)
        {
            flush.numInputs = 0;
            flush.numOutputs = 0;
            flush.inputs = nullptr;
            flush.outputs = nullptr;
        }
        else
        {
            for (int32 b = 0; b < flush.numInputs; ++b)
                noChannels.push_back(flush.inputs[b]);
            for (int32 b = 0; b < flush.numOutputs; ++b)
                noChannels.push_back(flush.outputs[b]);
            for (AudioBusBuffers& bus : noChannels)
                bus.numChannels = 0;
            // The pointers are taken only after all entries are in place, because adding entries
            // can move the list in memory. The outputs follow the inputs: with two inputs and one
            // output they begin at entry 2.
            flush.inputs = flush.numInputs > 0 ? noChannels.data() : nullptr;
            flush.outputs = flush.numOutputs > 0 ? noChannels.data() + flush.numInputs : nullptr;
        }
        check.Expect(instance.processor->process(flush), kResultOk, "process without samples");
    }
    processing.changes.Clear();
    // A normal block afterwards still works.
    if (check.Expect(processing.Run(DefaultBlock), kResultOk, "process after the flushes"))
        processing.OutputsSound(check, DefaultBlock, "after the flushes");
}

void VariableBlockSize(Instance& instance, Check& check)
{
    Processing processing(instance);
    if (!processing.Begin(check) || !processing.StartProcessing(check))
        return;
    processing.FillInputs(0.1f);
    Random random;
    // An empty block, very short ones, the announced maximum and a single sample right behind it,
    // which are the places where a plug-in's internal block handling tends to slip. The 20 random
    // sizes lie between 0 and 8191, so no block exceeds the set-up.
    std::vector<int> sizes = {0, 1, 2, 3, 7, 1, MaxBlock, 1};
    for (int i = 0; i < 20; ++i)
        sizes.push_back(random.Below(MaxBlock));
    for (int frames : sizes)
        if (check.Expect(processing.Run(frames), kResultOk, "process"))
            processing.OutputsSound(check, frames, Format("block of %d", frames).c_str());
}

void ProcessFormat(Instance& instance, Check& check)
{
    Processing processing(instance);
    if (!processing.Begin(check))
        return;
    // Begin is used here for its buffers and context. The sample rate can only be set while the
    // component is inactive, so it is deactivated again and the flag cleared, since from here on
    // the loop activates and deactivates by itself.
    instance.component->setActive(false);
    processing.active = false;
    processing.FillInputs(0.1f);
    for (double rate :
         {22050., 32000., 44100., 48000., 88200., 96000., 192000., 384000., 1234.5678, 12345.678, 123456.78, 1234567.8})
    {
        ProcessSetup setup = DefaultSetup();
        setup.sampleRate = rate;
        // A refused rate is a failure, but the component is still inactive, so the next rate can
        // be tried.
        if (instance.processor->setupProcessing(setup) != kResultOk)
        {
            check.Fail(Format("setupProcessing refused %g Hz", rate));
            continue;
        }
        if (!check.Expect(instance.component->setActive(true), kResultOk, "setActive(true)"))
            return;
        // The context repeats the sample rate of the set-up; a plug-in may read it from either
        // place, so both must agree.
        processing.context.sampleRate = rate;
        instance.processor->setProcessing(true);
        if (check.Expect(processing.Run(DefaultBlock), kResultOk, "process"))
            processing.OutputsSound(check, DefaultBlock, Format("%g Hz", rate).c_str());
        instance.processor->setProcessing(false);
        check.Expect(instance.component->setActive(false), kResultOk, "setActive(false)");
    }
}

// What the sample sizes other than 32-bit floats get: a refusal in both
// canProcessSampleSize and setupProcessing, or processing.
void SampleSizes(Instance& instance, Check& check)
{
    bool const wide = instance.processor->canProcessSampleSize(kSample64) == kResultTrue;
    if (instance.processor->canProcessSampleSize(kSample32) != kResultTrue)
        check.Fail("32-bit samples refused");
    ProcessSetup setup = DefaultSetup();
    setup.symbolicSampleSize = kSample64;
    // Only the set-up is asked for and no 64-bit block is run. Begin sets up 32-bit samples again
    // before the next audio.
    tresult const answer = instance.processor->setupProcessing(setup);
    if (!wide && answer == kResultOk)
        check.Fail("setupProcessing accepts 64-bit samples that canProcessSampleSize refuses");
    if (!wide)
        check.Note("64-bit processing not offered: the suite's double-precision checks do not apply");
}

void SpeakerArrangementCheck(Instance& instance, Check& check, SpeakerArrangement in, SpeakerArrangement out)
{
    int32 const ins = instance.component->getBusCount(kAudio, kInput);
    int32 const outs = instance.component->getBusCount(kAudio, kOutput);
    std::vector<SpeakerArrangement> inArr(static_cast<std::size_t>(ins), in),
        outArr(static_cast<std::size_t>(outs), out);
    // Proposed before Begin, because arrangements may change only while the component is inactive
    // and because Begin sizes the buffers by the channel counts that result. All buses of a
    // direction get the same arrangement.
    tresult const accepted = instance.processor->setBusArrangements(inArr.data(), ins, outArr.data(), outs);
    Processing processing(instance);
    if (!processing.Begin(check))
        return;
    for (BusDirection dir : {kInput, kOutput})
        for (int32 b = 0; b < (dir == kInput ? ins : outs); ++b)
        {
            SpeakerArrangement now = 0;
            BusInfo info = {};
            if (instance.processor->getBusArrangement(dir, b, now) != kResultTrue ||
                instance.component->getBusInfo(kAudio, dir, b, info) != kResultTrue)
            {
                check.Fail("getBusArrangement or getBusInfo failed");
                continue;
            }
            // Only an accepted proposal has to read back unchanged. After a refusal the plug-in
            // keeps an arrangement of its own, but that one must still agree with its bus
            // information.
            if (accepted == kResultTrue && now != (dir == kInput ? in : out))
                check.Fail(Format("accepted arrangement reads back as %llx", static_cast<unsigned long long>(now)));
            if (SpeakerArr::getChannelCount(now) != info.channelCount)
                check.Fail("bus channel count differs from its arrangement");
        }
    // A refusal is allowed, and the check goes on: the blocks below then run with the channel
    // counts the plug-in chose.
    if (accepted != kResultTrue)
        check.Note("arrangement refused; the plug-in's own is processed");
    if (!processing.StartProcessing(check))
        return;
    processing.FillInputs(0.2f);
    for (int i = 0; i < 3; ++i)
        if (check.Expect(processing.Run(DefaultBlock), kResultOk, "process"))
            processing.OutputsSound(check, DefaultBlock, "block");
    // Ended by hand, before the destructor would do it, because the arrangements below can be set
    // only on an inactive component.
    processing.End();
    // Back to stereo for what follows.
    std::vector<SpeakerArrangement> stereoIn(static_cast<std::size_t>(ins), SpeakerArr::kStereo),
        stereoOut(static_cast<std::size_t>(outs), SpeakerArr::kStereo);
    instance.processor->setBusArrangements(stereoIn.data(), ins, stereoOut.data(), outs);
}

// Points of up to every parameter at random offsets, every few samples or
// only at a block's start.
void Automation(Instance& instance, Check& check, int everyN, int count, bool sampleAccurate)
{
    if (instance.controller == nullptr)
    {
        check.NotApplicable("no edit controller");
        return;
    }
    Processing processing(instance);
    if (!processing.Begin(check) || !processing.StartProcessing(check))
        return;
    std::vector<ParamID> ids;
    // A count below 1 takes every automatable parameter; the table passes -1 for that.
    for (ParameterInfo const& p : Parameters(*instance.controller).infos)
        if ((p.flags & ParameterInfo::kCanAutomate) != 0 && (count < 1 || static_cast<int>(ids.size()) < count))
            ids.push_back(p.id);
    Random random;
    processing.FillInputs(0.3f);
    for (int block = 0; block < 3; ++block)
    {
        // Every block gets its own points; without clearing, those of the block before would be
        // sent again.
        processing.changes.Clear();
        for (ParamID id : ids)
        {
            int32 index = 0;
            IParamValueQueue* queue = processing.changes.addParameterData(id, index);
            // The offsets go upwards, as the points of a queue must. The first block always has a
            // point at offset 0, and also one at 1 when sampleAccurate is set. Beyond that each
            // offset gets a point with a chance of one in everyN: with 100 that is fewer than one
            // per block on average, with 1 it is every sample. Without sampleAccurate the later
            // blocks have queues with no points.
            for (int pos = 0; pos < DefaultBlock; ++pos)
                if ((block == 0 && (pos == 0 || (pos == 1 && sampleAccurate))) ||
                    (sampleAccurate && random.Below(everyN) == 0))
                    queue->addPoint(pos, random.Unit(), index);
        }
        if (check.Expect(processing.Run(DefaultBlock), kResultOk, "process with automation"))
            processing.OutputsSound(check, DefaultBlock, "automated block");
    }
    processing.changes.Clear();
}

void InputsUntouched(Instance& instance, Check& check)
{
    Processing processing(instance);
    if (!processing.Begin(check) || !processing.StartProcessing(check))
        return;
    for (int block = 0; block < 3; ++block)
    {
        // A ramp from 0 to 1 over the block, written afresh each time. Neighbouring samples
        // differ, so processing in place, clearing or scaling the input all leave a trace.
        for (std::size_t b = 0; b < processing.ins.size(); ++b)
            for (int c = 0; c < processing.ins[b]; ++c)
                for (int i = 0; i < DefaultBlock; ++i)
                    processing.buffers.Input(static_cast<int>(b), c)[i] = static_cast<float>(i) / (DefaultBlock - 1);
        processing.Run(DefaultBlock);
        // The same expression gives the same float again, so an exact comparison is right here.
        // One note is enough, and the check ends.
        for (std::size_t b = 0; b < processing.ins.size(); ++b)
            for (int c = 0; c < processing.ins[b]; ++c)
                for (int i = 0; i < DefaultBlock; ++i)
                    if (processing.buffers.Input(static_cast<int>(b), c)[i] !=
                        static_cast<float>(i) / (DefaultBlock - 1))
                    {
                        check.Fail("process wrote into an input buffer");
                        return;
                    }
    }
}

// Noise, then silence: after the reported tail the output is silent.
void ProcessTail(Instance& instance, Check& check)
{
    Processing processing(instance);
    if (!processing.Begin(check))
        return;
    uint32 const tail = instance.processor->getTailSamples();
    // An infinite tail promises no silence, so there is nothing to measure.
    if (tail == kInfiniteTail)
    {
        check.NotApplicable("infinite tail");
        return;
    }
    if (!processing.StartProcessing(check))
        return;
    Random random;
    // How many silent samples were fed before the present block; -1 until the first silent block,
    // which begins counting at 0.
    int64 silentFor = -1;
    // Blocks 0 to 10 are noise, then come the whole blocks of the tail and 10 more to listen to. A
    // tail of 1000 samples gives 11 + 15 + 10 = 36. The part for the tail is capped at 480000
    // samples, or 7500 blocks, to bound the running time.
    int const blocks = 11 + static_cast<int>(std::min<uint32>(tail, 10u * 48000u) / DefaultBlock) + 10;
    for (int block = 0; block < blocks; ++block)
    {
        bool const noise = block <= 10;
        for (std::size_t b = 0; b < processing.ins.size(); ++b)
            for (int c = 0; c < processing.ins[b]; ++c)
                for (int i = 0; i < DefaultBlock; ++i)
                    processing.buffers.Input(static_cast<int>(b), c)[i] =
                        noise ? static_cast<float>(random.Unit() * 2.0 - 1.0) : 0.0f;
        processing.Run(DefaultBlock);
        if (noise)
            continue;
        silentFor = silentFor < 0 ? 0 : silentFor;
        // Samples inside the tail may still sound. With a tail of 1000 the silent block that
        // starts at 960 is judged from its sample 40 on, so the limit need not fall on a block's
        // edge.
        for (std::size_t b = 0; b < processing.outs.size(); ++b)
            for (int c = 0; c < processing.outs[b]; ++c)
                for (int i = 0; i < DefaultBlock; ++i)
                    if (silentFor + i >= static_cast<int64>(tail) &&
                        std::fabs(processing.buffers.Output(static_cast<int>(b), c)[i]) >= 1e-7f)
                    {
                        check.Fail(Format("sound %lld samples into silence, tail %u",
                                          static_cast<long long>(silentFor + i), tail));
                        return;
                    }
        silentFor += DefaultBlock;
    }
}

// Blocks with no input buses, or with null channel pointers for an inactive
// bus, as hosts pass them.
void MissingBuffers(Instance& instance, Check& check)
{
    Processing processing(instance);
    if (!processing.Begin(check) || !processing.StartProcessing(check))
        return;
    // Keeps the counts and pointers, not the samples, so that the inputs can be put back after the
    // block without them.
    ProcessData saved = processing.data;
    processing.data.numInputs = 0;
    processing.data.inputs = nullptr;
    if (check.Expect(processing.Run(DefaultBlock), kResultOk, "process without input buses"))
        processing.OutputsSound(check, DefaultBlock, "no input buses");
    processing.data = saved;
    // An input bus deactivated by the host: its channel pointers may be null.
    if (!processing.ins.empty())
    {
        // The bus keeps its channel count, but every channel pointer is null.
        std::vector<Sample32*> none(static_cast<std::size_t>(processing.ins[0]), nullptr);
        Sample32** keep = processing.data.inputs[0].channelBuffers32;
        processing.data.inputs[0].channelBuffers32 = none.data();
        if (check.Expect(processing.Run(DefaultBlock), kResultOk, "process with null input channels"))
            processing.OutputsSound(check, DefaultBlock, "null input channels");
        // The list of null pointers ends with this block, so the real one must be back in place
        // before then.
        processing.data.inputs[0].channelBuffers32 = keep;
    }
}

// Latency notifications only when the latency changes: set-up, activation
// and processing with the latency unchanged send no restart.
void LatencyRestarts(Instance& instance, Check& check)
{
    {
        // A first complete round outside the measurement, so that a latency the plug-in settles
        // only when it is set up or first runs is already known. The inner block deactivates the
        // component again before the latency is read.
        Processing processing(instance);
        if (!processing.Begin(check) || !processing.StartProcessing(check))
            return;
        processing.Run(DefaultBlock);
    }
    uint32 const latency = instance.processor->getLatencySamples();
    // From here on only the restarts of the two rounds below count. Each round includes its
    // deactivation, since the object ends with the loop body.
    instance.handler.calls.clear();
    for (int i = 0; i < 2; ++i)
    {
        Processing processing(instance);
        if (!processing.Begin(check) || !processing.StartProcessing(check))
            return;
        processing.Run(DefaultBlock);
    }
    int const restarts = instance.Restarts(kLatencyChanged);
    // A plug-in whose latency did change is right to ask for a restart, so the count is held
    // against it only when the value is the same as before.
    if (instance.processor->getLatencySamples() == latency && restarts > 0)
        check.Fail(Format("%d latency restarts with the latency unchanged at %u samples", restarts, latency));
}

// ---- the run ------------------------------------------------------------------------

struct Entry
{
    char const* name;
    // One signature for all checks, though most need only the first two arguments. A plain
    // function pointer is enough because the lambdas in the table capture nothing.
    void (*run)(Instance&, Check&, IPluginFactory&, TUID const);
};

// The call is pasted into the lambda's body, so it must use the names instance, check, factory and
// cid. The casts to void keep the compiler quiet about arguments a call leaves out. The commas
// inside the call's own brackets do not split the macro's arguments.
#define MVST3_CHECK(name, call)                                                                                        \
    Entry                                                                                                              \
    {                                                                                                                  \
        name, [](Instance& instance, Check& check, IPluginFactory& factory, TUID const cid)                            \
        {                                                                                                              \
            (void)instance;                                                                                            \
            (void)factory;                                                                                             \
            (void)cid;                                                                                                 \
            call;                                                                                                      \
        }                                                                                                              \
    }

// Built once, at the first call, and shared by the list of names and the run, so both have the
// same order. A new check needs a line here to run at all; with a shared instance its place
// decides what state it finds. The names are also what the filter of the run compares, so their
// beginnings matter.
std::vector<Entry> const& Entries()
{
    static std::vector<Entry> const entries = {
        MVST3_CHECK("EditorClasses", EditorClasses(instance, check)),
        MVST3_CHECK("ScanBuses", ScanBuses(instance, check)),
        MVST3_CHECK("ScanParameters", ScanParameters(instance, check)),
        MVST3_CHECK("ParameterValues", ParameterValues(instance, check)),
        MVST3_CHECK("InsertTime", InsertTime(check, factory, cid)),
        MVST3_CHECK("MidiMapping", MidiMapping(instance, check)),
        MVST3_CHECK("MidiLearn", InterfacePresence(instance, check, IMidiLearn::iid, "IMidiLearn")),
        MVST3_CHECK("UnitInfo", UnitInfoCheck(instance, check)),
        MVST3_CHECK("ProgramInfo", ProgramInfo(instance, check)),
        MVST3_CHECK("TerminateInitialize", TerminateInitialize(instance, check)),
        MVST3_CHECK("ValidStateTransition", ValidStateTransition(instance, check)),
        MVST3_CHECK("BusConsistency", BusConsistency(instance, check)),
        MVST3_CHECK("BusInvalidIndex", BusInvalidIndex(instance, check)),
        MVST3_CHECK("BusActivation", BusActivation(instance, check)),
        MVST3_CHECK("AudioBusArrangement", AudioBusArrangement(instance, check)),
        MVST3_CHECK("SideChainArrangement", SideChainArrangement(instance, check)),
        MVST3_CHECK("SuspendResume", SuspendResume(instance, check)),
        MVST3_CHECK("NoteExpression",
                    InterfacePresence(instance, check, INoteExpressionController::iid, "INoteExpressionController")),
        MVST3_CHECK("Keyswitch", InterfacePresence(instance, check, IKeyswitchController::iid, "IKeyswitchController")),
        MVST3_CHECK("StateRoundTrip", StateRoundTrip(instance, check)),
        MVST3_CHECK("StateForeignStreams", StateForeignStreams(instance, check)),
        MVST3_CHECK("StateAfterProcessing", StateAfterProcessing(instance, check, factory, cid)),
        MVST3_CHECK("BypassPersistence", BypassPersistence(instance, check)),
        MVST3_CHECK("SampleSizes", SampleSizes(instance, check)),
        MVST3_CHECK("Process", Process(instance, check)),
        MVST3_CHECK("ProcessThread", ProcessThread(instance, check)),
        MVST3_CHECK("SilenceFlags", SilenceFlags(instance, check)),
        MVST3_CHECK("SilenceProcessing", SilenceProcessing(instance, check)),
        MVST3_CHECK("FlushParameters", FlushParameters(instance, check)),
        MVST3_CHECK("VariableBlockSize", VariableBlockSize(instance, check)),
        MVST3_CHECK("ProcessFormat", ProcessFormat(instance, check)),
        MVST3_CHECK("SpeakerArrangement Stereo/Stereo",
                    SpeakerArrangementCheck(instance, check, SpeakerArr::kStereo, SpeakerArr::kStereo)),
        MVST3_CHECK("SpeakerArrangement Mono/Mono",
                    SpeakerArrangementCheck(instance, check, SpeakerArr::kMono, SpeakerArr::kMono)),
        MVST3_CHECK("SpeakerArrangement Mono/Stereo",
                    SpeakerArrangementCheck(instance, check, SpeakerArr::kMono, SpeakerArr::kStereo)),
        MVST3_CHECK("SpeakerArrangement 5.0/5.0",
                    SpeakerArrangementCheck(instance, check, SpeakerArr::k50, SpeakerArr::k50)),
        MVST3_CHECK("Automation block, 1 parameter", Automation(instance, check, 100, 1, false)),
        MVST3_CHECK("Automation sample, 1 parameter", Automation(instance, check, 100, 1, true)),
        MVST3_CHECK("Automation sample, all parameters, every sample", Automation(instance, check, 1, -1, true)),
        MVST3_CHECK("InputsUntouched", InputsUntouched(instance, check)),
        MVST3_CHECK("ProcessTail", ProcessTail(instance, check)),
        MVST3_CHECK("MissingBuffers", MissingBuffers(instance, check)),
        MVST3_CHECK("LatencyRestarts", LatencyRestarts(instance, check)),
    };
    return entries;
}

// The first class of the audio module category, with the factory-level
// checks on the way.
bool FindAudioClass(IPluginFactory& factory, TUID cid, Check& check)
{
    bool found = false;
    for (int32 i = 0; i < factory.countClasses(); ++i)
    {
        PClassInfo info = {};
        if (factory.getClassInfo(i, &info) != kResultOk)
        {
            check.Fail(Format("getClassInfo(%d) failed", i));
            continue;
        }
        // The comparison stops at the size of the field, so it does not run past a category that
        // has no closing zero. Other classes, such as the edit controller's, are passed over.
        if (std::strncmp(info.category, kVstAudioEffectClass, sizeof(info.category)) != 0)
            continue;
        if (info.name[0] == 0)
            check.Fail("an audio class without a name");
        FUnknownPtr<IPluginFactory2> factory2(&factory);
        // The second factory interface is optional. When it is there, it must describe the same
        // class at the same index, with sub-categories given.
        if (factory2)
        {
            PClassInfo2 info2 = {};
            if (factory2->getClassInfo2(i, &info2) != kResultOk || info2.subCategories[0] == 0 ||
                std::memcmp(info2.cid, info.cid, sizeof(TUID)) != 0)
                check.Fail("PClassInfo2 missing or without sub-categories");
        }
        // The first match wins, but the loop goes on so that later audio classes are looked at
        // too. cid is an array passed as a pointer, so this writes the caller's identifier;
        // without a match it stays as it was.
        if (!found)
            std::memcpy(cid, info.cid, sizeof(TUID));
        found = true;
    }
    if (!found)
        check.Fail("no class of the audio module category");
    return found;
}
} // namespace

std::vector<std::string> MVST3ConformanceCheckNames()
{
    // Named apart because this check looks at the factory before any instance exists and is
    // therefore not in the table.
    std::vector<std::string> names = {"FactoryClasses"};
    for (Entry const& entry : Entries())
        names.push_back(entry.name);
    return names;
}

std::vector<MVST3CheckOutcome> MVST3RunConformance(IPluginFactory& factory, bool sharedInstance,
                                                   std::string const& only)
{
    std::vector<MVST3CheckOutcome> outcomes;
    Check classes("FactoryClasses");
    TUID cid = {};
    bool const found = FindAudioClass(factory, cid, classes);
    // Always the first outcome, whatever the filter says. Without an audio class there is nothing
    // to create, and the run ends with this one failure.
    outcomes.push_back(classes.outcome);
    if (!found)
        return outcomes;
    Instance shared;
    std::string error;
    // The shared instance is made only when asked for; otherwise it stays empty. If it cannot be
    // made, no check can run, and the outcome CreateInstance, which is not among the listed names,
    // takes their place.
    if (sharedInstance && !shared.Create(factory, cid, error))
    {
        Check failed("CreateInstance");
        failed.Fail(error);
        outcomes.push_back(failed.outcome);
        return outcomes;
    }
    for (Entry const& entry : Entries())
    {
        // Only the beginning of the name is compared, so one filter may select several checks:
        // "Process" also runs ProcessThread, ProcessFormat and ProcessTail. An empty filter runs
        // them all.
        if (!only.empty() && std::strncmp(entry.name, only.c_str(), only.size()) != 0)
            continue;
        // Written before the check starts, so that after a crash or a hang the last name shown is
        // the check that caused it.
        if (std::getenv("DRIFT_CONFORMANCE_TRACE") != nullptr)
            std::fprintf(stderr, "[%s]\n", entry.name);
        Check check(entry.name);
        // Lives for one turn of the loop, so a separate instance is terminated and released before
        // the next check makes its own. If it cannot be made, the failure is put down to this
        // check and the run goes on.
        Instance own;
        Instance* instance = &shared;
        if (!sharedInstance)
        {
            instance = &own;
            if (!own.Create(factory, cid, error))
            {
                check.Fail(error);
                outcomes.push_back(check.outcome);
                continue;
            }
        }
        entry.run(*instance, check, factory, cid);
        // Leaves the main buses off, so that on a shared instance the next check has to switch on
        // what it needs, as Begin does.
        ActivateMainBuses(*instance->component, false);
        outcomes.push_back(check.outcome);
    }
    return outcomes;
}

std::string MVST3ConformanceReport(std::vector<MVST3CheckOutcome> const& outcomes)
{
    std::string report;
    for (MVST3CheckOutcome const& o : outcomes)
    {
        // The labels all have eight characters, so the names line up below each other; the notes
        // go on lines of their own, indented by the same width.
        report += o.result == MVST3CheckOutcome::Passed     ? "passed  "
                  : o.result == MVST3CheckOutcome::Failed   ? "FAILED  "
                  : o.result == MVST3CheckOutcome::Doubtful ? "doubt   "
                                                            : "n/a     ";
        report += o.name;
        for (std::string const& note : o.notes)
            report += "\n        " + note;
        report += "\n";
    }
    return report;
}
