// MContent's data: construction, copies, the Set forms and the definition
// reader (its measures and painting are in MContentPaint.cpp).
#include "content/MContent.h"

#include "bitmap/MBitmap.h"
#include "data/MVariant.h"
#include "stml/MSTML.h"
#include "text/MStringAndHash.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"

namespace MContentKeys
{
// The attributes of a content definition.
constexpr MStringKey STML{"stml"};
constexpr MStringKey Text{"text"};
constexpr MStringKey Icon{"icon"};
constexpr MStringKey Bitmap{"bitmap"};
constexpr MStringKey Font{"font"};
constexpr MStringKey Alignment{"alignment"};
constexpr MStringKey BorderX{"borderx"};
constexpr MStringKey BorderY{"bordery"};
constexpr MStringKey Space{"spacebetweentextandbitmap"};
} // namespace MContentKeys

MContentData::MContentData()
{
    SetDefaults();
}

// The flags are copied too, so a copy with OwnsPainter must hold its own duplicate, or both
// destructors would delete the same painter. A painter that is not owned is shared by pointer, as
// are the targets of Image.
MContentData::MContentData(MContentData const& other)
    : ContentFlags(other.ContentFlags), Text(other.Text), TextFlags(other.TextFlags), TextAlpha(other.TextAlpha),
      TextColor(other.TextColor), Color(other.Color), TextProvider(other.TextProvider), Font(other.Font),
      ImageFlags(other.ImageFlags), ImageAlpha(other.ImageAlpha), ImageColor(other.ImageColor),
      ImageKind(other.ImageKind), Image(other.Image), Side(other.Side),
      SpaceBetweenTextAndBitmap(other.SpaceBetweenTextAndBitmap), PaintCallback(other.PaintCallback),
      BorderX(other.BorderX), BorderY(other.BorderY), Alignment(other.Alignment), OwnedBitmap(other.OwnedBitmap)
{
    // Made last, so that a failure frees what was made before (the
    // destructor of a half-built object does not run).
    std::unique_ptr<MContentPainter> painter;
    if (other.Painter != nullptr && other.Has(OwnsPainter))
        painter.reset(other.Painter->Duplicate());
    STML = other.STML != nullptr ? new MSTML(*other.STML) : nullptr;
    Painter = other.Has(OwnsPainter) ? painter.release() : other.Painter;
}

MContentData::~MContentData()
{
    // Painter may belong to someone else, which the flag tells; STML is owned whenever it is set.
    if (Has(OwnsPainter))
        delete Painter;
    delete STML;
}

// Frees what the block owns and resets the content fields. The constructor calls it too, so the
// flags and the STML pointer must already hold their initial values on entry. BorderX, BorderY and
// Alignment keep their values, but the flags marking the borders as set are cleared.
void MContentData::SetDefaults()
{
    // Must come before ContentFlags is zeroed, since the ownership bit would be lost and an owned
    // painter leaked.
    if (Has(OwnsPainter))
        delete Painter;
    Painter = nullptr;
    delete STML;
    STML = nullptr;
    OwnedBitmap.reset();
    ContentFlags = 0;
    Text = MStringT<60>();
    TextFlags = MSet<char>(8);
    TextAlpha = 255;
    TextColor = MStdColor::Text;
    TextProvider = nullptr;
    Font = MStdFont::ControlFont;
    ImageFlags = MSet<unsigned char>();
    ImageAlpha = 255;
    ImageColor = MStdColor::Shape;
    ImageKind = Bitmap;
    Image.Bitmap = nullptr;
    Side = MSide::Right;
    SpaceBetweenTextAndBitmap = 0;
    PaintCallback = nullptr;
}

void MContentData::Set(MStringT<60> const& text)
{
    Text = text;
    ContentFlags |= HasText;
    // GetText prefers a provider to the stored text, so one left in place would hide the new text.
    TextProvider = nullptr;
}

// Stores only a pointer: the caller keeps ownership and the bitmap must outlive its use here.
// ImageKind says which member of Image is valid, so the two are set together in each of the image
// forms. Text set earlier remains.
void MContentData::Set(MBitmap& bitmap)
{
    ImageKind = Bitmap;
    Image.Bitmap = &bitmap;
    ContentFlags |= HasImage;
}

