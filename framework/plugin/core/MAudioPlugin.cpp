/*
 * Creates, initialises and tears down the plug-in object and gives the default bodies of its
 * virtual operations. The constructor binds parameters to their handlers; InitializePlugin then
 * settles the features, creates the modulation objects they ask for and runs the base
 * initialisation with the parameter set-up held back to the end. DestroyPlugin releases voices and
 * the window and leaves the parent, and the destructor deletes what the object still owns. Work
 * that must not run inside an audio block is left as a request in atomic members, and OnTimer
 * serves pending work on the main thread.
 */
#include "core/MAudioPlugin.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "MPluginServices.h"
#include "core/MCustomPluginData.h"
#include "modulation/MController.h"
#include "modulation/MMultiParameter.h"
#include "modulation/MParamLock.h"
#include "modulators/MArp.h"
#include "modulators/MLFO.h"
#include "events/MRealTimeScope.h"
#include "runtime/MException.h"
#include "runtime/MModule.h"
#include "memory/MVirtualMemory.h"

// Names and Values are parallel tables indexed by the oversampling parameters, so a new factor
// needs an entry at the same place in both. The index is not the factor: index 7 is 8x, but index
// 8 is 16x.
char const* const MAudioPlugin::MOversamplingFactor::Names[Count] = {
    "1x", "2x", "3x", "4x", "5x", "6x", "7x", "8x", "16x", "32x", "64x", "128x", "256x", "512x", "1024x"};
int const MAudioPlugin::MOversamplingFactor::Values[Count] = {1, 2, 3, 4, 5, 6, 7, 8, 16, 32, 64, 128, 256, 512, 1024};

signed char MAudioPlugin::SurroundActivated = -1;
// The initial -1 fails the "> 0" test in InitializePluginFeatures, so the channel count is not
// widened until a positive value is set.
signed char MAudioPlugin::AmbisonicsActivated = -1;
signed char MAudioPlugin::ConfirmationEnabled = -1;
signed char MAudioPlugin::DefaultColorsByType = -1;
signed char MAudioPlugin::AllowStyleChangeToFit = -1;

// ---------------------------------------------------------------------------
// surround settings

void MAudioPlugin::MSurroundSettings::Resize(int n)
{
    if (n < 0)
        n = 0;
    // The lists are rebuilt and not extended: earlier settings are dropped, and n channels come
    // back enabled at volume 1.0.
    enabled.Clear(false, true);
    volumes.Clear(false, true);
    enabled.AddMultiple(n, 1);
    volumes.AddMultiple(n, 1.0);
    // Copied after the refill, so that both enable lists have the same n entries.
    enabledProcessing = enabled;
}

// ---------------------------------------------------------------------------
// storage

namespace
{
// A sanitizer keeps its own account of the heap (leaks, use after free):
// there every object comes from it.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool OwnPagesAllowed = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool OwnPagesAllowed = false;
#else
constexpr bool OwnPagesAllowed = true;
#endif
#else
constexpr bool OwnPagesAllowed = true;
#endif

// Pages of its own for an object of this size and alignment (a page is
// aligned to more than any class asks for but a page-aligned one).
bool TakesOwnPages(std::size_t size, std::size_t alignment) noexcept
{
    // The answer depends only on size and alignment, so operator delete, given the same two, picks
    // the allocator that operator new used. Changing the test for one side alone would free a
    // block through the wrong allocator. An alignment of 8192 goes to the heap, since a page start
    // promises only 4096.
    return OwnPagesAllowed && size >= MAudioPlugin::LargeObjectBytes && alignment <= 4096;
}

// The global heap's sized frees where the compiler declares them (clang
// before 19 leaves sized deallocation off unless asked), else the plain
// ones, which take the same blocks.
void HeapDelete(void* p, [[maybe_unused]] std::size_t size) noexcept
{
#if defined(__cpp_sized_deallocation)
    ::operator delete(p, size);
#else
    ::operator delete(p);
#endif
}

void HeapDelete(void* p, [[maybe_unused]] std::size_t size, std::align_val_t alignment) noexcept
{
#if defined(__cpp_sized_deallocation)
    ::operator delete(p, size, alignment);
#else
    ::operator delete(p, alignment);
#endif
}

void* LargeObject(std::size_t size)
{
    void* p = MLargeBlockAllocate(static_cast<long long>(size));
    // A throwing operator new must not return null, because the new expression would construct the
    // object there without a check.
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}
} // namespace

