/*
 * Connects a measuring source to the meter and time graph that draw it, and decides for each block
 * whether feeding that source is worth the work. CreateObjects builds and links the objects, then
 * AddObjects registers them with the panel and gives ownership away; from there a view reaches
 * them through raw pointers only. The created flag marks that state: before AddObjects and after
 * Clear the setters and the sample calls do nothing. Sample calls first ask IsWanted, which also
 * lets the panel carry out requests posted by the GUI. Menu events travel from the meter through
 * MView to AddMenuItems and ProcessMenu.
 */
#pragma once

#include <algorithm>
#include <memory>

#include "events/MEvent.h"
#include "menus/MMenu.h"
#include "meters/MMeterBase.h"
#include "meters/MMeterClassic.h"
#include "meters/MMeterSources.h"
#include "meters/MMeters.h"

// What an owner keeps for one measured quantity: it creates the source,
// the meter and the time graph, hands them to the panel, feeds the source
// only while the meter or the time graph is shown, and shows the meter's
// context menu. Feeding runs on the audio thread and allocates nothing;
// everything else on the GUI or set-up side.
class MMeters::MView : public MEventTarget
{
public:
    using Menu = MMeterBase::Menu;

    MView() = default;
    MView(MView const&) = delete;
    MView& operator=(MView const&) = delete;
    ~MView() override = default;

    virtual void CreateObjects(MStringT<60> meterName, MStringT<60> graphName) = 0;
    virtual void AddObjects(MMeters& panel) = 0;
    // Forgets the objects (the panel owns them).
    virtual void Clear() = 0;
    virtual void SetVisible(char visible) = 0;
    virtual void SetColor(MColor) {}
    virtual void SetColorAdjustable(char) {}
    virtual void SetGroups(MStringT<60> groups) = 0;
    virtual void SetGroupName(MStringT<60> name) = 0;
    virtual void ProcessSamples(int channel, float* data, int count) = 0;
    virtual void ProcessSamplesConst(int channel, float value, int count) = 0;
    virtual void ProcessChannels(float** data, int count, int channels) = 0;
    virtual void AddMenuItems(Menu&) {}
    virtual bool ProcessMenu(Menu&, int, MControl&) { return false; }
    virtual void SetAvailable(char available) = 0;

    // A new menu on control with this view's entries, shown when it has any.
    void ShowMenu(MControl& control);
    void OnShowMenu(MOnNotifyParams& params);
    // Runs when the menu closes and passes its Result to ProcessMenu together with the control it
    // was opened on.
    void OnShowMenuHandler(MOnNotifyParams& params);

    // The menu last shown (kept until the next one or the view goes: it is
    // not deleted inside its own close event).
    std::unique_ptr<Menu> menu;
    // Borrowed from the caller of ShowMenu and used again when the menu closes, so it has to live
    // that long.
    MControl* menuControl = nullptr;

    // The largest piece of a constant fed in one call.
    static constexpr int ConstantBlock = 64;
};

// A source and a time graph.
template <class Source, class Graph>
class MMeters::MViewT : public MView
{
public:
    // The raw pointers are taken here because ownedSource and ownedGraph are emptied when
    // AddObjects moves them to the panel.
    void CreateObjects(MStringT<60>, MStringT<60> graphName) override
    {
        ownedSource = std::make_shared<Source>(0, 0.0f);
        source = ownedSource.get();
        ownedGraph = std::make_shared<Graph>(graphName);
        timeGraph = ownedGraph.get();
        timeGraph->source = source;
    }
    // Needs CreateObjects first and does nothing without it. The source is adopted before the
    // graph, and the panel lets go in reverse order, so the graph goes before the source it points
    // to.
    void AddObjects(MMeters& panel) override
    {
        if (source == nullptr || timeGraph == nullptr)
            return;
        panel.AddSource(*source);
        panel.Adopt(std::move(ownedSource));
        panel.AddTimeGraph(*timeGraph);
        panel.Adopt(std::move(ownedGraph));
        created = 1;
    }
    // Must run before a view is used again once its panel is gone, as the raw pointers would
    // otherwise refer to deleted objects.
    void Clear() override
    {
        created = 0;
        source = nullptr;
        timeGraph = nullptr;
    }
    void SetVisible(char visible) override
    {
        // The default is set as well because MMeters::Store falls back to it when loaded settings
        // hold no entry for this graph.
        if (created != 0)
            timeGraph->visible = timeGraph->defaultVisible = visible;
    }
    void SetAvailable(char available) override
    {
        if (created != 0)
            timeGraph->available = available;
    }
    void SetColor(MColor colour) override
    {
        if (created != 0)
            timeGraph->color = timeGraph->defaultColor = colour;
    }
    void SetColorAdjustable(char adjustable) override
    {
        if (created != 0)
            timeGraph->colorAdjustable = adjustable;
    }
    void SetGroups(MStringT<60> groups) override
    {
        if (created != 0)
            timeGraph->groups = groups;
    }
    void SetGroupName(MStringT<60> name) override
    {
        if (created != 0)
            timeGraph->groupName = name;
    }
    void ProcessSamples(int channel, float* data, int count) override
    {
        if (IsWanted())
            source->ProcessSamples(channel, data, count);
    }
    void ProcessSamplesConst(int channel, float value, int count) override
    {
        if (IsWanted())
            FeedConstant(*source, channel, value, count);
    }
    void ProcessChannels(float** data, int count, int channels) override
    {
        if (IsWanted())
            source->ProcessChannels(data, count, channels);
    }

