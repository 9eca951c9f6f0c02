/*
 * Turns the font attributes of a skinned control into a loaded font and display-ready text, and
 * holds image and number helpers for the skinned controls. LoadFontDefinition stores unscaled
 * values, resolving them through a Source that looks at the element and then at its template.
 * UpdateFont scales those values into TextFont, so it has to run after the definition is loaded
 * and before TextFont is drawn with. ProcessText depends on the definition but not on the scale.
 */
#include "custom/MCustomControlWithFont.h"

#include <algorithm>
#include <cmath>

#include "content/MContent.h"
#include "custom/MCustomControlsPrivate.h"
#include "bitmap/MBitmapRepository.h"
#include "drawer/MDrawer.h"
#include "runtime/MException.h"
#include "text/MKeywordResolver.h"
#include "text/MStringAndHash.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"

// The position in this list matters: ParseString adds 8 to it, so reordering the names changes the
// alignments.
char const* const MCustomTextLayout::Names[4] = {"Left", "Center", "Right", nullptr};

std::uint8_t MCustomTextLayout::ParseString(MStringT<60> const& text)
{
    static MKeywordResolver<3, 2, int> KeywordResolver(Names);
    if (text.GetLength() == 0)
        return 9;
    int const found = KeywordResolver.Get(text);
    return found < 0 ? std::uint8_t(9) : std::uint8_t(8 + found);
}

std::uint8_t MLoadDisabledAlpha(MXmlItem& item)
{
    static constexpr MStringKey Key("disabledalpha");
    int alpha = 30;
    if (MXmlItem* parent = item.GetParent(); parent != nullptr && parent->HasAttribute(Key))
        alpha = parent->GetAttribute().GetInt32();
    if (item.HasAttribute(Key))
        alpha = item.GetAttribute().GetInt32();
    return static_cast<std::uint8_t>(alpha);
}

void MPaintCorneredImage(MDrawer& drawer, MBitmapSet& image, MBitmapSet& disabledImage, bool enabled,
                         std::uint8_t disabledAlpha, std::uint8_t bitmapAlpha, MVector2DT<int> corner, double scale,
                         int width, int height)
{
    // The size of image's largest variant is needed below, so an empty image paints nothing even
    // when disabledImage has pictures.
    if (image.GetCount() == 0)
        return;
    MBitmapOnDemand const* largest = image.GetVariant(image.GetCount() - 1);
    int const largestWidth = largest->bitmap.Width, largestHeight = largest->bitmap.Height;
    MBitmapSet* source = &image;
    int alpha = 255;
    if (!enabled)
    {
        if (disabledImage.GetCount() > 0)
            source = &disabledImage;
        else
            alpha = disabledAlpha;
    }
    MBitmap* b = corner.x == 0 ? source->GetBitmap(width, 1)
                               : source->GetBitmap(static_cast<int>(std::nearbyint(largestWidth * scale)), 0);
    if (b == nullptr || b->Width <= 0 || b->Height <= 0)
        return;
    // Converts corner from pixels of the largest variant to pixels of the chosen one: 10 in a
    // largest variant 200 wide becomes 5 in one 100 wide.
    MVector2DT<int> const scaledCorner(largestWidth > 0 ? corner.x * b->Width / largestWidth : 0,
                                       largestHeight > 0 ? corner.y * b->Height / largestHeight : 0);
    MSet<char> const none;
    // The last argument grows by the factor the corner shrank: at scale 1 it is 200 / 100 = 2, and
    // 5 * 2 gives the 10 pixels back. In the alpha, bitmapAlpha + 1 makes 255 change nothing,
    // while 30 with a bitmapAlpha of 127 gives 3840 >> 8 = 15.
    drawer.StretchBltWithCorners(MRectT<int>(0, 0, width - 1, height - 1), *b,
                                 MRectT<int>(0, 0, b->Width - 1, b->Height - 1), scaledCorner, none, none, none,
                                 static_cast<unsigned char>((alpha * (bitmapAlpha + 1)) >> 8), MColorOp::AlphaBlend,
                                 scale * std::max(largestWidth, 1) / std::max(b->Width, 1));
}

