/*
 * Runs a panel of meters and time graphs: it holds the lists of sources and displays, prepares
 * them for a channel count and sample rate, decides which displays are worth feeding, and moves
 * settings to and from XML. Resets and realignments go through Request, which posts them for the
 * feeding side when a lock is set and otherwise applies them at once. The flags displayCreated,
 * frozen, enabled, shown and mode gate both feeding and refreshing. While no display exists, Store
 * only keeps the raw settings element, and OnPanelDestroyed returns the panel to that state.
 */
#include "meters/MMeters.h"

#include <algorithm>
#include <cmath>

#include "controls/MSpacer.h"
#include "core/MControl.h"
#include "core/MControlType.h"
#include "graphs/MGraphEditor.h"
#include "layouts/MLayout.h"
#include "layouts/MLayoutSwitch.h"
#include "meters/MMeterBase.h"
#include "meters/MMeterSources.h"
#include "pitch/MPitchDetectorFFT.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

MMeters::MMeters()
{
    for (int i = 0; i < 4; ++i)
        guideLines[i].value = &guides[i];
}

MMeters::~MMeters()
{
    // The editor may outlive the panel: it must not paint with our axes.
    if (graphEditor != nullptr)
    {
        // Only axes that belong to this panel are detached; one set by someone else stays.
        if (graphEditor->yAxis == &levelAxes[0])
            graphEditor->yAxis = nullptr;
        if (graphEditor->y2Axis == &levelAxes[1])
            graphEditor->y2Axis = nullptr;
    }
    // Popped one by one because a vector's own destructor leaves the order open; later objects,
    // such as graphs, may point to earlier ones.
    while (!owned.empty())
        owned.pop_back();
}

void MMeters::OnGraphEditorDestroyed(MOnNotifyParams&)
{
    // Keeps the destructor and LoadUpdateGUI from using an editor that is gone.
    graphEditor = nullptr;
}

void MMeters::OnPanelDestroyed(MOnNotifyParams&)
{
    // The settings as the display shows them are kept raw, as before the
    // first display, and applied to the next one; until then nothing is fed
    // or refreshed, and no pointer into the gone controls is followed (the
    // meters' own controls went with the strip).
    MXmlItem kept(keptSettings.GetName());
    {
        // Has to run before the fields below are cleared: with displayCreated at 0 Store would
        // only copy the old raw settings, and without panelControl it would leave out Mode.
        MXmlStore save(kept, true);
        Store(save);
    }
    keptSettings = kept;
    settingsPending = 1;
    displayCreated = 0;
    panelControl = nullptr;
    disabledPlaceholder = nullptr;
    meterStrip = nullptr;
    layoutSwitch = nullptr;
    graphEditor = nullptr;
}

void MMeters::Initialize(int channelCount, double rate)
{
    int const owned = std::max(channelCount, 0);
    channels = std::min(owned, maximumChannels);
    // With 12 owner channels and a maximum of 8, first channels up to 4 are kept and higher ones
    // become 4; with 2 owner channels the result is 0.
    firstChannel = std::max(0, std::min(firstChannel, owned - maximumChannels));
    Initialize(rate);
}

void MMeters::Initialize(double rate)
{
    // Written so that a negative or NaN rate becomes 0.
    sampleRate = rate > 0.0 ? rate : 0.0;
    // Rounded to the nearest, ties to even (the default rounding mode).
    double const perPixel = std::nearbyint(secondsPerPixel * sampleRate);
    // At least one sample per pixel, even at rate 0; the upper cap keeps the cast inside int. At
    // 48000 Hz and 0.005 s a pixel covers 240 samples.
    samplesPerPixel = perPixel >= 1.0 ? static_cast<int>(std::min(perPixel, 1e6)) : 1;
    if (sampleRate >= 1.0)
    {
        for (MSource* each : sources)
            if (each != nullptr)
                each->Initialize(channels, sampleRate);
        for (MMeterBase* each : meters)
            if (each != nullptr)
                each->Initialize(channels, sampleRate);
        for (MTimeGraph* each : timeGraphs)
            if (each != nullptr)
                each->Initialize(channels, sampleRate);
    }
    InitializePitchDetector();
    InvalidateRefreshControls();
}