void* MAudioPlugin::operator new(std::size_t size)
{
    // This form receives no alignment, so the default one stands in for it; the matching operator
    // delete has to use the same value.
    if (TakesOwnPages(size, alignof(std::max_align_t)))
        return LargeObject(size);
    return ::operator new(size);
}

void* MAudioPlugin::operator new(std::size_t size, std::align_val_t alignment)
{
    if (TakesOwnPages(size, static_cast<std::size_t>(alignment)))
        return LargeObject(size);
    return ::operator new(size, alignment);
}

void MAudioPlugin::operator delete(void* p, std::size_t size) noexcept
{
    // The size must be the one given to operator new. It both selects the allocator and tells
    // MLargeBlockFree how much to release.
    if (TakesOwnPages(size, alignof(std::max_align_t)))
        MLargeBlockFree(p, static_cast<long long>(size));
    else
        HeapDelete(p, size);
}

void MAudioPlugin::operator delete(void* p, std::size_t size, std::align_val_t alignment) noexcept
{
    if (TakesOwnPages(size, static_cast<std::size_t>(alignment)))
        MLargeBlockFree(p, static_cast<long long>(size));
    else
        HeapDelete(p, size, alignment);
}

// ---------------------------------------------------------------------------
// construction and destruction

bool MAudioPlugin::ReadFullPathSwitch() noexcept
{
    char const* const value = std::getenv("DRIFT_FULL_PATH");
    // Only the exact text "1" switches this on; an unset variable, "10" or "true" answer false.
    // The second character is read only after the first has matched, which keeps the read inside
    // the string.
    return value != nullptr && value[0] == '1' && value[1] == 0;
}

// The two exponentials are worked out with 44100: exp(-100/44100) is about 0.99773 and
// exp(-10/44100) about 0.99977.
MAudioPlugin::MAudioPlugin(MPluginCreateParams& params)
    : MAudioPluginBase(params), limiterCoefficients{1.0, 0.0, std::exp(-100.0 / 44100.0), std::exp(-10.0 / 44100.0)},
      mainControllers{1, 2, 11, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135, 135}
{
    asleep = 1;
    multiParameterEdits.SetPostedFlag(&editorEditsPosted);
    oversamplingNormal.SetE(nullptr, "Oversampling (normal)", "~", "", 0);
    // The handler is attached after SetE, so setting up the parameter cannot start a set-up on a
    // half-built object.
    oversamplingNormal.OnChange.Add(this, &MAudioPlugin::OnChangeOversamplingFactor);
    oversamplingOffline.SetE(nullptr, "Oversampling (offline)", "~", "", 0);
    // The offline parameter has a handler of its own, because each handler ignores changes made in
    // the other mode. The HQ switch shares the normal one.
    oversamplingOffline.OnChange.Add(this, &MAudioPlugin::OnChangeOversamplingFactorOffline);
    hqOversampling.SetB(nullptr, "HQ oversampling", "~", "", 1, MParameterButtonType::Switch, 0);
    hqOversampling.OnChange.Add(this, &MAudioPlugin::OnChangeOversamplingFactor);
    bypass.SetB(nullptr, "Bypass", "~", "", 0, MParameterButtonType::Switch, 0);
    bypass.SetFlag(MParameter::FlagStored, false);
    oversamplingNormal.SetFlag(MParameter::FlagShownToHost, false);
    oversamplingOffline.SetFlag(MParameter::FlagShownToHost, false);
    hqOversampling.SetFlag(MParameter::FlagShownToHost, false);

    latencyChangeEvent.Add(this, &MAudioPlugin::OnLatencyChangeHandler);
    maxBlockSizeChangeEvent.Add(this, &MAudioPlugin::OnMaxBlockSizeChangeHandler);

    // The shared settings are loaded only while this still holds -1; a constructor that finds
    // another value leaves them alone.
    if (AutomationCompatibilityMode == -1)
        LoadGlobalConfigurationForAll();
}

