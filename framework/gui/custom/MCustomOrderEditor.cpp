/*
 * Builds the items of an order editor from a "control" element, paints them one at a time and
 * links them to optional enable parameters. The presence of an image picks the mode at loading,
 * and the painting methods test the same condition again: labels on coloured rounded boxes, or
 * frames of a vertical strip. Two indices run through the code and must not be mixed: a position
 * is a place in the current order, an item is the fixed entry shown there. ItemAt converts the
 * first into the second through the order shared with the base class.
 */
#include "custom/MCustomOrderEditor.h"

#include <algorithm>
#include <cmath>

#include "content/MContent.h"
#include "core/MAudioPlugin.h"
#include "core/MControlType.h"
#include "custom/MCustomControlsPrivate.h"
#include "drawer/MDrawer.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"
#include "text/MStringAndHash.h"
#include "text/MStringFormatter.h"
#include "text/MStringList.h"
#include "xml/MXmlItem.h"

namespace MCustomOrderEditorDetail
{
constexpr MStringKey Vertical("vertical");
constexpr MStringKey Size("size");
constexpr MStringKey BackgroundAlpha("bgalpha");
constexpr MStringKey SelectedBackgroundAlpha("bgalphaselected");
constexpr MStringKey Image("image");
constexpr MStringKey ImageDisabled("imagedisabled");
constexpr MStringKey Items("items");
constexpr MStringKey SpaceIsNewLine("spaceisnewline");
constexpr MStringKey ItemColors("itemcolors");
constexpr MStringKey Round("round");
constexpr MStringKey Count("count");

// HasAttribute selects the attribute that GetAttribute then reads, so the pair must not be
// separated.
int Integer(MXmlItem& item, MStringKey const& key, int fallback)
{
    return item.HasAttribute(key) ? item.GetAttribute().GetInt32() : fallback;
}

int Nearest(double v)
{
    return static_cast<int>(std::nearbyint(v));
}

// Used for both labels and colours; the loader takes a count of 0 colours to mean that no list was
// given.
MStringList Split(MStringT<60> const& text)
{
    MStringList pieces;
    text.SplitT(MStringT<60>::CutOffClassificators::SpecificCharacter{MChar(u';')}, pieces, MStringT<60>());
    return pieces;
}
} // namespace MCustomOrderEditorDetail

MCustomOrderEditor::MCustomOrderEditor(MControl& parent, MStringT<60> const& name, MValue* value)
    : MOrder12Editor(parent, name, value)
{
    ControlType = MControlType::NoBackground;
}

MCustomOrderEditor::~MCustomOrderEditor() = default;