// At 48000 Hz the target is 4096 points, already a power of two. At 36000 Hz it is 3072, equally
// far from 2048 and 4096, and the strict comparison picks 2048.
int MMeters::PitchFFTSize(double rate)
{
    double const points = std::nearbyint(0.08533333333333333 * rate);
    // The negated test also turns away NaN.
    if (!(points >= 1.0))
        return 1;
    // Capping at 1 << 24 keeps the doubling loop far from int overflow.
    int const n = static_cast<int>(std::min(points, double(1 << 24)));
    int m = n;
    if (n > 2)
    {
        m = 1;
        while (m < n)
            m <<= 1;
    }
    return std::abs(m - n) < std::abs(m / 2 - n) ? m : m / 2;
}

void MMeters::InitializePitchDetector()
{
    if ((featureFlags & 1) == 0 || pitchDetector == nullptr)
        return;
    MPitchDetectorFFT& reader = *pitchDetector;
    MPitchFFTBase& pitch = reader.pitch;
    pitch.gate = 0.001;
    // The recalculating calls run only when a value really changes, so repeated set-up with equal
    // settings skips them.
    if (std::abs(pitch.stabilizationTime - 0.001) >= 1e-10)
    {
        pitch.stabilizationTime = 0.001;
        pitch.UpdateStabilization();
    }
    constexpr double overlap = 0.8;
    if (reader.overlap != overlap)
    {
        reader.overlap = overlap;
        // Without a frame size yet, Actualise is left to the size change below.
        if (reader.frameSize > 0)
            reader.Actualise();
    }
    if (pitch.speed != 0.75)
    {
        pitch.speed = 0.75;
        pitch.UpdateSpeed();
    }
    pitch.lowestFrequency = 20.0;
    if (sampleRate < 1.0)
        return;
    pitch.sampleRate = sampleRate;
    int const size = PitchFFTSize(sampleRate);
    if (size != reader.frameSize)
    {
        reader.frameSize = size;
        reader.Actualise();
    }
    pitch.InitializePitchDetector(overlap, sampleRate, size);
    reader.Reset();
}

bool MMeters::IsMeterVisible(MMeter const& meter) const noexcept
{
    if (displayCreated == 0 || frozen != 0 || enabled == 0 || (shown == 0 && externalDisplay == 0))
        return false;
    // With a panel control the strip shows only in mode 0; without one, mode does not matter to
    // meters.
    if (mode != 0 && panelControl != nullptr)
        return false;
    return meter.available != 0;
}

bool MMeters::IsTimeGraphVisible(MTimeGraph const& graph) const noexcept
{
    if (displayCreated == 0 || frozen != 0 || enabled == 0 || (shown == 0 && externalDisplay == 0))
        return false;
    // Overrides the page and the graph's own visible and available flags, but not the panel-wide
    // conditions above.
    if (processHiddenGraphs != 0)
        return true;
    if (mode == 0 && panelControl != nullptr)
        return false;
    return graph.visible != 0 && graph.available != 0;
}

void MMeters::AddSource(MSource& source)
{
    source.panel = this;
    sources.push_back(&source);
}

void MMeters::AddMeter(MMeter& meter)
{
    meter.panel = this;
    meters.push_back(&meter);
    // Prepared at once, so a meter added after Initialize needs no second call; sources and graphs
    // wait for the next Initialize.
    meter.Initialize(channels, sampleRate);
    PlaceMeter(meter);
}

void MMeters::PlaceMeter(MMeter& meter)
{
    MControl* const parent = stripHost != nullptr ? stripHost : meterStrip;
    // A meter added before the strip exists is registered but gets no controls here.
    if (parent == nullptr)
        return;
    MControl* const control = meter.CreateMeter(*parent);
    int const layouts = parent->Layouts.GetCount();
    MLayoutBase* const layout = layouts > 0 ? parent->Layouts[layouts - 1] : nullptr;
    if (control == nullptr || layout == nullptr)
        return;
    layout->Add(*control);
    auto* const spacer = new MSpacer(*parent, MStringT<60>(), 0, 0);
    spacer->ControlType = MControlType::Empty;
    spacer->MinimalClientSize = MVector2DT<int>(0, 0);
    spacer->LayoutRatio = MVector2DT<int>(0, 0);
    layout->Add(*spacer);
}

void MMeters::AddTimeGraph(MTimeGraph& graph)
{
    graph.panel = this;
    timeGraphs.push_back(&graph);
}