MAudioPlugin::~MAudioPlugin()
{
    delete customPluginData;
    customPluginData = nullptr;
    MPluginControlServices* const controls = MPluginControlServices::Installed.Get();
    // DestroyPluginWindow clears this pointer when it deletes the window, so the branch serves an
    // object destroyed with its window still there.
    if (pluginWindow != nullptr && controls != nullptr)
        controls->DeleteControl(pluginWindow);
    pluginWindow = nullptr;
    if (customPresetWindow != nullptr && controls != nullptr)
        controls->DeleteControl(customPresetWindow);
    customPresetWindow = nullptr;
    delete arpeggiator;
    arpeggiator = nullptr;
    delete paramLock;
    paramLock = nullptr;
    noteControllers.Clear(false, true);
    controllers.Clear(false, true);
    // An LFO is a MIDI listener of this plug-in: forget it before it goes.
    for (int i = 0; i < lfos.GetCount(); ++i)
        RemoveListener(lfos[i]);
    lfos.Clear(false, true);
    multiParameters.Clear(false, true);
}

// ---------------------------------------------------------------------------
// handlers

void MAudioPlugin::OnChangeOversamplingFactor(MOnNotifyParams&)
{
    // While offline this handler does nothing; OnChangeOversamplingFactorOffline is its
    // counterpart for that mode.
    if (IsOffline())
        return;
    // Inside a block (modulation, MIDI learn) a set-up would free states in
    // use: the interface timer runs it.
    if (MRealTimeScope::IsActive())
        deferredSetupRequested.store(true, std::memory_order_release);
    else
        SetupAndUpdateLatency();
}

void MAudioPlugin::OnChangeOversamplingFactorOffline(MOnNotifyParams&)
{
    if (!IsOffline())
        return;
    // Deferred for the same reason as in OnChangeOversamplingFactor. The release store makes what
    // was written before it visible to a thread that reads the flag with acquire.
    if (MRealTimeScope::IsActive())
        deferredSetupRequested.store(true, std::memory_order_release);
    else
        SetupAndUpdateLatency();
}

void MAudioPlugin::OnLatencyChangeHandler(MOnNotifyParams& params)
{
    // A nonzero Value sets the countdown to a quarter of a second in samples, 12000 at a rate of
    // 48000; a zero Value stores 0. DisableNeedReportLatency stores -1 in the same member.
    latencyReportCountdown.store(params.Value != 0 ? static_cast<std::int32_t>(interfaceSampleRate * 0.25) : 0,
                                 std::memory_order_release);
}

void MAudioPlugin::OnNotifyLatencyChangeContinuous(MOnNotifyParams&)
{
    // Value 1 takes the quarter-second branch of OnLatencyChangeHandler, so a run of changes keeps
    // setting the countdown back to its full length.
    MOnNotifyParams record;
    record.Value = 1;
    latencyChangeEvent.ExecuteImmediately(record);
}

void MAudioPlugin::OnMaxBlockSizeChangeHandler(MOnNotifyParams&)
{
    UpdateMaxBlockSize();
}

// ---------------------------------------------------------------------------
// initialisation

void MAudioPlugin::RunHoldingInitialisation(std::function<void()> const& body)
{
    // The earlier mark is remembered so that calls can nest: an inner call finds it already set,
    // puts it back unchanged and leaves the parameter set-up to the outermost one.
    bool const wasInitialising = HasBaseFlag(BaseFlagInitialising);
    SetBaseFlag(BaseFlagInitialising, true);
    auto finish = [&]
    {
        // The mark is restored before InitializeParameters, which therefore runs with it clear in
        // the outermost call.
        SetBaseFlag(BaseFlagInitialising, wasInitialising);
        if (!wasInitialising)
            MAudioPluginBase::InitializeParameters(true);
    };
    try
    {
        body();
    }
    catch (...)
    {
        // The closing steps run after a failure too; otherwise the object would stay marked as
        // initialising.
        try
        {
            finish();
        }
        catch (...)
        {
            // The first failure is the one the creator hears of.
        }
        // The inner handler has ended by now, so this rethrows the exception of body and not one
        // from finish.
        throw;
    }
    // Kept outside the try block, so that an exception from finish reaches the caller directly and
    // finish does not run twice.
    finish();
}

void MAudioPlugin::InitializePlugin()
{
    // The order matters: the first step settles flags and counts, the second creates objects from
    // them, and the base initialisation below then finds those objects in place.
    InitializePluginFeatures();
    FinalizePluginFeatures();
    if (!basic)
    {
        RunHoldingInitialisation(
            [&]
            {
                MAudioPluginBase::InitializePlugin();
                AfterInitializePlugin();
            });
    }
    UpdateMaxBlockSize();
    // Only a plug-in without a parent gets undo here.
    if (parent == nullptr)
        undoEnabled = 1;
    // Set last, so it is not set by this call when a step above throws.
    initialized = true;
}