// The mask is referenced, not copied, under the same lifetime rule as a bitmap; the colour applies
// to this kind of image.
void MContentData::Set(MAlphaMask& mask, MStdColor::Enum color)
{
    ImageKind = AlphaMask;
    Image.Mask = &mask;
    ImageColor = color;
    ContentFlags |= HasImage;
}

void MContentData::Set(MStdIcon::Enum icon)
{
    // Standard icons and standard bitmaps both keep their value in Image.Number, so only ImageKind
    // tells them apart.
    ImageKind = StdIcon;
    Image.Number = icon;
    ContentFlags |= HasImage;
}

void MContentData::Set(MStdBitmap::Enum bitmap)
{
    ImageKind = StdBitmap;
    Image.Number = bitmap;
    ContentFlags |= HasImage;
}

void MContentData::SetOwnedBitmap(std::unique_ptr<MBitmap> bitmap)
{
    // Ownership moves in first, so that Image then points at the bitmap the block itself holds.
    OwnedBitmap = std::move(bitmap);
    if (OwnedBitmap != nullptr)
        Set(*OwnedBitmap);
}

// Replaces the entire content with a parsed document. The text must not be this block's own Text,
// which SetDefaults empties before Load reads it.
void MContentData::SetSTML(MStringT<60> const& text)
{
    // Read before SetDefaults, which resets TextFlags to 8 and so drops bit 16.
    bool const singleLine = (TextFlags.GetBits() & 16) != 0;
    SetDefaults();
    ContentFlags |= HasSTML;
    STML = new MSTML();
    // Set before Load, so that the document already has its line mode when the text is read.
    STML->singleLineDefault = singleLine ? 1 : 0;
    STML->Load(text);
}

// Takes ownership of the document, which is deleted by the destructor or the next SetDefaults. It
// must not be the document already held, as SetDefaults deletes that one first.
void MContentData::SetSTML(MSTML* document)
{
    SetDefaults();
    ContentFlags |= HasSTML;
    STML = document;
}

void MContentData::SetBorderSize(MVector2DT<int> const& size)
{
    // Borders are kept in 16 bits, so each size has to lie within -32768 to 32767.
    BorderX = static_cast<std::int16_t>(size.x);
    BorderY = static_cast<std::int16_t>(size.y);
    ContentFlags |= BorderXSet | BorderYSet;
}

// Applies the attributes present in the item; an absent one leaves its field alone. The document
// has to be read first, because SetSTML resets the block and would undo a font, border flag or
// spacing set before it. With a document present, the text, icon and bitmap attributes are not
// looked at.
void MContentData::LoadDefinition(MXmlItem& item)
{
    // GetAttribute takes no name, so text() belongs directly after the HasAttribute test of the
    // attribute wanted.
    auto const text = [&item]
    {
        return item.GetAttribute().GetString();
    };
    if (item.HasAttribute(MContentKeys::STML))
        SetSTML(text());
    else
    {
        if (item.HasAttribute(MContentKeys::Text))
            Set(text());
        // An icon takes precedence over a bitmap, as the block holds a single image.
        if (item.HasAttribute(MContentKeys::Icon))
            Set(MStdIcon::ParseString(text()));
        else if (item.HasAttribute(MContentKeys::Bitmap))
            Set(MStdBitmap::ParseString(text()));
    }
    if (item.HasAttribute(MContentKeys::Font))
        Font = MStdFont::ParseString(text());
    if (item.HasAttribute(MContentKeys::Alignment))
        Alignment = static_cast<MAlignment::Set>(MAlignment::ParseString(text()));
    if (item.HasAttribute(MContentKeys::BorderX))
    {
        BorderX = item.GetAttribute().GetInt16();
        // The flag records that a border was given explicitly, so a given 0 differs from no border
        // attribute.
        ContentFlags |= BorderXSet;
    }
    if (item.HasAttribute(MContentKeys::BorderY))
    {
        BorderY = item.GetAttribute().GetInt16();
        ContentFlags |= BorderYSet;
    }
    if (item.HasAttribute(MContentKeys::Space))
        SpaceBetweenTextAndBitmap = item.GetAttribute().GetInt32();
}

