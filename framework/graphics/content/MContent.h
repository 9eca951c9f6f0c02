#pragma once

#include "color/MColor.h"
#include "color/MColorOp.h"
#include "containers/MSet.h"
#include "containers/MVector2D.h"
#include "drawer/MStyleEnums.h"
#include "geometry/MRect.h"
#include "geometry/MSide.h"
#include "memory/MRefCountedObject.h"
#include "text/MString.h"

#include <cstdint>
#include <memory>

class MAlphaMask;
class MBaseBitmap;
class MBitmap;
class MContent;
class MDrawer;
class MSTML;
class MStringFormatter;
class MVariant;
class MXmlItem;

// The custom painting and measuring object of a content (HasPainter): each
// measure answers without the content's borders. No implementation of it
// exists in the framework yet; controls that paint themselves provide one.
class MContentPainter
{
public:
    virtual ~MContentPainter() = default;
    // A copy for a copied content that owns its painter.
    virtual MContentPainter* Duplicate() const = 0;
    virtual void Paint(MContent const& content, MDrawer& drawer, MRectT<int> const& rect, unsigned char alpha) = 0;
    virtual void GetSize(MContent const& content, MDrawer& drawer, int& width, int& height) = 0;
    virtual int GetWidth(MContent const& content, MDrawer& drawer, int height) = 0;
    virtual int GetHeight(MContent const& content, MDrawer& drawer, int width, int* usedWidth) = 0;
    virtual int GetMinimalWidth(MContent const& content, MDrawer& drawer) = 0;
    virtual int GetMinimalHeight(MContent const& content, MDrawer& drawer) = 0;
};

// The data of a content: what it shows (a text, an image, both, an STML
// document or a custom painter) and how it is laid out and drawn. Colours,
// fonts, icons, standard bitmaps and default spacings are asked of the
// drawer, which answers for the current style. Measuring and painting take
// the MContent whose data this is (the providers are called with it); both
// run on the GUI thread.
class MContentData
{
public:
    // The bits of ContentFlags.
    enum Flag : std::uint16_t
    {
        HasText = 1,
        HasImage = 2,
        HasPainter = 4,
        HasSTML = 8,
        OwnsPainter = 16,
        BorderXSet = 32,
        BorderYSet = 64
    };
    // What Image holds.
    enum Kind : std::int32_t
    {
        Bitmap = 0,
        AlphaMask = 1,
        StdIcon = 2,
        StdBitmap = 3,
        Provider = 4
    };
    // Supplies the text at use time in place of Text.
    using TextProviderFunction = void (*)(MStringT<60>& text, MContent const& content);
    // Supplies the bitmap at use time (null: none).
    using ImageProviderFunction = MBitmap* (*)(MContent const& content);
    using PaintCallbackFunction = void (*)(MContent const& content, MDrawer& drawer, MRectT<int> const& rect,
                                           unsigned char alpha);
    union ImageValue
    {
        MBitmap* Bitmap;
        MAlphaMask* Mask;
        std::int32_t Number;
        ImageProviderFunction Provider;
    };

    // Color opaque white, Alignment 5 (left, top: the whole rectangle),
    // then SetDefaults.
    MContentData();
    // Copies every field, sharing the text and the owned bitmap; a painter
    // the data owns is duplicated, the STML document deep-copied.
    MContentData(MContentData const& other);
    MContentData& operator=(MContentData const&) = delete;
    virtual ~MContentData();

    // Clears what the content shows and resets its layout; Color,
    // Alignment and the two border values stay (the border marks go).
    void SetDefaults();

    // Adds a text (clearing a text provider), a bitmap, a mask in a
    // standard colour, a standard icon or bitmap: a text and an image
    // together show side by side.
    void Set(MStringT<60> const& text);
    void Set(MBitmap& bitmap);
    void Set(MAlphaMask& mask, MStdColor::Enum color);
    void Set(MStdIcon::Enum icon);
    void Set(MStdBitmap::Enum bitmap);
    // The content becomes a bitmap it owns (shared with its copies, kept
    // alive while any of them shows it), shown as with Set(MBitmap&).
    void SetOwnedBitmap(std::unique_ptr<MBitmap> bitmap);
    // The content becomes an STML document parsed from mark-up (single
    // lines by default when TextFlags holds SingleLine; a parse error
    // throws the parser's MException and keeps what was built), or the
    // given document, which the data owns from now on.
    void SetSTML(MStringT<60> const& text);
    void SetSTML(MSTML* document);
    void SetBorderSize(MVector2DT<int> const& size);
    // BorderX when set, else the drawer's "XBorderInMContent".
    int GetBorderSizeX(MDrawer& drawer) const;
    int GetBorderSizeY(MDrawer& drawer) const;

    // Paints into rect: the box of the content placed by the alignment
    // (alignment when given, else Alignment), inside its borders, clipped
    // to rect (the clip rectangle is restored on every way out).
    void Paint(MContent const& content, MDrawer& drawer, MRectT<int> const& rect, MAlignment::Set const* alignment,
               unsigned char opacity) const;
    // An image into rect by AlignedBlt with flags: a mask in ImageColor
    // (Color for -1), a bitmap at the opacity of the "shape" colour.
    void PaintImage(MDrawer& drawer, MRectT<int> const& rect, MBaseBitmap& image, MSet<unsigned char> flags,
                    unsigned char opacity, MColorOp::Enum op) const;
    // The natural size, the height for a width (the width used to
    // usedWidth when given), the width for a height and the minimal sizes,
    // borders included.
    void GetSize(MContent const& content, MDrawer& drawer, int& width, int& height) const;
    int GetHeight(MContent const& content, MDrawer& drawer, int width, int* usedWidth) const;
    int GetWidth(MContent const& content, MDrawer& drawer, int height) const;
    int GetMinimalWidth(MContent const& content, MDrawer& drawer) const;
    int GetMinimalHeight(MContent const& content, MDrawer& drawer) const;