void MCustomOrderEditor::LoadCustomDefinition(MXmlItem& item, MBitmapRepository* repository)
{
    using namespace MCustomOrderEditorDetail;
    // Read as text, with just the first character deciding: "1" or "yes" gives a column, while
    // "0", an empty text or no attribute gives a row.
    MStringT<60> const vertical = item.GetAttribute(MCustomOrderEditorDetail::Vertical, MStringT<60>());
    bool const column = vertical.GetLength() > 0 && vertical[0] != MChar(u'0');
    // Both branches touch a single bit, so other editor options survive and loading again can turn
    // a column back into a row.
    if (column)
        EditorOptions |= EditorOption::Vertical;
    else
        EditorOptions &= static_cast<std::uint8_t>(~EditorOption::Vertical);
    // Called for its failure when "size" is missing, since the next line would quietly fall back
    // to an empty size.
    item.GetExistingAttribute(MCustomOrderEditorDetail::Size);
    Size = item.GetAttributeAsString(MCustomOrderEditorDetail::Size, MVector2DT<int>());
    DisabledAlpha = MLoadDisabledAlpha(item);
    ItemBackgroundAlpha = static_cast<std::uint8_t>(Integer(item, BackgroundAlpha, 160));
    SelectedItemBackgroundAlpha = static_cast<std::uint8_t>(Integer(item, SelectedBackgroundAlpha, 160));
    MColorizationSettings const plain;
    MStringT<60> const folder;
    Image.LoadGlobal(item.GetAttribute(MCustomOrderEditorDetail::Image, MStringT<60>()), repository, plain, folder);
    ImageDisabled.LoadGlobal(item.GetAttribute(MCustomOrderEditorDetail::ImageDisabled, MStringT<60>()), repository,
                             plain, folder);
    // Loading again starts from an empty list instead of adding to the old items.
    Items.clear();
    if (Image.GetCount() == 0)
    {
        LoadFontDefinition(item);
        MStringT<60> text = item.GetAttribute(MCustomOrderEditorDetail::Items, MStringT<60>());
        // Line breaks are made before the text is split, so "Low^Cut;High" becomes two labels, the
        // first on two lines. The caret works in either case, spaces just on request.
        if (Integer(item, MCustomOrderEditorDetail::SpaceIsNewLine, 0) != 0)
            text.ReplaceAll(MChar(u' '), MChar(u'\n'));
        text.ReplaceAll(MChar(u'^'), MChar(u'\n'));
        MStringList const labels = Split(text);
        int const n = labels.GetCount();
        // The upper limit is what the order can hold, and fewer than two items leave nothing to
        // reorder.
        if (n < 2 || n > MOrder12::MaxCount)
            throw MException(MStringT<60>("Unusable number of items for order control."));
        MStringList const colours = Split(item.GetAttribute(ItemColors, MStringT<60>()));
        CornerRadius = Integer(item, Round, 0);
        // Colours are given for no item or for each one; a partial list is refused, so colours[i]
        // below stays in range.
        if (colours.GetCount() != 0 && colours.GetCount() != n)
            throw MException(MStringT<60>("Incorrect number of item colors for order control."));
        for (int i = 0; i < n; ++i)
        {
            MColor colour(0, 0, 0, 255);
            // Steps the hue back by 47 and wraps within a byte: items 0, 1 and 2 get 255, 208 and
            // 161, and item 6 gets -27 & 255 = 229. Neighbours thus differ clearly.
            if (colours.GetCount() == 0)
                colour.SetHSV(static_cast<std::uint8_t>((255 - 47 * i) & 0xff), std::uint8_t(128), std::uint8_t(128));
            else
                colour.ParseString(colours[i]);
            colour.A = colours.GetCount() == 0 ? 255 : colour.A;
            AddItem(MContent(labels[i], MSet<char>()), colour);
        }
    }
    else
    {
        // Frames of one strip are meant to sit edge to edge.
        ItemGap = 0;
        int const count = item.GetExistingAttribute(Count).GetInt32();
        MBitmapOnDemand const* largest = Image.GetVariant(Image.GetCount() - 1);
        MVector2DT<int> const measure(largest->bitmap.Width, largest->bitmap.Height);
        // One frame per item: a count the order cannot hold, or one that
        // does not cut the strip into whole frames, would show parts of
        // other items.
        if (count < 1 || count > MOrder12::MaxCount || measure.y % count != 0)
            throw MException(
                MStringFormatter(MStringT<60>("Incorrect image size {1} not vertically divisible by ImageHeight {0}."))
                    .arg(count)
                    .arg(measure));
        // The index serves as the text and the colour is transparent, because in this mode
        // PaintItem uses neither.
        for (int i = 0; i < count; ++i)
            AddItem(MContent(MStringFormatter("{0}").arg(i), MSet<char>()), MColor(0, 0, 0, 0));
    }
    // The count has to match the new items before the value's data is fetched into the order.
    GetOrder().SetCount(GetItemCount());
    GetDataFromValue();
}

bool MCustomOrderEditor::PaintBackground(MDrawer&)
{
    // The font definition is loaded in text mode alone, so image mode has no font to update.
    if (Image.GetCount() == 0)
        UpdateFont(ScalePair);
    return true;
}

int MCustomOrderEditor::ItemAt(int position)
{
    MOrder12 const& order = GetOrder();
    // Checks the array limit as well as the count, so a count that is too large cannot read past
    // Positions.
    if (position < 0 || position >= order.Count || position >= MOrder12::MaxCount)
        return -1;
    return order.Positions[position];
}

