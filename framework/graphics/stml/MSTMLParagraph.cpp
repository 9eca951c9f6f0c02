/*
 * Presents a paragraph's runs of text and embedded objects as one stream of elements and lets
 * MRenderingDrawer break that stream into lines, measure it and place it. Methods that need a
 * layout build a fresh source and walker on each call, so no line breaks are kept in the paragraph
 * and a new width needs no invalidation. Paint walks the elements one by one and reads the colour
 * and inversion of the element's run straight from the source.
 */
#include "drawer/MDrawer.h"
#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "mask/MAlphaMask.h"
#include "stml/MSTMLItem.h"
#include "text/MRenderingDrawer.h"
#include "xml/MXmlItem.h"

#include <algorithm>
#include <climits>
#include <limits>
#include <memory>

// The character source over a paragraph's runs: each run's characters in
// its font and colour, an object run as one object. Made on the stack of
// each operation; it borrows the paragraph and the state.
class MSTMLParagraph::MSTMLParagraphDataSource final : public MRenderingSource
{
public:
    MSTMLParagraphDataSource(MSTMLState& state, MSTMLParagraph& paragraph) : state(state), paragraph(paragraph)
    {
        FillState();
    }

    // Moves on to the next non-empty run when the current one is used up and loads its style, so
    // it must be called before an element is read at a run boundary. With runs "ab", "" and "c"
    // and the position at the end of "ab", the call skips the empty run and lands on position 0 of
    // "c". At the end the position is parked at INT_MAX, which later reads leave alone.
    bool IsFinished() override
    {
        int const count = paragraph.words.GetCount();
        if (wordIndex < count && position < paragraph.words[wordIndex]->text.GetLength())
            return false;
        while (wordIndex + 1 < count)
        {
            ++wordIndex;
            position = 0;
            if (!paragraph.words[wordIndex]->text.IsEmpty())
            {
                FillState();
                return false;
            }
        }
        position = INT_MAX;
        return true;
    }
    bool IsCharacter() override { return Current() == nullptr || Current()->object == nullptr; }
    MFont* GetNextCharacter(MChar* code) override
    {
        MSTMLWord const* word = Current();
        *code =
            word != nullptr && position >= 0 && position < word->text.GetLength() ? word->text[position] : MChar(u'\0');
        if (position < INT_MAX)
            ++position;
        return font;
    }
    // Each character in an object run's text stands for one object element, so an object run with
    // empty text is skipped by IsFinished.
    MVector2DT<int> GetNextObjectSize() override
    {
        MSTMLWord* word = Current();
        if (position < INT_MAX)
            ++position;
        return word != nullptr && word->object != nullptr ? word->object->GetObjectSize(state) : MVector2DT<int>();
    }
    // An n equal to a run's length stops at the end of that run, and the next IsFinished steps
    // into the following one. With runs "ab" and "cd", 2 gives run 0 at position 2, while 3 leaves
    // 1 after subtracting 2 and gives run 1 at position 1. Past the total length the source counts
    // as finished.
    void SeekToCharacter(int n) override
    {
        int const count = paragraph.words.GetCount();
        for (int i = 0; i < count; ++i)
        {
            int const length = paragraph.words[i]->text.GetLength();
            if (n <= length)
            {
                wordIndex = i;
                position = n < 0 ? 0 : n;
                FillState();
                return;
            }
            n -= length;
        }
        wordIndex = count > 0 ? count - 1 : 0;
        position = INT_MAX;
    }