void MMeters::Request(unsigned bits, int position)
{
    // The position is stored before the release below, so whoever sees the sync bit also sees this
    // position or a newer one.
    if ((bits & RequestSync) != 0)
        requestedPosition.store(position, std::memory_order_relaxed);
    pendingRequests.fetch_or(bits, std::memory_order_release);
    // Without a lock nothing is left for the feeding side: the caller's thread applies the request
    // right here.
    if (lock == nullptr)
        ApplyPendingRequests();
}

void MMeters::ApplyPendingRequests() noexcept
{
    // Taking and clearing all bits in one exchange means a request posted meanwhile stays set for
    // the next call. Repeated resets merge into one.
    unsigned const bits = pendingRequests.exchange(0, std::memory_order_acq_rel);
    if ((bits & RequestSync) != 0)
    {
        int const position = requestedPosition.load(std::memory_order_relaxed);
        for (MSource* each : sources)
            if (each != nullptr)
                each->SyncTimeGraphCounter(position);
    }
    if ((bits & RequestReset) != 0)
    {
        for (MSource* each : sources)
            if (each != nullptr)
                each->Reset();
        for (MMeterBase* each : meters)
            if (each != nullptr)
                each->Reset();
    }
}

void MMeters::Reset()
{
    Request(RequestReset, 0);
    InvalidateRefreshControls();
}

void MMeters::UpdateMode()
{
    if (layoutSwitch != nullptr)
    {
        layoutSwitch->countHidden = enabled;
        if (panelControl != nullptr)
        {
            MControl* shownControl = nullptr;
            if (enabled == 0)
                shownControl = disabledPlaceholder;
            else if (mode == 0)
                shownControl = meterStrip;
            else
            {
                // Graphs that were not fed while hidden continue at the
                // common write position.
                if (processHiddenGraphs == 0)
                    Request(RequestSync, staticPosition);
                shownControl = graphEditor;
            }
            layoutSwitch->ShowControl(shownControl, 0);
        }
        for (MControl* each : enableControls)
            if (each != nullptr)
                each->SetEnabled(enabled);
        if (panelControl != nullptr)
            graphModeControls.SetEnabled(enabled != 0 && mode != 0 ? 1 : 0);
        ReinitializeStripWindow();
    }
    InvalidateRefreshControls();
}

void MMeters::ReinitializeStripWindow()
{
    if (meterStrip == nullptr || meterStrip->Window == nullptr)
        return;
    MControl& window = *meterStrip->Window;
    window.Set(MControl::ControlFlag::MinimalSizeDetected, false);
    window.Initialize();
}

void MMeters::InvalidateRefreshControls()
{
    for (MControl* each : refreshControls)
        if (each != nullptr)
            each->Invalidate();
}

void MMeters::Update()
{
    // Initialize prepares no objects below 1 Hz, so none are refreshed.
    if (sampleRate < 1.0)
        return;
    // The visibility tests used for feeding read shown as this call last left it.
    if (panelControl != nullptr)
    {
        MRectT<int> const rect = panelControl->GetRect();
        shown = rect.GetWidth() > 0 && rect.GetHeight() > 0 && panelControl->IsVisibleButMayBeEmpty() ? 1 : 0;
    }
    if (displayCreated == 0 || frozen != 0 || enabled == 0 || (shown == 0 && externalDisplay == 0))
        return;
    // Without a panel control both kinds are refreshed; with one, only the kind on the page shown.
    if (panelControl == nullptr || mode != 0)
        for (MTimeGraph* each : timeGraphs)
            if (each != nullptr)
                each->Update();
    if (panelControl == nullptr || mode == 0)
        for (MMeterBase* each : meters)
            if (auto* const meter = dynamic_cast<MMeter*>(each))
                meter->Update();
    InvalidateRefreshControls();
}

void MMeters::LoadUpdateGUI()
{
    UpdateMode();
    if (graphEditor != nullptr)
    {
        levelAxes[0].UpdateEditor(*graphEditor, 0);
        levelAxes[1].UpdateEditor(*graphEditor, 1);
        graphEditor->Initialize();
    }
    // A load may have changed secondsPerPixel, so the pixel length is worked out again.
    double const perPixel = std::nearbyint(secondsPerPixel * sampleRate);
    samplesPerPixel = perPixel >= 1.0 ? static_cast<int>(std::min(perPixel, 1e6)) : 1;
    if (displayCreated == 0)
        return;
    for (MMeterBase* each : meters)
        if (each != nullptr)
            each->InitializeGUI();
    for (MTimeGraph* each : timeGraphs)
        if (each != nullptr)
            each->InitializeGUI();
    ReinitializeStripWindow();
}