// The parameter is looked up by item, so the on or off state travels with the item when it is
// dragged elsewhere. A list shorter than the items is allowed; the rest count as on.
bool MCustomOrderEditor::IsItemEnabled(int position)
{
    int const k = ItemAt(position);
    if (k < 0 || k >= int(EnableParameters.size()) || EnableParameters[std::size_t(k)] == nullptr)
        return true;
    return EnableParameters[std::size_t(k)]->GetParameterEdited() >= 0.5;
}

bool MCustomOrderEditor::SetItemEnabled(int position, char enabled)
{
    int const k = ItemAt(position);
    if (k < 0 || k >= int(EnableParameters.size()) || EnableParameters[std::size_t(k)] == nullptr)
        return false;
    MParameter& parameter = *EnableParameters[std::size_t(k)];
    // Compares with the same 0.5 threshold as IsItemEnabled, so a parameter at 0.7 already counts
    // as on and is not rewritten to 1.
    if ((parameter.GetParameterEdited() >= 0.5) == (enabled != 0))
        return false;
    // The new value is stored before anyone is told, so listeners read the new state.
    parameter.SetParameterEdited(enabled != 0 ? 1.0 : 0.0);
    parameter.NotifyChanged(1, 0, 1);
    if (Plugin != nullptr)
    {
        MOnNotifyParams params;
        Plugin->OnUpdateGUIAllMultiParameters(params);
    }
    return true;
}

// The item selects the label, colour or frame, while the enabled state is asked by position.
void MCustomOrderEditor::PaintItem(MDrawer& drawer, int position, int item, MRectT<int> rect, char dragged)
{
    using MCustomOrderEditorDetail::Nearest;
    if (item < 0 || item >= GetItemCount())
        return;
    if (Image.GetCount() > 0)
    {
        MBitmapSet* set = &Image;
        int alpha = 255;
        if (!IsEnabled() || !IsItemEnabled(position))
        {
            if (ImageDisabled.GetCount() > 0)
                set = &ImageDisabled;
            else
                alpha = DisabledAlpha;
        }
        MBitmapOnDemand const* largest = Image.GetVariant(Image.GetCount() - 1);
        // The width is derived from the normal image for the disabled one too, so both states ask
        // for the same size.
        MBitmap* b = set->GetBitmap(Nearest(largest->bitmap.Width * ScalePair.x), 1);
        if (b == nullptr || b->Width <= 0 || b->Height <= 0)
            return;
        // Taken from the bitmap actually chosen, not from the design size. A strip 240 high with 6
        // items has frames of 40, and item 2 covers rows 80 to 119.
        int const fh = b->Height / std::max(1, GetItemCount());
        drawer.StretchBlt(rect, *b, MRectT<int>(0, fh * item, b->Width - 1, fh * (item + 1) - 1),
                          static_cast<unsigned char>(alpha), MColorOp::AlphaBlend);
        return;
    }
    bool const on = IsItemEnabled(position);
    Item& it = GetItem(item);
    MColor fill = it.Color;
    // Switched off, the opacity falls to about 31 percent: 255 becomes (80 * 255 + 80) >> 8 = 80.
    // With a background alpha of 160 the box then ends at 81 * 160 >> 8 = 50, against 160 when on.
    int const base = on ? fill.A : (80 * fill.A + 80) >> 8;
    int const b = dragged ? SelectedItemBackgroundAlpha : ItemBackgroundAlpha;
    fill.A = static_cast<std::uint8_t>(((base + 1) * b) >> 8);
    drawer.FillRoundRectangle(rect, CornerRadius, fill, MColorOp::AlphaBlend);
    MColor text = Color;
    if (!on)
        text.A = static_cast<std::uint8_t>((80 * text.A + 80) >> 8);
    // Shift moves the label alone; the box stays in the given rectangle.
    int const dx = Nearest(Shift.x * ScalePair.x), dy = Nearest(Shift.y * ScalePair.y);
    MRectT<int> const moved(rect.x1 + dx, rect.y1 + dy, rect.x2 + dx, rect.y2 + dy);
    drawer.AlignedTextOut(TextFont, moved, it.Content.GetText(), MSet<char>(static_cast<char>(TextLayout)), text,
                          MColorOp::AlphaBlend);
}