namespace MCustomControlWithFontDetail
{
constexpr MStringKey Font("font");
constexpr MStringKey FontTemplate("fonttemplate");
constexpr MStringKey FontHeight("fontheight");
constexpr MStringKey FontWidth("fontwidth");
constexpr MStringKey FontBold("fontbold");
constexpr MStringKey FontItalic("fontitalic");
constexpr MStringKey FontSpaceBetweenChars("fontspacebetweenchars");
constexpr MStringKey FontVerticalShift("fontverticalshift");
constexpr MStringKey FontVerticalSpace("fontverticalspace");
constexpr MStringKey FontShift("fontshift");
constexpr MStringKey UpperCase("uppercase");
constexpr MStringKey SpaceIsNewLine("spaceisnewline");
constexpr MStringKey SpaceChars("spacechars");
constexpr MStringKey FontLayout("fontlayout");
constexpr MStringKey Color("color");

// An attribute from the element, else from the template, else absent.
struct Source
{
    MXmlItem& element;
    MXmlItem* templateItem;

    // The element's value, or null with the template's text in text, or
    // null with found cleared.
    MVariant* Find(MStringAndHashT<24> const& key, MStringT<60>& text, bool& found) const
    {
        // found tells an absent attribute from one in the template, since both return null. An
        // attribute that is present but empty counts as found, so it does not get the fallback.
        found = true;
        if (element.HasAttribute(key))
            return &element.GetAttribute();
        if (templateItem != nullptr && templateItem->HasAttribute(key))
        {
            text = templateItem->GetAttribute().GetString();
            return nullptr;
        }
        found = false;
        return nullptr;
    }
    int Integer(MStringAndHashT<24> const& key, int fallback) const
    {
        MStringT<60> text;
        bool found = false;
        MVariant* value = Find(key, text, found);
        if (!found)
            return fallback;
        return value != nullptr ? value->GetInt32() : MLeadingInteger(text);
    }
    double Double(MStringAndHashT<24> const& key, double fallback) const
    {
        MStringT<60> text;
        bool found = false;
        MVariant* value = Find(key, text, found);
        if (!found)
            return fallback;
        return value != nullptr ? value->GetDouble() : text.GetDouble();
    }
    MStringT<60> Text(MStringAndHashT<24> const& key, MStringT<60> const& fallback) const
    {
        MStringT<60> text;
        bool found = false;
        MVariant* value = Find(key, text, found);
        if (!found)
            return fallback;
        return value != nullptr ? value->GetString() : text;
    }
};

// Nearest integer, ties to even.
int Nearest(double v)
{
    return static_cast<int>(std::nearbyint(v));
}
} // namespace MCustomControlWithFontDetail

MCustomControlWithFont::MCustomControlWithFont() : Face("Roboto") {}

