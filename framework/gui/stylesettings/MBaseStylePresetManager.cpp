/*
 * Converts a style's colour schemes to and from preset attributes, draws their swatches and gives
 * access to them by number. The base class moves data between a preset and the live style through
 * its Style pointer, while the manager registers that same object as its preset object and picks
 * the store by owner name. Saving and loading do nothing without a Style; swatches need just the
 * preset. Counting and extracting both load the store and build the same list, so a number below
 * the count names the same scheme in both.
 */
#include "stylesettings/MBaseStylePresetManager.h"

#include "bitmap/MBitmap.h"
#include "containers/MList.h"
#include "content/MContent.h"
#include "runtime/MException.h"
#include "styles/MBaseStyle.h"
#include "text/MStringAndHash.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"

#include <memory>

namespace MBaseStylePresetManagerKeys
{
constexpr MStringKey InvertColors("InvertColors");
constexpr MStringKey EnableUpperCase("EnableUpperCase");
constexpr MStringKey MainColors[5] = {MStringKey("MainColor0"), MStringKey("MainColor1"), MStringKey("MainColor2"),
                                      MStringKey("MainColor3"), MStringKey("MainColor4")};
} // namespace MBaseStylePresetManagerKeys

bool MBaseStylePresetManagerBase::IsPresetContentNeedData()
{
    return true;
}

bool MBaseStylePresetManagerBase::GetPresetContent(MXmlItem& preset, MContent& content, MControl&)
{
    int const w = SwatchSize.x;
    int const h = SwatchSize.y;
    auto swatch = std::make_unique<MBitmap>(MVector2DT<int>(5 * w, h));
    MArray<MColor, 5, 0> colors;
    for (int i = 0; i < 5; ++i)
        colors[i] = MColor(255, 255, 255, 255);
    MBaseStyle::LoadMainColors(preset, colors);
    // The right and bottom edges are inclusive, hence the - 1. With 24 pixel squares, square 1
    // covers x 24 to 47 and y 0 to 23 of a bitmap 120 wide.
    for (int i = 0; i < 5; ++i)
        swatch->FillRectangleFast(MRectT<int>(i * w, 0, (i + 1) * w - 1, h - 1), colors[i]);
    content = MContent();
    content.MakePrivate().SetOwnedBitmap(std::move(swatch));
    return true;
}

bool MBaseStylePresetManagerBase::SavePreset(MXmlItem& preset, int number, MControl& control, char silent,
                                             MStringT<60> const& name)
{
    namespace K = MBaseStylePresetManagerKeys;
    // Tested before the base class runs, so a missing style leaves the preset untouched, its name
    // included.
    if (Style == nullptr)
        return false;
    // Named as every preset is (a cancelled naming window adds nothing).
    if (!MPresetBase::SavePreset(preset, number, control, silent, name))
        return false;
    for (int i = 0; i < 5; ++i)
        preset.SetAttribute(K::MainColors[i], MVariant(Style->ConfiguredMainColors[i].GetString()));
    preset.SetAttribute(K::InvertColors, MVariant(Style->InvertColors));
    preset.SetAttribute(K::EnableUpperCase, MVariant(Style->UpperCase));
    return true;
}

bool MBaseStylePresetManagerBase::LoadPreset(MXmlItem& preset, MControl*)
{
    namespace K = MBaseStylePresetManagerKeys;
    if (Style == nullptr)
        return false;
    MArray<MColor, 5, 0> colors;
    MBaseStyle::LoadMainColors(preset, colors);
    for (int i = 0; i < 5; ++i)
    {
        // Both arrays are set: SavePreset reads the configured one, so changing MainColors alone
        // would save the old colours again.
        Style->ConfiguredMainColors[i] = colors[i];
        Style->MainColors[i] = colors[i];
    }
    // GetAttribute takes no key and reads what the preceding HasAttribute found, so each pair must
    // stay together and in this order. Just the low byte counts: 1 and 257 mean on, 0 and 256 mean
    // off.
    Style->InvertColors = preset.HasAttribute(K::InvertColors) && (preset.GetAttribute().GetInt32() & 0xFF) != 0;
    Style->UpperCase = !preset.HasAttribute(K::EnableUpperCase) || (preset.GetAttribute().GetInt32() & 0xFF) != 0;
    return true;
}

MBaseStylePresetManager::MBaseStylePresetManager()
{
    Initialize(static_cast<MBaseStylePresetManagerBase&>(*this), MStringT<60>("StyleSettings"), nullptr,
               MStringT<60>());
}

MBaseStylePresetManager::~MBaseStylePresetManager() = default;

void MBaseStylePresetManager::SetStyleName(MStringT<60> const& name)
{
    // Other characters are dropped, so "Neon 2" gives "StyleSettings_Neon2". An empty name gives
    // "StyleSettings_", which is not the constructor's owner.
    MStringT<60> owner("StyleSettings_");
    for (int i = 0; i < name.GetLength(); ++i)
    {
        char16_t const c = static_cast<char16_t>(name[i]);
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))
            owner << MChar(c);
    }
    Initialize(static_cast<MBaseStylePresetManagerBase&>(*this), owner, nullptr, MStringT<60>());
}

int MBaseStylePresetManager::GetSchemeCount()
{
    LoadXML();
    MPointerList<MXmlItem, 0> list;
    GetPresetList(GetDocument(), list, 1);
    return list.GetCount();
}

void MBaseStylePresetManager::ExtractScheme(int number, MXmlItem& record)
{
    LoadXML();
    MPointerList<MXmlItem, 0> list;
    GetPresetList(GetDocument(), list, 1);
    // Valid numbers run from 0 to the count less one; with an empty list every number throws
    // before list is indexed.
    if (number < 0 || number >= list.GetCount())
        throw MException(MStringFormatter(MStringT<60>("The colour scheme {0} was not found.")).arg(number));
    ExtractPreset(*list[number], record);
}