void MAudioPlugin::InitializePluginFeatures()
{
    // Only a plug-in that is not inside another names the module, so a nested one does not replace
    // the outer name.
    if (MModuleNaming* const naming = MModuleNaming::Installed.Get();
        !IsInsideAnotherPlugin() && module != nullptr && naming != nullptr)
        naming->SetModuleName(*module, MPlugin::name);
    bypass.SetFlag(MParameter::FlagShownToHost, false);
    // This must happen before FinalizePluginFeatures sizes the surround lists. With ambisonics
    // activated, 6 channels become 64, while 2 stay 2.
    if (defaultChannelCount >= 3 && AmbisonicsActivated > 0)
        defaultChannelCount = 64;
    if (!extendedFeatures)
    {
        agcAvailable = false;
        oversamplingParametersAvailable = false;
    }
    if (!basic)
    {
        featureSetInitialised = true;
        // A request of zero or less leaves the existing count as it is.
        if (requestedMultiParameterCount > 0)
            multiParameterCount = requestedMultiParameterCount;
    }
}

void MAudioPlugin::FinalizePluginFeatures()
{
    surround.Resize(defaultChannelCount);
    if (basic)
    {
        // A basic plug-in nested in a parent that does not export sub-plug-in parameters has its
        // own made inactive. Basic plug-ins then leave before any modulation object is created.
        if (IsInsideAnotherPlugin() && parent != nullptr && !parent->subPluginParametersExported)
            SetBaseFlag(BaseFlagParametersActive, false);
        return;
    }
    CreateMultiParameters(multiParameterCount);
    CreateLFOs(lfoCount);
    // Must follow CreateLFOs, since it asks whether an LFO exists. A nested plug-in with exactly
    // one input bus gets a second one for its LFOs; with the count then at 2, running this again
    // adds no third.
    if (inputBusCount == 1 && lfos.GetCount() >= 1 && lfoInputBusAvailable && parent != nullptr)
    {
        lfoInputBusAdded = 1;
        inputBusCount = 2;
    }
    // Zeroed before both calls below, so a nested plug-in gets neither controllers nor note
    // controllers.
    if (IsInsideAnotherPlugin())
        controllerCount = 0;
    CreateControllers(controllerCount);
    CreateNoteControllers(controllerCount);
    if (arpeggiatorAvailable)
    {
        // The new object is made before the old one is deleted, so if its constructor throws the
        // member still points at a live object. The parameter lock below is replaced in the same
        // way.
        MArp* const made = new MArp(*this);
        delete arpeggiator;
        arpeggiator = made;
        hasArpeggiator = true;
    }
    if (paramLockAvailable && paramLockPermitted)
    {
        MParamLock* const made = new MParamLock(*this);
        delete paramLock;
        paramLock = made;
    }
}

void MAudioPlugin::CreateMultiParameters(int count)
{
    for (int i = 0; i < count; ++i)
    {
        MMultiParameter* const made = new MMultiParameter(*this);
        multiParameters.Add(made);
        made->owner = this;
        made->index = i;
        made->SetValueParameterName();
    }
    // Before the first block: a few edits per multiparameter between two
    // blocks, and a slot each beyond them.
    multiParameterEdits.Prepare(multiParameters.GetCount(), 64 + 16 * multiParameters.GetCount());
}

void MAudioPlugin::CreateLFOs(int count)
{
    for (int i = 0; i < count; ++i)
    {
        MLFO* const made = new MLFO(*this);
        lfos.Add(made);
        // The destructor pairs this with RemoveListener before it clears the list.
        AddListener(made);
        made->index = i;
        // With a limit of 4, LFOs 0 to 3 keep their automation base and those from index 4 on use
        // LateAutomationBase.
        if (i >= fullLFOLimit)
            made->automationBase = MLFO::LateAutomationBase;
        made->InitializeSubSystem();
    }
    // Both marks are set even when the count is zero.
    hasModulationObjects = true;
    lfosEnabled = 1;
}

void MAudioPlugin::CreateControllers(int count)
{
    for (int i = 0; i < count; ++i)
        controllers.Add(new MController(*this, i));
    hasModulationObjects = true;
}

void MAudioPlugin::CreateNoteControllers(int count)
{
    for (int i = 0; i < count; ++i)
        noteControllers.Add(new MNoteController(*this, i));
    hasModulationObjects = true;
}

// ---------------------------------------------------------------------------
// destruction