// The suffix keeps a meter and a graph of the same name apart: "Peak L" gives PeakLM and PeakLT.
MStringT<60> MMeters::ChildName(MStringT<60> const& name, char const* suffix)
{
    MStringT<60> result = name;
    result << suffix;
    result.CutOffInsideT(MStringT<60>::CutOffClassificators::AllExceptAlpha());
    return result;
}

void MMeters::Store(MXmlStore& store)
{
    MXmlItem& element = store.GetItem();
    if (displayCreated == 0)
    {
        // Without a display the element is kept as it came and written back
        // unchanged. The element keeps the owner's name when saving: the
        // owner finds its child by that name on the next load.
        if (store.IsLoading())
        {
            keptSettings = element;
            settingsPending = 1;
        }
        else
        {
            MStringT<60> const ownName = element.GetName();
            element = keptSettings;
            element.SetName(ownName);
        }
        return;
    }
    bool const loading = store.IsLoading();
    // Values at their default are left out when saving; loading always makes the call, so that a
    // missing key can fall back to the default passed along.
    auto storeDouble = [&](char const* key, double& value, double defaultValue)
    {
        if (loading || std::abs(value - defaultValue) >= 1e-10)
            store.Store(MStringT<24>(key), value, defaultValue);
    };
    auto storeChar = [&](char const* key, char& value, char defaultValue)
    {
        if (loading || value != defaultValue)
            store.Store(MStringT<24>(key), value, defaultValue);
    };
    storeDouble("SecondsPerPixel", secondsPerPixel, DefaultSecondsPerPixel);
    if ((featureFlags & 1) != 0)
        storeChar("DetectSecondsPerPixel", detectSecondsPerPixel, 0);
    if ((featureFlags & 2) != 0 && (loading || tempoSyncValue != 0))
        store.Store("TempoSyncValue", tempoSyncValue, 0);
    if (panelControl != nullptr && (optionFlags & 8) != 0)
        storeChar("Mode", mode, 0);
    storeChar("Enabled", enabled, 1);
    if (storeStaticFlag != 0)
        storeChar("TimeGraphStatic", timeGraphsStatic, 1);
    storeChar("ProcessHiddenGraphs", processHiddenGraphs, 0);
    static char const* const guideKeys[4] = {"Guide0", "Guide1", "Guide2", "Guide3"};
    for (int i = 0; i < 4; ++i)
    {
        char const* const key = guideKeys[i];
        if (loading)
        {
            // A guide may be stored as a child element with a value or as a plain key; the child
            // wins when both exist.
            MXmlItem* child = element.GetExistingSubItem(MStringT<60>(key));
            if (child != nullptr)
            {
                MXmlStore childStore(store, *child);
                childStore.Store("value", guides[i], 1.0);
                continue;
            }
            store.Store(MStringT<24>(key), guides[i], 1.0);
        }
        else if (std::abs(guides[i] - 1.0) >= 1e-10)
            store.Store(MStringT<24>(key), guides[i], 1.0);
    }
    for (MMeterBase* each : meters)
    {
        if (each == nullptr)
            continue;
        MStringT<60> const key = ChildName(each->name, "M");
        // A meter missing from the loaded settings keeps its present state, whereas a graph below
        // returns to its defaults.
        if (loading && !store.HasChild(key))
            continue;
        {
            // The block ends the child store before the element it refers to may be removed.
            MXmlStore child(store, key);
            each->Store(child);
        }
        store.RemoveChildIfEmpty(key);
    }
    for (MTimeGraph* each : timeGraphs)
    {
        if (each == nullptr)
            continue;
        MStringT<60> const key = ChildName(each->name, "T");
        if (loading && !store.HasChild(key))
        {
            // These are the defaults that the views' SetVisible and SetColor set along with the
            // current values.
            each->visible = each->defaultVisible;
            each->alpha = each->defaultAlpha;
            each->color = each->defaultColor;
            continue;
        }
        {
            MXmlStore child(store, key);
            each->Store(child);
        }
        store.RemoveChildIfEmpty(key);
    }
}
