/*
 * Loads one picture with an optional disabled variant, takes the control's size from it and draws
 * it stretched over that size. LoadCustomDefinition has to run before painting, since it fills the
 * sets and sets both opacities. PaintBackground then chooses the set and the fade from the enabled
 * state.
 */
#include "custom/MCustomImage.h"

#include "core/MControlType.h"
#include "custom/MCustomControlsPrivate.h"
#include "drawer/MDrawer.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"

MCustomImage::MCustomImage(MControl& parent, MStringT<60> const& name) : MControl(parent, name)
{
    ControlType = MControlType::Static;
    Set(ControlFlag::TabStop, false);
    Set(ControlFlag::HoverHighlight, false);
    Set(ControlFlag::MouseTransparent, true);
}

MCustomImage::~MCustomImage() = default;

void MCustomImage::LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository)
{
    static constexpr MStringKey ImageKey("image");
    static constexpr MStringKey ImageDisabledKey("imagedisabled");
    static constexpr MStringKey AlphaKey("alpha");
    MColorizationSettings const plain;
    MStringT<60> const folder;
    Image.LoadGlobal(item.GetAttribute(ImageKey, MStringT<60>()), repository, plain, folder);
    ImageDisabled.LoadGlobal(item.GetAttribute(ImageDisabledKey, MStringT<60>()), repository, plain, folder);
    Alpha = static_cast<std::uint8_t>(item.HasAttribute(AlphaKey) ? item.GetAttribute().GetInt32() : 255);
    DisabledAlpha = MLoadDisabledAlpha(item);
    // Only one set decides the size, so a disabled picture of another size is stretched to that of
    // Image.
    MBitmapSet const& measured = Image.GetCount() > 0 ? Image : ImageDisabled;
    if (measured.GetCount() == 0)
        Size = MVector2DT<int>();
    else
    {
        MBitmapOnDemand const* largest = measured.GetVariant(measured.GetCount() - 1);
        Size = MVector2DT<int>(largest->bitmap.Width, largest->bitmap.Height);
    }
}

bool MCustomImage::PaintBackground(MDrawer& drawer)
{
    // An enabled control without Image draws nothing, even when ImageDisabled has pictures.
    MBitmapSet* set = nullptr;
    int factor = 255;
    if (IsEnabled())
        set = Image.GetCount() > 0 ? &Image : nullptr;
    else if (ImageDisabled.GetCount() > 0)
        set = &ImageDisabled;
    else if (Image.GetCount() > 0)
    {
        set = &Image;
        factor = DisabledAlpha;
    }
    if (set == nullptr)
        return false;
    int const W = Size.x, H = Size.y;
    MBitmap* b = set->GetBitmap(W, 1);
    if (b == nullptr || b->Width <= 0 || b->Height <= 0)
        return false;
    // Alpha + 1 makes 255 neutral and still turns 0 into 0: Alpha 127 with a factor of 30 gives
    // 128 * 30 >> 8 = 15.
    drawer.StretchBlt(MRectT<int>(0, 0, W - 1, H - 1), *b, MRectT<int>(0, 0, b->Width - 1, b->Height - 1),
                      static_cast<unsigned char>(((Alpha + 1) * factor) >> 8), MColorOp::AlphaBlend);
    return false;
}