void MAudioPlugin::DestroyPlugin()
{
    // Voices go first, while the base and the window still exist.
    DestroyVoices();
    MAudioPluginBase::DestroyPlugin();
    DestroyPluginWindow();
    if (parent != nullptr)
    {
        // The parent may be processing: its listener list changes only under
        // its MIDI lock, which is its automation lock once it is set up.
        MLockerT<1> lock(parent->GetAutomationLock());
        parent->RemoveListener(this);
    }
}

void MAudioPlugin::DestroyPluginWindow()
{
    MCatchAll("MAudioPlugin::DestroyPluginWindow",
              [this]
              {
                  // Cleared before the window is deleted, so the members do not point at controls
                  // that are gone.
                  undoButton = nullptr;
                  redoButton = nullptr;
                  // Held to the end of the lambda, so it covers both the editor contents and the
                  // deletion of the window.
                  MLockerT<1> lock(guiSynchronizer);
                  DestroyEditorContents();
                  if (pluginWindow != nullptr)
                  {
                      // The member is cleared before the deletion, so code that runs during it
                      // finds no window, and the destructor does not delete the same one again.
                      MControl* const window = pluginWindow;
                      pluginWindow = nullptr;
                      if (MPluginControlServices* const controls = MPluginControlServices::Installed.Get())
                          controls->DeleteControl(window);
                  }
              });
}

// ---------------------------------------------------------------------------
// default virtual operations (the editor's own are in MAudioPluginEditor.cpp)

void MAudioPlugin::AfterInitializePlugin() {}

void MAudioPlugin::GetAudioPluginList(MPointerList<MAudioPlugin, 0>& list)
{
    // The default list holds just this object. ServiceLFORequests relies on it to find plug-ins
    // inside and skips this one.
    list.Add(this);
}

void MAudioPlugin::DisableNeedReportLatency()
{
    latencyReportCountdown.store(-1, std::memory_order_release);
}

void MAudioPlugin::UpdateOversamplingFactor()
{
    int i = oversamplingNormal.GetIndex();
    // Offline rendering uses the higher of the two settings: normal index 1 (2x) with offline
    // index 8 gives 16x, while an offline index of 0 keeps 2x.
    if (IsOffline() && oversamplingOffline.GetIndex() > i)
        i = oversamplingOffline.GetIndex();
    // The index is clamped to the table, so a value outside it picks 1x or 1024x and does not read
    // past the array.
    if (i < 0)
        i = 0;
    if (i > MOversamplingFactor::Count - 1)
        i = MOversamplingFactor::Count - 1;
    oversamplingFactor = MOversamplingFactor::Values[i];
}

void MAudioPlugin::PostProcessFullChannels(int& channels)
{
    if (channels < minimumChannelCount)
        channels = minimumChannelCount;
}

void MAudioPlugin::UpdateMaxBlockSize()
{
    int size = maxBlockSize > 1 ? maxBlockSize : 1;
    // More channels mean shorter blocks: at 8, 16 and 32 channels the product of channels and cap
    // is 4096. With a maximum of 1024, 16 channels get 256 and 2 channels keep 1024. The highest
    // threshold is tested first, since 32 channels would also pass the lower ones.
    if (dspChannels >= 32)
        size = size > 128 ? 128 : size;
    else if (dspChannels >= 16)
        size = size > 256 ? 256 : size;
    else if (dspChannels >= 8)
        size = size > 512 ? 512 : size;
    effectiveMaxBlockSize = size;
}

void MAudioPlugin::SetupBasicPlugin()
{
    DestroyVoices();
}

void MAudioPlugin::UpdateModularStructures()
{
    // The request climbs from parent to parent, and this default does nothing once there is none.
    if (parent != nullptr)
        parent->UpdateModularStructures();
}

bool MAudioPlugin::UpdateLatencyCompensation()
{
    return true;
}

double MAudioPlugin::GetCeiling()
{
    // A negative result means that no ceiling is in use, so callers have to test for it before
    // using the value.
    return hasCeiling ? ceiling : -1.0;
}

void MAudioPlugin::ProcessBypassed(float*, int, int) {}

void MAudioPlugin::PreProcessAudio(float**, float**, int) {}

float MAudioPlugin::GetMeterInputGain()
{
    return 1.0f;
}

float MAudioPlugin::GetMeterOutputGain()
{
    return 1.0f;
}

void MAudioPlugin::StartStopAnalysis(char) {}

double MAudioPlugin::GetAnalysisTime()
{
    return -1.0;
}