void MCustomControlWithFont::LoadFontDefinition(MXmlItem& item)
{
    using namespace MCustomControlWithFontDetail;
    MXmlItem* templateItem = nullptr;
    if (item.HasAttribute(FontTemplate))
    {
        // With fonttemplate="Big" the template is the sibling element "fontBig". An element
        // without a parent has no template.
        MStringT<60> name("font");
        name << item.GetAttribute().GetString();
        if (MXmlItem* parent = item.GetParent(); parent != nullptr)
            templateItem = parent->GetExistingSubItem(name);
    }
    Source const source{item, templateItem};

    Face = source.Text(MCustomControlWithFontDetail::Font, MStringT<60>("Roboto"));
    // The qualified names are the attribute keys. Unqualified, FontHeight is the member, which
    // hides the key of the same name in spite of the using directive.
    FontHeight = source.Double(MCustomControlWithFontDetail::FontHeight, 20.0);
    FontWidth = source.Double(MCustomControlWithFontDetail::FontWidth, 0.0);
    Bold = static_cast<char>(source.Integer(FontBold, 0));
    Italic = static_cast<char>(source.Integer(FontItalic, 0));
    SpaceBetweenChars = source.Double(FontSpaceBetweenChars, 0.0);
    VerticalShift = source.Integer(FontVerticalShift, 0);
    VerticalSpace = source.Integer(FontVerticalSpace, 0);

    MStringT<60> const shift = source.Text(FontShift, MStringT<60>());
    Shift = MVector2DT<int>();
    // "3,4" is tried first; when the comma form does not reach both fields, the text is scanned
    // again as "3;4".
    MStringScanner comma(MStringT<60>("{0},{1}"), shift);
    comma.arg(Shift.x).arg(Shift.y);
    if (comma.GetFieldsReached() < 2)
        MStringScanner(MStringT<60>("{0};{1}"), shift).arg(Shift.x).arg(Shift.y);

    UpperCase = static_cast<char>(source.Integer(MCustomControlWithFontDetail::UpperCase, 0));
    SpaceIsNewLine = static_cast<char>(source.Integer(MCustomControlWithFontDetail::SpaceIsNewLine, 0));
    SpaceChars = source.Text(MCustomControlWithFontDetail::SpaceChars, MStringT<60>(" "));
    TextLayout = MCustomTextLayout::ParseString(source.Text(FontLayout, MStringT<60>()));
    Color.ParseString(source.Text(MCustomControlWithFontDetail::Color, MStringT<60>("000000FF")));
    // The template and the element have the same parent, so its "disabledalpha" counts either way;
    // with a template the element's own one is not looked at.
    DisabledAlpha = MLoadDisabledAlpha(templateItem != nullptr ? *templateItem : item);
}

void MCustomControlWithFont::UpdateFont(MVector2DT<double> scale)
{
    using MCustomControlWithFontDetail::Nearest;
    // Only the scale is compared, so a change to Face or FontHeight after loading takes effect at
    // the next scale change, not at once.
    if (TextFont.Processor == nullptr || std::fabs(scale.x - LastScale.x) >= 1e-10 ||
        std::fabs(scale.y - LastScale.y) >= 1e-10)
    {
        LastScale = scale;
        MFontStyle style;
        style.Name = Face;
        style.Bold = Bold;
        style.Italic = Italic;
        style.AnyStyle = 1;
        style.Height = FontHeight * scale.y;
        style.Width = FontWidth * scale.x;
        try
        {
            TextFont.Load(style);
        }
        catch (MException const&)
        {
            // Only the local style gets the substitute name. Face is kept, so the next reload
            // tries the wanted face again.
            style.Name = MStringT<60>("Roboto");
            TextFont.Load(style);
        }
    }
    // These three stay outside the reload, so changed spacing fields take effect on the next call.
    // The character spacing is multiplied by 64 after scaling: 1.5 at scale 2 gives 192.
    TextFont.SpaceBetweenChars =
        static_cast<std::int32_t>(std::nearbyint(static_cast<float>(scale.x * SpaceBetweenChars) * 64.0f));
    TextFont.VerticalShift = Nearest(VerticalShift * scale.y);
    TextFont.VerticalSpace = Nearest(VerticalSpace * scale.y);
}

MStringT<60> MCustomControlWithFont::ProcessText(MStringT<60> text) const
{
    MContent::ProcessText(text);
    text.ReplaceAllT(MChar(u'^'), MStringT<60>("\n"));
    // Upper-casing comes before the line-break characters are replaced, so a letter in SpaceChars
    // is matched against the upper-cased text.
    if (UpperCase != 0)
        text.UpperCase();
    if (SpaceIsNewLine != 0)
        text.ReplaceAllCharacters(SpaceChars, "\n");
    return text;
}

int MLeadingInteger(MStringT<60> const& text)
{
    int i = 0;
    bool negative = false;
    if (i < text.GetLength() && text[i] == u'-')
    {
        negative = true;
        ++i;
    }
    // Unsigned arithmetic makes too many digits wrap instead of overflowing a signed int, which
    // would be undefined: "4294967295" gives -1. "-12px" gives -12, and a leading blank or "+"
    // gives 0.
    unsigned value = 0;
    for (; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10u + unsigned(text[i] - u'0');
    return static_cast<int>(negative ? 0u - value : value);
}
