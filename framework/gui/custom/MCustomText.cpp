/*
 * Loads a text with its font settings and draws it aligned within the control, faded while
 * disabled. The definition has to be loaded before painting, since an empty Text draws nothing.
 */
#include "custom/MCustomText.h"

#include <cmath>

#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

MCustomText::MCustomText(MControl& parent, MStringT<60> const& name) : MControl(parent, name)
{
    ControlType = MControlType::NoBackground;
    Set(ControlFlag::MouseTransparent, true);
}

MCustomText::~MCustomText() = default;

void MCustomText::LoadCustomDefinition(MXmlItem& item, MBitmapRepository*)
{
    static constexpr MStringKey TextKey("text");
    static constexpr MStringKey SizeKey("size");
    LoadFontDefinition(item);
    Text = ProcessText(item.GetAttribute(TextKey, MStringT<60>()));
    // Raises the error for a missing "size", which the defaulted read below would hide.
    item.GetExistingAttribute(SizeKey);
    Size = item.GetAttributeAsString(SizeKey, MVector2DT<int>());
}

bool MCustomText::PaintBackground(MDrawer& drawer)
{
    if (Text.GetLength() == 0)
        return false;
    // Brings TextFont to the current scale before it is drawn with.
    UpdateFont(ScalePair);
    MColor color = Color;
    if (!IsEnabled())
        color.A = static_cast<std::uint8_t>(((Color.A + 1) * DisabledAlpha) >> 8);
    // Only the shift is scaled here; Size is used as it stands.
    int const dx = static_cast<int>(std::nearbyint(Shift.x * ScalePair.x));
    int const dy = static_cast<int>(std::nearbyint(Shift.y * ScalePair.y));
    drawer.AlignedTextOut(TextFont, MRectT<int>(dx, dy, dx + Size.x - 1, dy + Size.y - 1), Text,
                          MSet<char>(static_cast<char>(TextLayout)), color, MColorOp::AlphaBlend);
    return false;
}
