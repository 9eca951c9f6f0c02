/*
 * Builds the meters panel's controls on first use and refreshes the time graphs when the graph
 * editor paints. CreateDisplay makes one area whose layout switch holds three pages (placeholder,
 * meter strip, graph editor), stores the pointers in the panel's members, places the existing
 * meters and graphs, and then applies settings that were kept until the controls existed.
 * OnPaintTimeGraphs, hooked to the editor's OnPaint there, prepares the visible and available
 * graphs for the current width, under the owner's lock if there is one, and then moves the
 * position marker.
 */
#include <algorithm>
#include <memory>

#include "content/MContent.h"
#include "controls/MContainer.h"
#include "controls/MStatic.h"
#include "core/MControl.h"
#include "graphs/MGraphEditor.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutSwitch.h"
#include "meters/MMeterBase.h"
#include "meters/MMeters.h"
#include "threads/MLock.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

MControl& MMeters::CreateDisplay(MControl& parent)
{
    // A second call returns the panel already built, so meters, graphs and handlers are not added
    // twice.
    if (displayCreated != 0 && panelControl != nullptr)
        return *panelControl;
    auto* const area = new MContainer(parent, MStringT<60>("Meters"));
    auto* const placeholder = new MStatic(*area, MStringT<60>("Disabled"),
                                          MContent(MStringT<60>(" "), MSet<char>(MContent::SingleLineCentred)), 0);
    auto* const strip = new MContainer(*area, MStringT<60>("MeterStrip"));
    new MLayoutHorizontal(*strip);
    auto* const editor = new MGraphEditor(*area, MStringT<60>("TimeGraphs"));
    auto* const pages = new MLayoutSwitch(*area);
    pages->Add(*placeholder);
    pages->Add(*strip);
    pages->Add(*editor);
    panelControl = area;
    disabledPlaceholder = placeholder;
    meterStrip = strip;
    graphEditor = editor;
    layoutSwitch = pages;
    displayCreated = 1;

    for (MMeterBase* each : meters)
        if (auto* const meter = dynamic_cast<MMeter*>(each))
            PlaceMeter(*meter);
    for (MTimeGraph* each : timeGraphs)
        if (each != nullptr)
            each->CreateTimeGraphs(editor);
    positionMarker = std::make_shared<TimeGraphPosGraphType>();
    editor->AddGraph(*positionMarker, 0);
    editor->OnPaint.Add(this, &MMeters::OnPaintTimeGraphs);
    editor->OnDestroy.Add(this, &MMeters::OnGraphEditorDestroyed);
    area->OnDestroy.Add(this, &MMeters::OnPanelDestroyed);
    levelAxes[0].UpdateEditor(*editor, 0);
    levelAxes[1].UpdateEditor(*editor, 1);

    // Kept settings are applied once, after the controls exist; the flag drops after Store
    // returns, so an exception there leaves them pending.
    if (settingsPending != 0)
    {
        MXmlItem kept(keptSettings);
        MXmlStore load(kept, false);
        Store(load);
        settingsPending = 0;
    }
    return *area;
}

void MMeters::OnPaintTimeGraphs(MOnNotifyParams&)
{
    if (graphEditor == nullptr)
        return;
    int const width = std::max(graphEditor->ClientRect.GetWidth(), 0);
    auto prepare = [&]
    {
        for (MTimeGraph* each : timeGraphs)
            if (each != nullptr && each->visible != 0 && each->available != 0)
                each->PreparePainting(width);
    };
    // The owner's lock guards the sources' buffers against resizing; the
    // feeding side never waits for it.
    if (lock != nullptr)
    {
        MLockerT<1> locker(*lock);
        prepare();
    }
    else
        prepare();
    if (positionMarker != nullptr)
        positionMarker->position = staticPosition;
}