    // Reads "stml" (then "text", "icon" and "bitmap" are not read), "text",
    // "icon", "bitmap" (only without "icon"), "font", "alignment",
    // "borderx", "bordery" and "spacebetweentextandbitmap"; absent
    // attributes change nothing, unknown keywords count as 0.
    void LoadDefinition(MXmlItem& item);

    bool Has(Flag flag) const { return (ContentFlags & flag) != 0; }

    std::uint16_t ContentFlags = 0;
    MStringT<60> Text;
    MSet<char> TextFlags = MSet<char>(8);
    std::uint8_t TextAlpha = 255;
    MStdColor::Enum TextColor = MStdColor::Text;
    MColor Color = MColor(255, 255, 255, 255);
    TextProviderFunction TextProvider = nullptr;
    MStdFont::Enum Font = MStdFont::ControlFont;
    MSet<unsigned char> ImageFlags;
    std::uint8_t ImageAlpha = 255;
    MStdColor::Enum ImageColor = MStdColor::Shape;
    Kind ImageKind = Bitmap;
    ImageValue Image{nullptr};
    MSide::Enum Side = MSide::Right;
    std::int32_t SpaceBetweenTextAndBitmap = 0;
    PaintCallbackFunction PaintCallback = nullptr;
    // Deleted with the data when OwnsPainter.
    MContentPainter* Painter = nullptr;
    // Owned; the document when HasSTML.
    MSTML* STML = nullptr;
    std::int16_t BorderX = 0;
    std::int16_t BorderY = 0;
    MAlignment::Set Alignment = 5;
    // A bitmap the content owns, shared by the copies of the data.
    std::shared_ptr<MBitmap> OwnedBitmap;

private:
    struct Resolved;
    Resolved Resolve(MContent const& content, MDrawer& drawer) const;
};

// What a control shows: a small handle on shared MContentData. Copies share
// the data (one atomic increment); a change through a handle first makes
// its data its own (copy on write), so other holders are never affected
// and copies may live on different threads. A handle without data shows
// and measures as a default content.
class MContent : public MRefCountedObject<MContentData>
{
public:
    // The text flags of a vertically centred single line.
    static constexpr unsigned char SingleLineCentred = 0x18;

    MContent() noexcept = default;
    MContent(MStringT<60> const& text, MSet<char> textFlags);
    MContent(char const* text, MSet<char> textFlags);
    MContent(MStringFormatter const& text, MSet<char> textFlags);
    MContent(MVariant const& value, MSet<char> textFlags);
    MContent(MBitmap& bitmap, MSet<unsigned char> imageFlags);
    MContent(MAlphaMask& mask, MStdColor::Enum color, MSet<unsigned char> imageFlags);
    MContent(MStdIcon::Enum icon, MSet<unsigned char> imageFlags);
    MContent(MStdBitmap::Enum bitmap, MSet<unsigned char> imageFlags);
    MContent(MStringT<60> const& text, MStdIcon::Enum icon, MSide::Enum side);
    MContent(char const* text, MStdIcon::Enum icon, MSide::Enum side);
    MContent(char const* text, MBitmap& bitmap, MSide::Enum side);
    MContent(char const* text, MAlphaMask& mask, MStdColor::Enum color, MSide::Enum side);
    // Takes the document over.
    explicit MContent(MSTML* document);

    // The text provider's text when one is set, else Text (as stored).
    MStringT<60> GetText() const;
    // The text flags; 0 for a handle without data.
    unsigned char GetTextFlags() const noexcept;
    bool IsEmpty() const noexcept { return Get() == nullptr; }
    bool SharesDataWith(MContent const& other) const noexcept { return SharesBlockWith(other); }
    // The data, shared with the other holders (null without data).
    MContentData const* GetData() const noexcept { return Get(); }
    // The data to change, made this handle's own first.
    MContentData& Edit() { return MakePrivate(); }

    // Sets Text and HasText on private data; a text provider stays.
    void SetTextValue(MStringT<60> const& text);
    void LoadDefinition(MXmlItem& item);
    // Every " # " becomes " ".
    static void ProcessText(MStringT<60>& text);

    // MContentData's measures and painting on this handle's data.
    void Paint(MDrawer& drawer, MRectT<int> const& rect, MAlignment::Set const* alignment = nullptr,
               unsigned char opacity = 255) const;
    void GetSize(MDrawer& drawer, int& width, int& height) const;
    int GetHeight(MDrawer& drawer, int width, int* usedWidth = nullptr) const;
    int GetWidth(MDrawer& drawer, int height) const;
    int GetMinimalWidth(MDrawer& drawer) const;
    int GetMinimalHeight(MDrawer& drawer) const;

private:
    MContentData const& DataOrDefault() const;
};
