#pragma once

#include "core/MControl.h"
#include "events/MEvent.h"

class MScrollBar;
class MXmlItem;

// The control base of every list box and tree: the vertical scroll bar
// "VScrollBar" on a right-side layout, the row-height settings, the
// check-box option and the three notifications (selection changed, first
// visible row changed, Return pressed), all queued on
// MEventProcessor::Global by the derived lists. Main thread.
class MListBoxBase : public MControl
{
public:
    MListBoxBase(MControl& parent, MStringT<60> const& id);
    ~MListBoxBase() override;

    // MControl's attributes, then "itemchecks" (lowest bit), "itemheight"
    // and "minvisiblerows", each only when present.
    void LoadDefinition(MXmlItem& item) override;
    // With a positive item height setting, FontHeight becomes the height of
    // the control's font.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    // Resizable both ways (3).
    int DetectResizability() override;
    bool HasHelpInfo() const override;

    // The height of the control's font as its window's style resolves it;
    // 0 without a style.
    int MeasureFontHeight();

    // Definition "itemheight" (standard units; 0 or less: automatic).
    int ItemHeightSetting = 0;
    int FontHeight = 0;
    // Every row's height, computed by the lists.
    int RowHeight = 0;
    MScrollBar* ScrollBar = nullptr;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnSelectionChange;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnFirstVisibleChange;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnExecute;
    // Check boxes in front of the items that have one.
    bool ItemCheckBoxes = false;
    // The item height setting is in pixels, not converted by the style.
    bool ItemHeightInPixels = false;
    int CheckBoxSize = 0;
    // Left of a check box and between it and the content.
    int ItemMargin = 4;
    int MinVisibleRows = 2;
};
