/*
 * Draws the current preset's name over the button's skin and turns clicks into preset actions,
 * with presetID choosing the preset that both work on. LoadCustomDefinition fills presetID and the
 * font settings before either is used. The folder and name are fetched again at each paint, so no
 * copy here can go stale.
 */
#include "plugin/MCustomPresetName.h"

#include "containers/MSet.h"
#include "core/MCustomPluginData.h"
#include "drawer/MDrawer.h"
#include "text/MStringList.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

MAudioPlugin::MCustomPresetName::MCustomPresetName(MControl& parent, MStringT<60> const& name, MAudioPlugin& plugin)
    : MCustomButton(parent, name), plugin(plugin)
{
}

MAudioPlugin::MCustomPresetName::~MCustomPresetName() = default;

void MAudioPlugin::MCustomPresetName::LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository)
{
    MCustomButton::LoadCustomDefinition(item, repository);
    LoadFontDefinition(item);
    presetID = item.GetAttribute(MStringT<24>("presetid"), MStringT<60>());
}

void MAudioPlugin::MCustomPresetName::Click(MVector2DT<int> position)
{
    MCustomButton::Click(position);
    int const buttons = GetButtons();
    // Command is 0x10, Option 0x20.
    if (presetID.GetLength() > 0 && (buttons & 0x20) != 0)
        plugin.CustomPerformRandom(presetID, (buttons & 0x10) != 0 ? 1 : 0);
    else
        plugin.ShowCustomPresets(*this, presetID);
}

bool MAudioPlugin::MCustomPresetName::PaintBackground(MDrawer& drawer)
{
    MCustomButton::PaintBackground(drawer);
    MStringT<60> text;
    MCustomPluginData* const data = plugin.customPluginData;
    // A plug-in without a product definition has no presets to name.
    if (data == nullptr)
        return false;
    if (data->IsShowPresetFolders() != 0 && presetID.GetLength() == 0)
    {
        // Any non-zero selectedSlot picks the second folder list. Only its first entry is shown,
        // and an empty one adds no separator: "Bass" and "Deep" give "Bass / Deep", no folder
        // gives "Deep".
        MStringList const& folders = data->presetFolders[data->selectedSlot != 0 ? 1 : 0];
        if (folders.GetCount() > 0)
            text = folders[0];
        if (text.GetLength() > 0)
            text << " / ";
    }
    text << plugin.GetCustomPresetName(presetID);
    if (text.GetLength() == 0)
        return false;
    // Applied to the joined text, so the folder changes case with the name.
    if (UpperCase != 0)
        text.UpperCase();
    UpdateFont(ScalePair);
    // Centred both ways, on one line.
    drawer.AlignedTextOut(TextFont, MRectT<int>(0, 0, Size.x - 1, Size.y - 1), text, MSet<char>(0x19), Color,
                          MColorOp::AlphaBlend);
    return false;
}
