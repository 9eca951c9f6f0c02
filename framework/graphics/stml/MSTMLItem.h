#pragma once

#include "color/MColor.h"
#include "containers/MList.h"
#include "containers/MVector2D.h"
#include "drawer/MStyleEnums.h"
#include "geometry/MRect.h"
#include "text/MString.h"

#include <cstdint>

class MAttribute;
class MAttributeList;
class MDrawer;
class MSTML;

// Where an STML object sits horizontally in the rectangle it is painted
// into: "Left", "Center", "Right"; an empty or unknown name gives Center.
struct MHorizontalObjectLayout
{
    enum Enum : int
    {
        Left = 0,
        Center = 1,
        Right = 2,
        Count = 3
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};

// The vertical counterpart: "Top", "Center", "Bottom"; fallback Center.
struct MVerticalObjectLayout
{
    enum Enum : int
    {
        Top = 0,
        Center = 1,
        Bottom = 2,
        Count = 3
    };
    static char const* const Names[Count + 1];
    static Enum ParseString(MStringT<60> const& text);
};

// A length of the mark-up: standard pixels (the drawer converts them),
// a percentage of the space available, or a style metric.
struct MSTMLSize
{
    enum Kind : int
    {
        Pixels = 0,
        Percent = 1,
        Metric = 2
    };
    std::int32_t kind = Pixels;
    std::int32_t value = 0;
    std::int32_t metric = 0;

    // Empty: Pixels 0. A leading digit: the leading digits' value, Percent
    // when a "%" occurs anywhere, else Pixels. Anything else names a style
    // metric (MStyleMetrics, 0 for an unknown name).
    void ParseString(MStringT<60> const& text);
};

// What every measuring and painting call hands down the tree: the
// document, the drawer (fonts, colours, icons and metrics come from its
// style slots), and the default font and colour of the call.
struct MSTMLState
{
    MSTML& document;
    MDrawer& drawer;
    MStdFont::Enum defaultFont;
    MColor defaultColor;
};

// The node of an STML document tree (MSTML builds it; its owner deletes
// it with its children). Layout writes only preparedHeight (and the cells'
// computedWidth); Paint uses the heights of the last Prepare. The base
// measures 0, paints nothing, is not plastic and duplicates to nothing.
// Built, measured and painted on the GUI thread.
class MSTMLItem
{
public:
    MSTMLItem() = default;
    MSTMLItem(MSTMLItem const&) = delete;
    MSTMLItem& operator=(MSTMLItem const&) = delete;
    virtual ~MSTMLItem();

    // A deep copy; the base gives none (null).
    virtual MSTMLItem* Duplicate() const;
    // Lays the item out in size, stores its height in preparedHeight and
    // returns it.
    virtual int Prepare(MSTMLState& state, MVector2DT<int> size);
    // The height at width; the width the item really takes goes to
    // usedWidth.
    virtual int ComputeMinimalHeight(MSTMLState& state, int width, int& usedWidth);
    virtual int ComputeTotallyMinimalWidth(MSTMLState& state);
    virtual int ComputeTotallyMinimalHeight(MSTMLState& state);
    // inverted: the ground under the item is the text colour.
    virtual void Paint(MSTMLState& state, MRectT<int> rect, char inverted);
    // The height depends on the width.
    virtual bool IsPlastic() const;
    // Reads the attributes of the item's class; the base reads "invert",
    // "fillalpha" and "fill".
    virtual void ProcessAttributes(MAttributeList& attributes);

    // The item's background: an inverted block, borders, a fill; returns
    // the inverted flag for its content.
    char InvertRect(MSTMLState& state, MRectT<int> rect, char inverted, int border, unsigned char borderalpha);

    std::int32_t preparedHeight = 0;
    char invert = 0;
    std::uint8_t fillalpha = 0;
    MColor fill = MColor(255, 255, 255, 0);

protected:
    void ProcessItemAttribute(MAttribute const& attribute);
    void CopyItemFields(MSTMLItem const& other);
};

// Children stacked vertically, in document order.
class MSTMLContainer : public MSTMLItem
{
public:
    MSTMLContainer() = default;
    ~MSTMLContainer() override;

    MSTMLItem* Duplicate() const override;
    int Prepare(MSTMLState& state, MVector2DT<int> size) override;
    int ComputeMinimalHeight(MSTMLState& state, int width, int& usedWidth) override;
    int ComputeTotallyMinimalWidth(MSTMLState& state) override;
    int ComputeTotallyMinimalHeight(MSTMLState& state) override;
    void Paint(MSTMLState& state, MRectT<int> rect, char inverted) override;
    bool IsPlastic() const override;

    // Paints the children one below the other from top, left to right.
    void PaintItems(MSTMLState& state, int left, int top, int right, char inverted);

    MList<MSTMLItem, 0> items;

protected:
    void CopyContainer(MSTMLContainer const& other);
};

// An inline or block object of a natural size (GetObjectSize, 1 by 1
// unless a class says otherwise), placed in the rectangle it is painted
// into by its size attributes and alignment.
class MSTMLObject : public MSTMLItem
{
public:
    int Prepare(MSTMLState& state, MVector2DT<int> size) override;
    int ComputeMinimalHeight(MSTMLState& state, int width, int& usedWidth) override;
    int ComputeTotallyMinimalWidth(MSTMLState& state) override;
    int ComputeTotallyMinimalHeight(MSTMLState& state) override;
    void Paint(MSTMLState& state, MRectT<int> rect, char inverted) override;
    bool IsPlastic() const override;
    // "width", "height", "align", "valign".
    void ProcessAttributes(MAttributeList& attributes) override;

