#pragma once

#include <cstdint>
#include <vector>

#include "bitmap/MBitmapRepository.h"
#include "controls/MOrder12Editor.h"
#include "custom/MCustomControlWithFont.h"

class MAudioPlugin;
class MParameter;

// The skinned order editor: 2 to 12 items, text labels on rounded coloured
// backgrounds in the skinned font or frames of one image strip, that the
// user reorders by dragging. An item may have an enable parameter: it is
// drawn faded when off, and a double click switches it. The enable
// parameters and the plug-in are borrowed. Main thread.
class MCustomOrderEditor : public MOrder12Editor, public MCustomControlWithFont
{
public:
    MCustomOrderEditor(MControl& parent, MStringT<60> const& name, MValue* value);
    ~MCustomOrderEditor() override;

    // Brings the font up to date in text mode; true, so that the items
    // follow.
    bool PaintBackground(MDrawer& drawer) override;
    // On when the item at the position has no enable parameter or its
    // parameter's edited value is at least 0.5.
    bool IsItemEnabled(int position) override;
    // Switches the enable parameter of the item at the position; false when
    // it has none or already agrees. A change refreshes every
    // multiparameter's controls and the plug-in's editor.
    bool SetItemEnabled(int position, char enabled) override;
    void PaintItem(MDrawer& drawer, int position, int item, MRectT<int> rect, char dragged) override;

    // Reads the element and builds the items; throws on bad item, colour
    // or frame counts and on a missing "size" (or "count" with images).
    void LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository);

    MBitmapSet Image;
    MBitmapSet ImageDisabled;
    MVector2DT<double> ScalePair{1.0, 1.0};
    std::vector<MParameter*> EnableParameters;
    MAudioPlugin* Plugin = nullptr;
    int CornerRadius = 0;

private:
    // The item shown at a position; -1 outside the order.
    int ItemAt(int position);
};
