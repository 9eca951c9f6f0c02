/*
 * Builds a fresh context menu for a view and passes the user's choice back to that view on
 * closing; it also styles the absolute waveform graph.
 */
#include "meters/MMeterViews.h"

#include "core/MControl.h"

void MMeters::MView::ShowMenu(MControl& control)
{
    menuControl = &control;
    menu = std::make_unique<Menu>(control, MStringT<60>());
    AddMenuItems(*menu);
    if (menu->GetItemCount() < 1)
        return;
    // Connected before ShowModal, so the close event finds its handler even when it fires inside
    // that call.
    menu->OnClose.Add(this, &MView::OnShowMenuHandler);
    menu->ShowModal();
}

void MMeters::MView::OnShowMenu(MOnNotifyParams& params)
{
    if (params.GetControl() != nullptr)
        ShowMenu(*params.GetControl());
}

void MMeters::MView::OnShowMenuHandler(MOnNotifyParams&)
{
    if (menu == nullptr || menuControl == nullptr)
        return;
    ProcessMenu(*menu, static_cast<int>(menu->Result), *menuControl);
}

void MMeters::MViewWaveformAbs::CreateObjects(MStringT<60> meterName, MStringT<60> graphName)
{
    MViewT::CreateObjects(meterName, graphName);
    timeGraph->fillAlpha = 0.8f;
    timeGraph->lineAlpha = 1.0f;
    timeGraph->lineWidth = 1;
    timeGraph->dotSize = 0;
}