    virtual MVector2DT<int> GetObjectSize(MSTMLState& state);
    // Paints into exactly rect.
    virtual void PaintObject(MSTMLState& state, MRectT<int> rect, char inverted) = 0;

    MSTMLSize width;
    MSTMLSize height;
    std::int32_t align = MHorizontalObjectLayout::Left;
    std::int32_t valign = MVerticalObjectLayout::Center;

protected:
    bool ProcessObjectAttribute(MAttribute const& attribute);
    void CopyObjectFields(MSTMLObject const& other);
};

// A style icon, a style bitmap or an image of the document's table.
class MSTMLImage : public MSTMLObject
{
public:
    enum Kind : int
    {
        Registered = 0,
        Icon = 1,
        Bitmap = 2
    };
    MSTMLItem* Duplicate() const override;
    void ProcessAttributes(MAttributeList& attributes) override;
    MVector2DT<int> GetObjectSize(MSTMLState& state) override;
    void PaintObject(MSTMLState& state, MRectT<int> rect, char inverted) override;

    std::int32_t imageKind = Registered;
    std::int32_t imageId = 0;
};

// "hline": a horizontal line of a standard colour across its container.
class MSTMLLine : public MSTMLObject
{
public:
    MSTMLLine();
    MSTMLItem* Duplicate() const override;
    void ProcessAttributes(MAttributeList& attributes) override;
    MVector2DT<int> GetObjectSize(MSTMLState& state) override;
    void PaintObject(MSTMLState& state, MRectT<int> rect, char inverted) override;

    std::int32_t size = 1;
    std::int32_t color = MStdColor::Shape;
    std::uint8_t alpha = 200;
    std::int32_t hspace = 6;
    std::int32_t vspace = 6;
};

// "rectangle": a filled and outlined rectangle.
class MSTMLRectangle : public MSTMLObject
{
public:
    MSTMLItem* Duplicate() const override;
    void ProcessAttributes(MAttributeList& attributes) override;
    void PaintObject(MSTMLState& state, MRectT<int> rect, char inverted) override;

    MColor color = MColor(255, 0, 0, 255);
    MColor bordercolor = MColor(255, 255, 255, 0);
};

// "indicator": a level bar between min and max from middle to value.
class MSTMLIndicator : public MSTMLObject
{
public:
    MSTMLItem* Duplicate() const override;
    void ProcessAttributes(MAttributeList& attributes) override;
    void PaintObject(MSTMLState& state, MRectT<int> rect, char inverted) override;

    MColor color = MColor(255, 0, 0, 255);
    MColor bordercolor = MColor(0, 0, 0, 255);
    double value = 0.0;
    double min = 0.0;
    double max = 1.0;
    double middle = 0.0;
};

// A run of a paragraph: text in one style, or an inline object (whose text
// is the single character " "). Owns its object.
struct MSTMLWord
{
    MSTMLWord() = default;
    MSTMLWord(MSTMLWord const&) = delete;
    MSTMLWord& operator=(MSTMLWord const&) = delete;
    ~MSTMLWord();

    MSTMLObject* object = nullptr;
    MStringT<60> text;
    // MStdFont, -1 the default font of the call.
    std::int32_t font = -1;
    // MStdColor, -1 the default colour of the call.
    std::int32_t stdColor = -1;
    // Alpha 0: no explicit colour.
    MColor color = MColor(0, 0, 0, 0);
    std::uint8_t alpha = 255;
    char inverted = 0;
};

// A paragraph of runs laid out by the text layout walker with its flags
// (alignment and single line, MTextFlags).
class MSTMLParagraph : public MSTMLItem
{
public:
    class MSTMLParagraphDataSource;

    MSTMLParagraph();
    ~MSTMLParagraph() override;

    MSTMLItem* Duplicate() const override;
    int Prepare(MSTMLState& state, MVector2DT<int> size) override;
    int ComputeMinimalHeight(MSTMLState& state, int width, int& usedWidth) override;
    int ComputeTotallyMinimalWidth(MSTMLState& state) override;
    int ComputeTotallyMinimalHeight(MSTMLState& state) override;
    void Paint(MSTMLState& state, MRectT<int> rect, char inverted) override;
    bool IsPlastic() const override;
    // "singleline", then the item attributes.
    void ProcessAttributes(MAttributeList& attributes) override;

    MList<MSTMLWord, 0> words;
    std::uint8_t flags = 0;

private:
    // The height of an empty paragraph: one line of its first run's font.
    int EmptyHeight(MSTMLState& state) const;
};

// The colour transforms of STML painting; alpha is kept.
namespace MSTMLColors
{
// R, G, B each 255 minus itself.
MColor Complement(MColor c);
// Dark colours to the brightest of their hue, light ones to black.
MColor ValueInverse(MColor c);
// The slightly darker (light colours) or lighter companion of gradients.
MColor ValueShift(MColor c);
// c with alpha ((A + 1) * alpha) >> 8.
MColor WithAlpha(MColor c, int alpha);
} // namespace MSTMLColors

// The attribute readers of the mark-up.
namespace MSTMLAttributes
{
bool Is(MAttribute const& attribute, char const* name);
MStringT<60> Text(MAttribute const& attribute);
// An optional "-", then decimal digits; no digits give 0.
long long Decimal(MStringT<60> const& text);
// An optional "-", then hexadecimal digits.
long long Hexadecimal(MStringT<60> const& text);
} // namespace MSTMLAttributes