    char created = 0;
    Source* source = nullptr;
    Graph* timeGraph = nullptr;

protected:
    bool IsWanted() const noexcept
    {
        if (created == 0 || timeGraph->panel == nullptr)
            return false;
        // Requests are applied before the visibility test, so a reset posted by the GUI also
        // reaches sources whose graph is hidden.
        timeGraph->panel->ApplyRequests();
        return timeGraph->panel->IsTimeGraphVisible(*timeGraph);
    }
    // Feeds a constant through a small stack buffer that is filled once and reused: a count of 150
    // goes out as 64, 64 and 22 samples.
    static void FeedConstant(MSource& target, int channel, float value, int count)
    {
        float block[ConstantBlock];
        // A count of zero or below fills nothing, and the loop then makes no call.
        std::fill_n(block, std::min(std::max(count, 0), int(ConstantBlock)), value);
        for (int done = 0; done < count; done += ConstantBlock)
            target.ProcessSamples(channel, block, std::min(int(ConstantBlock), count - done));
    }

    std::shared_ptr<Source> ownedSource;
    std::shared_ptr<Graph> ownedGraph;
};

// A source, a meter and a time graph.
template <class Source, class Meter, class Graph>
class MMeters::MViewMT : public MView
{
public:
    void CreateObjects(MStringT<60> meterName, MStringT<60> graphName) override
    {
        ownedSource = std::make_shared<Source>(2, 0.0f);
        source = ownedSource.get();
        ownedMeter = std::make_shared<Meter>(meterName);
        meter = ownedMeter.get();
        meter->source = source;
        // Brings the meter's menu request back to this view, whose AddMenuItems and ProcessMenu
        // forward to the same meter.
        meter->showMenu.Add(this, &MView::OnShowMenu);
        ownedGraph = std::make_shared<Graph>(graphName);
        timeGraph = ownedGraph.get();
        timeGraph->source = source;
    }
    // Nothing is registered unless all three objects exist. Adopting source, meter and graph in
    // this order makes the panel release the source last, after the two displays that point to it.
    void AddObjects(MMeters& panel) override
    {
        if (source == nullptr || meter == nullptr || timeGraph == nullptr)
            return;
        panel.AddSource(*source);
        panel.Adopt(std::move(ownedSource));
        panel.AddMeter(*meter);
        panel.Adopt(std::move(ownedMeter));
        panel.AddTimeGraph(*timeGraph);
        panel.Adopt(std::move(ownedGraph));
        created = 1;
    }
    void Clear() override
    {
        created = 0;
        source = nullptr;
        meter = nullptr;
        timeGraph = nullptr;
    }
    void SetVisible(char visible) override
    {
        if (created == 0)
            return;
        meter->visible = meter->defaultVisible = visible;
        timeGraph->visible = timeGraph->defaultVisible = visible;
    }
    void SetAvailable(char available) override
    {
        if (created == 0)
            return;
        meter->available = available;
        timeGraph->available = available;
    }
    // Reaches the time graph only; the meter's colours are left alone.
    void SetColor(MColor colour) override
    {
        if (created != 0)
            timeGraph->color = timeGraph->defaultColor = colour;
    }
    void SetColorAdjustable(char adjustable) override
    {
        if (created != 0)
            timeGraph->colorAdjustable = adjustable;
    }
    void SetGroups(MStringT<60> groups) override
    {
        if (created == 0)
            return;
        meter->groups = groups;
        timeGraph->groups = groups;
    }
    void SetGroupName(MStringT<60> name) override
    {
        if (created == 0)
            return;
        meter->groupName = name;
        timeGraph->groupName = name;
    }
    void ProcessSamples(int channel, float* data, int count) override
    {
        // One source serves both displays, so it is fed when either of them is shown.
        if (IsWanted())
            source->ProcessSamples(channel, data, count);
    }
    void ProcessSamplesConst(int channel, float value, int count) override
    {
        if (!IsWanted())
            return;
        // Filled once with at most 64 samples and sent repeatedly, the last piece shorter: 100
        // samples go out as 64 and 36.
        float block[ConstantBlock];
        std::fill_n(block, std::min(std::max(count, 0), int(ConstantBlock)), value);
        for (int done = 0; done < count; done += ConstantBlock)
            source->ProcessSamples(channel, block, std::min(int(ConstantBlock), count - done));
    }
    void ProcessChannels(float** data, int count, int channels) override
    {
        if (IsWanted())
            source->ProcessChannels(data, count, channels);
    }
    void AddMenuItems(Menu& target) override
    {
        // Tests the pointer and not created; after Clear no entries are added, so ShowMenu opens
        // nothing.
        if (meter != nullptr)
            meter->AddMenuItems(target);
    }
    bool ProcessMenu(Menu& target, int value, MControl& control) override
    {
        return meter != nullptr && meter->ProcessMenu(target, value, control);
    }

    char created = 0;
    Source* source = nullptr;
    Meter* meter = nullptr;
    Graph* timeGraph = nullptr;

protected:
    // True when the meter or, failing that, the graph is shown. The meter strip and the graph
    // editor are alternate pages, so with a panel control and processHiddenGraphs off, mode alone
    // rules out one of the two.
    bool IsWanted() const noexcept
    {
        if (created == 0)
            return false;
        MMeters* const panel = meter->panel;
        if (panel != nullptr)
            panel->ApplyRequests();
        if (panel != nullptr && panel->IsMeterVisible(*meter))
            return true;
        return timeGraph->panel != nullptr && timeGraph->panel->IsTimeGraphVisible(*timeGraph);
    }

    std::shared_ptr<Source> ownedSource;
    std::shared_ptr<Meter> ownedMeter;
    std::shared_ptr<Graph> ownedGraph;
};

// The interval of absolute sample values, drawn as a band; no meter.
class MMeters::MViewWaveformAbs : public MViewT<MSourceWaveformAbs, MTimeGraphInterval>
{
public:
    void CreateObjects(MStringT<60> meterName, MStringT<60> graphName) override;
};