int MAudioPlugin::GetSilenceDetectionSamples()
{
    return 0;
}

bool MAudioPlugin::IsFinishedReady()
{
    return true;
}

void MAudioPlugin::OnTimer()
{
    // What the audio thread left for the main thread.
    ServicePendingNotifications();
    ServicePendingUpdates();
    ServiceLFORequests();
    // Edits (and host values) queued just before the host stopped playing.
    if (HasEditorEdits() && !IsRunningBlocks())
        TakeEditorEditsHere();
    // The display update needs a shown editor window, while the pending work above is served
    // without one.
    if ((pluginWindow != nullptr || systemWindow != nullptr) && GetShared().windowDisplayed)
        ProcessUpdate();
}

void MAudioPlugin::ServiceLFORequests()
{
    for (int i = 0; i < lfos.GetCount(); ++i)
        MCatchAll("MAudioPlugin::ServiceLFORequests", [&] { lfos[i]->ServiceRequests(); });
    MPointerList<MAudioPlugin, 0> inside;
    // The inner plug-ins are visited after this one's own LFOs, and each repeats the walk for its
    // own list. Without the test against this below, the default list would make the recursion
    // endless.
    GetAudioPluginList(inside);
    for (int i = 0; i < inside.GetCount(); ++i)
        if (inside[i] != this && inside[i] != nullptr)
            inside[i]->ServiceLFORequests();
}

int MAudioPlugin::AllocateVoice(MVoiceData*)
{
    return 0;
}

bool MAudioPlugin::CreateVoice(MVoiceInfo const&, MVoiceData*)
{
    return true;
}

void MAudioPlugin::ReleaseVoice(MVoiceInfo const&, MVoiceData*) {}

void MAudioPlugin::StopVoice(MVoiceInfo const&, MVoiceData*) {}

void MAudioPlugin::RestartVoice(MVoiceInfo const&, MVoiceData*) {}

void MAudioPlugin::ProcessVoicesBefore(int)
{
    // A pending change is announced before the voiced values are prepared, so that the preparation
    // comes after the handlers have reacted.
    if (TakeUpdateNeeded())
        AnyChangeNotify();
    PrepareVoicedValues();
}

int MAudioPlugin::ProcessVoice(MVoiceInfo const&, MVoiceData*, float**, float**, int, char)
{
    return 3;
}

void MAudioPlugin::GetRequiredFileList(MStringList&) {}

bool MAudioPlugin::SelectSample(MStringT<60> const&, MStringT<60> const&)
{
    return false;
}

void MAudioPlugin::GetMissingFileList(MStringList&) {}

bool MAudioPlugin::RelocateMissingFiles(MHashMapStringToString&, MProgressWindowOrBar&)
{
    return false;
}

void MAudioPlugin::UpdateSubsystemsAfterLoadingBeforeUpdateParameterSet() {}

void MAudioPlugin::UpdateParameterSetRecursive()
{
    RequestUpdateParameterSet(false);
}

void MAudioPlugin::DetectAssignable() {}

bool MAudioPlugin::InitializeMWindows()
{
    return false;
}

MControl* MAudioPlugin::CreatePluginWindowObject(MControl& parent_, MStringT<60> const& caption)
{
    MEditorServices* const editorServices = MEditorServices::Installed.Get();
    // With an empty slot the result is null, the same as when no window can be made, so callers
    // have one case to handle.
    if (editorServices == nullptr)
        return nullptr;
    return editorServices->CreatePluginWindowObject(parent_, caption, *this);
}

void MAudioPlugin::InitializeEditorAndDetectMinimalSize()
{
    // The plug-in's own window is preferred and systemWindow is the fallback. Nothing is measured
    // when neither exists, when the window is not displayed or when the service slot is empty.
    MControl* const window = pluginWindow != nullptr ? pluginWindow : systemWindow;
    if (MPluginControlServices* const controls = MPluginControlServices::Installed.Get();
        window != nullptr && GetShared().windowDisplayed && controls != nullptr)
        controls->InitializeWindow(*window);
}

void MAudioPlugin::CloseEditorPopups() {}

void MAudioPlugin::FinishCreateEditorContents() {}

MStringT<60> MAudioPlugin::GetAdditionalMetersHelpMessage()
{
    return MStringT<60>();
}

void MAudioPlugin::CreateAdditionalMeterItems() {}

void MAudioPlugin::FinishCreateMeters() {}

void MAudioPlugin::ProcessMeterGainReduction(int, int) {}