    // The style of the current run: font and colour of a text run, the
    // inverted flag of every run.
    void FillState()
    {
        MSTMLWord const* word = Current();
        if (word == nullptr)
            return;
        inverted = word->inverted;
        // An object run leaves font and colour as the previous text run set them.
        if (word->object != nullptr)
            return;
        MDrawer& drawer = state.drawer;
        MColor const base =
            word->stdColor == -1 ? state.defaultColor : drawer.GetColor(static_cast<MStdColor::Enum>(word->stdColor));
        color = MSTMLColors::WithAlpha(base, word->alpha);
        if (word->color.A != 0)
        {
            // The explicit colour keeps its hue and saturation and takes
            // the brightness of the standard colour beneath it.
            MColor const adjusted = drawer.AdjustColor(MSTMLColors::WithAlpha(word->color, word->alpha));
            // With w = 200 and an adjusted colour of (100, 50, 0), v is 100 and the result is
            // (200, 100, 0). Black has nothing to scale and would divide by zero, so it becomes
            // the grey of brightness w.
            int const w = std::max({int(color.R), int(color.G), int(color.B)});
            int const v = std::max({int(adjusted.R), int(adjusted.G), int(adjusted.B)});
            color = v == 0 ? MColor(std::uint8_t(w), std::uint8_t(w), std::uint8_t(w), adjusted.A)
                           : MColor(std::uint8_t(adjusted.R * w / v), std::uint8_t(adjusted.G * w / v),
                                    std::uint8_t(adjusted.B * w / v), adjusted.A);
        }
        font = &drawer.GetFont(static_cast<MStdFont::Enum>(word->font == -1 ? int(state.defaultFont) : word->font));
    }

    MSTMLWord* Current() const
    {
        return wordIndex >= 0 && wordIndex < paragraph.words.GetCount() ? paragraph.words[wordIndex] : nullptr;
    }

    MSTMLState& state;
    MSTMLParagraph& paragraph;
    std::int32_t position = 0;
    std::int32_t wordIndex = 0;
    MFont* font = nullptr;
    MColor color = MColor::FromWord(0xFFFFFFFFu);
    char inverted = 0;
};

MSTMLParagraph::MSTMLParagraph() = default;
MSTMLParagraph::~MSTMLParagraph() = default;

MSTMLItem* MSTMLParagraph::Duplicate() const
{
    auto copy = std::make_unique<MSTMLParagraph>();
    copy->CopyItemFields(*this);
    copy->flags = flags;
    for (MSTMLWord const* word : words)
    {
        auto* w = copy->words.Add(new MSTMLWord());
        // The object is duplicated with its run, so that the two paragraphs do not point at the
        // same one.
        w->object = word->object != nullptr ? static_cast<MSTMLObject*>(word->object->Duplicate()) : nullptr;
        w->text = word->text;
        w->font = word->font;
        w->stdColor = word->stdColor;
        w->color = word->color;
        w->alpha = word->alpha;
        w->inverted = word->inverted;
    }
    return copy.release();
}

// Replaces a layout height of 0, so that an empty paragraph still takes the line height of a font;
// a font without a processor gives 0.
int MSTMLParagraph::EmptyHeight(MSTMLState& state) const
{
    int const value = words.IsEmpty() ? -1 : words[0]->font;
    MFont const& font = state.drawer.GetFont(static_cast<MStdFont::Enum>(value));
    return font.Processor != nullptr ? font.Processor->LineHeight : 0;
}

int MSTMLParagraph::Prepare(MSTMLState& state, MVector2DT<int> size)
{
    // Rectangles include their right and bottom edges, so a width of 100 becomes 0 to 99. The
    // walker does its whole measurement in the constructor and is read here only for the total.
    MSTMLParagraphDataSource source(state, *this);
    // A size at the bottom of the range (a cell whose insets outgrow an
    // absurd height) lays out as the smallest one instead of wrapping round.
    MRenderingDrawer const walker(
        MRectT<int>(0, 0, std::max(size.x, INT_MIN + 1) - 1, std::max(size.y, INT_MIN + 1) - 1), source,
        MSet<char>(static_cast<char>(flags)));
    preparedHeight = walker.TotalHeight != 0 ? walker.TotalHeight : EmptyHeight(state);
    return preparedHeight;
}

