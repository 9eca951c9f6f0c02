/*
 * Holds what the list controls share: it creates the scroll bar, reads the common attributes and
 * measures the control's font. The derived lists fill in the row height and drive the scroll bar.
 */
#include "lists/MListBoxBase.h"

#include "controls/MScrollBar.h"
#include "core/MControlType.h"
#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "layouts/MLayoutSide.h"
#include "core/MStyle.h"
#include "xml/MXmlItem.h"

MListBoxBase::MListBoxBase(MControl& parent, MStringT<60> const& id) : MControl(parent, id)
{
    ScrollBar = new MScrollBar(*this, MStringT<60>("VScrollBar"), MOrientation::Vertical, 0, 100, 0, 10, 1);
    ScrollBar->Set(ControlFlag::UseParentHelp, true);
    auto* side = new MLayoutRight(*this);
    side->Add(*ScrollBar);
}

MListBoxBase::~MListBoxBase() = default;

void MListBoxBase::LoadDefinition(MXmlItem& item)
{
    MControl::LoadDefinition(item);
    // GetAttribute takes no name: it reads what the HasAttribute just before it found, so the two
    // calls must stay paired.
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("itemchecks"))))
        ItemCheckBoxes = (item.GetAttribute().GetInt8() & 1) != 0;
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("itemheight"))))
        ItemHeightSetting = item.GetAttribute().GetInt32();
    if (item.HasAttribute(MStringAndHashT<24>(MStringT<24>("minvisiblerows"))))
        MinVisibleRows = item.GetAttribute().GetInt32();
}

int MListBoxBase::MeasureFontHeight()
{
    MStyle* const style = GetWindowStyle();
    if (style == nullptr)
        return 0;
    MFont& font = style->GetFont(Font, this, GetControlState());
    return font.Processor != nullptr ? font.Processor->LineHeight : 0;
}

void MListBoxBase::GetMinimalClientAreaSize(int& width, int& height)
{
    (void)width;
    (void)height;
    // The size passed in is left as it is. FontHeight is refreshed only here, and only for a fixed
    // item height, where it is the lower limit of the row height.
    if (ItemHeightSetting > 0)
        FontHeight = MeasureFontHeight();
}

int MListBoxBase::DetectResizability()
{
    return 3;
}

bool MListBoxBase::HasHelpInfo() const
{
    return true;
}