// ---------------------------------------------------------------------------
// MContent

MContent::MContent(MStringT<60> const& text, MSet<char> textFlags)
{
    // The text flags are assigned after Set, which leaves them alone; before that the block holds
    // the defaults from SetDefaults.
    MContentData& data = Create();
    data.Set(text);
    data.TextFlags = textFlags;
}

MContent::MContent(char const* text, MSet<char> textFlags) : MContent(MStringT<60>(text), textFlags) {}

MContent::MContent(MStringFormatter const& text, MSet<char> textFlags) : MContent(text.GetString(), textFlags) {}

MContent::MContent(MVariant const& value, MSet<char> textFlags) : MContent(value.GetString(), textFlags) {}

MContent::MContent(MBitmap& bitmap, MSet<unsigned char> imageFlags)
{
    MContentData& data = Create();
    data.Set(bitmap);
    data.ImageFlags = imageFlags;
}

MContent::MContent(MAlphaMask& mask, MStdColor::Enum color, MSet<unsigned char> imageFlags)
{
    MContentData& data = Create();
    data.Set(mask, color);
    data.ImageFlags = imageFlags;
}

MContent::MContent(MStdIcon::Enum icon, MSet<unsigned char> imageFlags)
{
    MContentData& data = Create();
    data.Set(icon);
    data.ImageFlags = imageFlags;
}

MContent::MContent(MStdBitmap::Enum bitmap, MSet<unsigned char> imageFlags)
{
    MContentData& data = Create();
    data.Set(bitmap);
    data.ImageFlags = imageFlags;
}

MContent::MContent(MStringT<60> const& text, MStdIcon::Enum icon, MSide::Enum side)
{
    // Text and image use separate flags, so the two Set calls add up instead of replacing each
    // other. Side is stored last, though no order is needed between these steps.
    MContentData& data = Create();
    data.Set(text);
    data.Set(icon);
    data.Side = side;
}

MContent::MContent(char const* text, MStdIcon::Enum icon, MSide::Enum side) : MContent(MStringT<60>(text), icon, side)
{
}

MContent::MContent(char const* text, MBitmap& bitmap, MSide::Enum side)
{
    MContentData& data = Create();
    data.Set(MStringT<60>(text));
    data.Set(bitmap);
    data.Side = side;
}

MContent::MContent(char const* text, MAlphaMask& mask, MStdColor::Enum color, MSide::Enum side)
{
    MContentData& data = Create();
    data.Set(MStringT<60>(text));
    data.Set(mask, color);
    data.Side = side;
}

MContent::MContent(MSTML* document)
{
    // The document is owned from here on, also when the block cannot be
    // made.
    std::unique_ptr<MSTML> owned(document);
    MContentData& data = Create();
    // Ownership passes to the block only once Create has succeeded.
    data.SetSTML(owned.release());
}

// Content without a block gives an empty text. A provider is asked anew on each call, and its
// result is not stored in the block.
MStringT<60> MContent::GetText() const
{
    MContentData const* data = Get();
    if (data == nullptr)
        return MStringT<60>();
    if (data->TextProvider != nullptr)
    {
        MStringT<60> text;
        // The provider receives this content, so it must not call GetText on it, which would
        // recurse without end.
        data->TextProvider(text, *this);
        return text;
    }
    return data->Text;
}

unsigned char MContent::GetTextFlags() const noexcept
{
    MContentData const* data = Get();
    // Without a block the result is 0, whereas a block with default settings reports 8.
    return data != nullptr ? static_cast<unsigned char>(data->TextFlags.GetBits()) : 0;
}

// Changes the text and leaves the image, flags and provider as they are. Unlike MContentData::Set
// it does not clear TextProvider, so GetText goes on returning the provider's text while one is
// set.
void MContent::SetTextValue(MStringT<60> const& text)
{
    MContentData& data = MakePrivate();
    data.Text = text;
    data.ContentFlags |= MContentData::HasText;
}

void MContent::LoadDefinition(MXmlItem& item)
{
    MakePrivate().LoadDefinition(item);
}

void MContent::ProcessText(MStringT<60>& text)
{
    text.ReplaceAllT(MStringT<60>(" # "), MStringT<60>(" "), 1);
}