int MSTMLParagraph::ComputeMinimalHeight(MSTMLState& state, int width, int& usedWidth)
{
    MSTMLParagraphDataSource source(state, *this);
    int const height =
        MRenderingDrawer::ComputeMinimalHeight(source, width, &usedWidth, MSet<char>(static_cast<char>(flags)));
    return height != 0 ? height : EmptyHeight(state);
}

int MSTMLParagraph::ComputeTotallyMinimalWidth(MSTMLState& state)
{
    MSTMLParagraphDataSource source(state, *this);
    return MRenderingDrawer::ComputeTotallyMinimalWidth(source, MSet<char>(static_cast<char>(flags)));
}

// Looks only at fonts, without a layout: the result is the tallest line height among the runs,
// with -1 standing for the state's default font.
int MSTMLParagraph::ComputeTotallyMinimalHeight(MSTMLState& state)
{
    int height = 0;
    for (MSTMLWord const* word : words)
    {
        MFont const& font =
            state.drawer.GetFont(static_cast<MStdFont::Enum>(word->font == -1 ? int(state.defaultFont) : word->font));
        if (font.Processor != nullptr)
            height = std::max(height, font.Processor->LineHeight);
    }
    return height;
}

bool MSTMLParagraph::IsPlastic() const
{
    return (flags & MTextFlags::SingleLine) == 0;
}

void MSTMLParagraph::ProcessAttributes(MAttributeList& attributes)
{
    namespace A = MSTMLAttributes;
    // A non-zero number sets the bit and zero clears it, with the other flags kept.
    for (MAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
        if (A::Is(*a, "singleline"))
            flags = static_cast<std::uint8_t>(A::Decimal(A::Text(*a)) != 0 ? flags | MTextFlags::SingleLine
                                                                           : flags & ~MTextFlags::SingleLine);
    MSTMLItem::ProcessAttributes(attributes);
}

void MSTMLParagraph::Paint(MSTMLState& state, MRectT<int> rect, char inverted)
{
    namespace C = MSTMLColors;
    MSTMLParagraphDataSource source(state, *this);
    MRenderingDrawer walker(rect, source, MSet<char>(static_cast<char>(flags)));
    MColor text = state.drawer.GetColor(MStdColor::Text);
    if (inverted)
        text = C::Complement(text);
    char const f = InvertRect(state, rect, inverted, 0, 255);
    MRenderingNextParams item;
    while (walker.GetNext(item))
    {
        // GetNext advances the position but not the run, which changes in the next IsFinished, so
        // Current, color and inverted still belong to the element just returned.
        MSTMLWord* const word = source.Current();
        char const runInverted = source.inverted;
        // The background is filled before the test for a missing mask, so that elements without a
        // mask in an inverted run are filled too.
        if (runInverted)
            state.drawer.FillRectangle(item.Cell, text, MColorOp::AlphaBlend);
        if (item.IsObject)
        {
            if (word != nullptr && word->object != nullptr)
                word->object->Paint(state, item.Cell, static_cast<char>((runInverted != 0) != (f != 0)));
            continue;
        }
        if (item.Mask == nullptr)
            continue;
        // Inversion of the run and of the paragraph cancel out: the run's own colour is used when
        // both or neither apply, its inverse when just one does.
        bool const plain = runInverted ? f != 0 : f == 0;
        MColor const color = plain ? source.color : C::ValueInverse(source.color);
        MAlphaMask& mask = *item.Mask;
        // A word placed past the coordinate range (a row of an absurd
        // height pushes what follows it there) lies on no surface.
        long long const right = static_cast<long long>(item.X) + mask.Width - 1;
        long long const bottom = static_cast<long long>(item.Y) + mask.Height - 1;
        if (right > std::numeric_limits<int>::max() || bottom > std::numeric_limits<int>::max())
            continue;
        state.drawer.AlphaMask(MRectT<int>(item.X, item.Y, static_cast<int>(right), static_cast<int>(bottom)), mask,
                               MVector2DT<int>(0, 0), color, MColorOp::AlphaBlend);
    }
}
