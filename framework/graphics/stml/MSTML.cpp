/*
 * Turns mark-up into a tree of paragraphs, rows, cells and objects, then measures and paints it
 * through a drawer. Load resets the parse state and runs the parser, which calls back into
 * ProcessTag and ProcessText; these hang new items under currentContainer and add runs to
 * currentParagraph, styled from the tops of the style stacks. Row and cell tags move
 * currentContainer with the help of rowStack, and while it is null, content is dropped. A tag that
 * matches no built-in name goes to Replay, which feeds recorded tags back into ProcessTag.
 * Painting needs Prepare first, since items are placed by the heights it stores.
 */
#include "stml/MSTML.h"

#include "drawer/MDrawer.h"
#include "text/MEscapeConvertor.h"
#include "text/MRenderingDrawer.h"
#include "text/MStringCompare.h"
#include "text/MStringFormatter.h"
#include "text/MWordParser.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <utility>

namespace MSTMLDetail
{
// The literal becomes a framework string on every call, so ProcessTag's chain of tests builds one
// for each name it tries before the match.
bool Named(MStringT<60> const& name, char const* literal)
{
    return MStringCompare::CompareStrings(name, 0, MStringT<60>(literal), 0, MStringCompare::MaximumCount) == 0;
}

// Removes the newest entry but keeps the base one, so a surplus closing tag changes nothing and
// Top still has an entry to read.
template <class List>
void Pop(List& stack)
{
    if (stack.GetCount() > 1)
        stack.Delete(stack.GetCount() - 1);
}

// The style stacks' entries are plain values.
template <class List>
auto Top(List const& stack)
{
    // Relies on the stack never being empty: InitializeState gives each style stack one base entry
    // and Pop leaves it there.
    return stack[stack.GetCount() - 1];
}
} // namespace MSTMLDetail

MSTML::MSTML()
{
    InitializeState();
}

// The bases are built empty on purpose: CopyContainer then appends duplicates of the other's
// items. The parse state is set up afresh because its pointers would otherwise lead into the other
// document's tree.
MSTML::MSTML(MSTML const& other) : MSTMLContainer(), MMLParser<MAttribute, MAttributeList>()
{
    InitializeState();
    CopyContainer(other);
    // The table's entries hold borrowed pointers, so both documents refer to the same bitmaps and
    // masks, which must outlive the two of them.
    images = other.images;
    singleLineDefault = other.singleLineDefault;
}

MSTML::~MSTML() = default;

MSTMLItem* MSTML::Duplicate() const
{
    return new MSTML(*this);
}

void MSTML::InitializeState()
{
    fontStack.Clear();
    fontStack.Add(-1);
    stdColorStack.Clear();
    stdColorStack.Add(-1);
    colorStack.Clear();
    colorStack.Add(MColor(0, 0, 0, 0));
    alphaStack.Clear();
    alphaStack.Add(255);
    invertDepth = 0;
    // The document is its own outermost container. With no paragraph open, the first text or style
    // tag of a new Load starts one and does not continue the last paragraph of an earlier Load.
    currentContainer = this;
    currentParagraph = nullptr;
    definedTagSet = nullptr;
    alignment = 0;
    tagSets.Clear();
    replayDepth = 0;
    replayedTags = 0;
    ignoredRows = 0;
}

// The item list is not cleared, so a second call adds below what the first one built. Process does
// the walking and reaches the tree through the ProcessTag and ProcessText overrides.
void MSTML::Load(MStringT<60> const& text)
{
    InitializeState();
    MWordParser parser;
    parser.line = text;
    parser.position = 0;
    Process(parser);
}

MStringT<60> MSTML::GetMenuSTML(MStringT<60> title, MStringT<60> const& description, MStdIcon::Enum icon,
                                char extraBold)
{
    // Escaping has to come before the bold tags are put round the title, or those tags would be
    // escaped too and show as text.
    title = MEscapeConvertor::ConvertToXML(title);
    if (extraBold)
    {
        MStringT<60> bold("<b>");
        bold << title << MStringT<60>("</b>");
        title = bold;
    }
    MStringT<60> iconCell;
    // The range test guards the index into the name table. An icon number outside it leaves
    // iconCell empty, and the cell itself is still written, so the text column keeps its place.
    if (icon >= 0 && icon < MStdIcon::Count)
        iconCell = MStringFormatter("<img icon={0} align=center valign=center>").arg(MStdIcon::Names[icon]);
    return MStringFormatter("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                            "fillalpha=50 padding=3><center>{0}</center></td><td valign=center autosize=1><left><b>{1}"
                            "</b><p><alpha value=128>{2}</td></tr>")
        .arg(iconCell)
        .arg(title)
        .arg(description);
}

MStringT<60> MSTML::GetMenuSTML(MStringT<60> text, MStdIcon::Enum icon, bool bold)
{
    text = MEscapeConvertor::ConvertToXML(text);
    if (bold)
    {
        MStringT<60> opened("<b>");
        opened << text;
        text = opened;
    }
    MStringT<60> iconCell;
    if (icon >= 0 && icon < MStdIcon::Count)
        iconCell = MStringFormatter("<img icon={0} align=center valign=center>").arg(MStdIcon::Names[icon]);
    return MStringFormatter("<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX "
                            "fillalpha=50 padding=3><center>{0}</center></td><td valign=center><left>{1}</td></tr>")
        .arg(iconCell)
        .arg(text);
}

// Makes a single pass and writes to a separate string, so the ampersand that starts a produced
// entity is not met again and escaped twice.
MStringT<60> MSTML::Escape(MStringT<60> const& text)
{
    MStringT<60> result;
    int const n = text.GetLength();
    for (int i = 0; i < n; ++i)
    {
        MChar const c = text[i];
        if (c == MChar(u'&'))
            result << MStringT<60>("&amp;");
        else if (c == MChar(u'<'))
            result << MStringT<60>("&lt;");
        else if (c == MChar(u'>'))
            result << MStringT<60>("&gt;");
        else
            result << c;
    }
    return result;
}

// --- runs and paragraphs ---------------------------------------------------

void MSTML::CreateParagraph()
{
    // Needs a current container. The unique_ptr holds the paragraph until the container's list has
    // taken it, so a throwing Add does not leak it; release comes after Add for that reason. New
    // rows, cells, lines and blocks are handed over in the same way.
    auto paragraph = std::make_unique<MSTMLParagraph>();
    // The alignment number, 0 to 3, shares the byte with the single-line flag. It is read once
    // here, so a later alignment tag does not alter paragraphs already made.
    paragraph->flags = static_cast<std::uint8_t>(alignment | (singleLineDefault ? MTextFlags::SingleLine : 0));
    paragraph->words.Add(new MSTMLWord());
    MSTMLParagraph* const p = paragraph.get();
    currentContainer->items.Add(p);
    paragraph.release();
    currentParagraph = p;
    // The paragraph starts with one empty word, which this call finds and gives the current style.
    // It does not come back here, because currentParagraph is already set.
    CreateParagraphWord();
}

// Makes the paragraph's last word an empty one in the current style, ready for ProcessText to
// append to. Without an open paragraph it starts one, so the caller must have checked that there
// is a container.
void MSTML::CreateParagraphWord()
{
    namespace D = MSTMLDetail;
    if (currentParagraph == nullptr)
    {
        CreateParagraph();
        return;
    }
    MList<MSTMLWord, 0>& words = currentParagraph->words;
    // An empty last word is restyled in place. Two style tags in a row, such as bold and then
    // italic, therefore leave one word with the final style and no empty word between them.
    if (words.IsEmpty() || !words[words.GetCount() - 1]->text.IsEmpty())
        words.Add(new MSTMLWord());
    MSTMLWord& last = *words[words.GetCount() - 1];
    last.font = D::Top(fontStack);
    last.stdColor = D::Top(stdColorStack);
    last.color = D::Top(colorStack);
    last.alpha = D::Top(alphaStack);
    last.inverted = invertDepth > 0 ? 1 : 0;
}

// Called after each change of a style stack or of invertDepth. Without a container there is no
// word to restyle; the stacks still hold the change, and the next paragraph picks it up.
void MSTML::StyleChanged()
{
    if (currentContainer != nullptr)
        CreateParagraphWord();
}

void MSTML::ProcessTextStyle(int font, char closing)
{
    if (!closing)
        fontStack.Add(font);
    else
        MSTMLDetail::Pop(fontStack);
    StyleChanged();
}

// Pushes to and pops from both colour stacks together, so that their tops belong to the same tag.
// A closing tag ignores the colour passed to it.
void MSTML::ProcessTextColor(int stdColor, char closing, MColor color)
{
    if (!closing)
    {
        stdColorStack.Add(stdColor);
        colorStack.Add(color);
    }
    else
    {
        MSTMLDetail::Pop(stdColorStack);
        MSTMLDetail::Pop(colorStack);
    }
    StyleChanged();
}

void MSTML::ProcessTextAlpha(MAttributeList& attributes, char closing)
{
    if (!closing)
    {
        // An opening tag without a value pushes full opacity, so that its closing tag has an entry
        // of its own to remove. The cast keeps the low byte: 128 stays 128, while 256 would become
        // 0.
        std::uint8_t alpha = 255;
        for (MAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
            if (MSTMLAttributes::Is(*a, "value"))
            {
                alpha = static_cast<std::uint8_t>(a->GetValue().GetInt32());
                break;
            }
        alphaStack.Add(alpha);
    }
    else
        MSTMLDetail::Pop(alphaStack);
    StyleChanged();
}

bool MSTML::ProcessText(MStringT<60> text)
{
    if (currentContainer == nullptr)
        return false;
    if (currentParagraph == nullptr)
        CreateParagraph();
    MList<MSTMLWord, 0>& words = currentParagraph->words;
    // White space is cut at the very start of a paragraph, while its single word has neither text
    // nor object. Later text keeps its leading blanks, as they separate it from the word before.
    if (words.GetCount() == 1 && words[0]->text.IsEmpty() && words[0]->object == nullptr)
        text.CutOffFromBeginningT(MStringT<60>::CutOffClassificators::Whitespace());
    words[words.GetCount() - 1]->text << text;
    return false;
}

// --- tables -------------------------------------------------------------------

void MSTML::CloseRow()
{
    // Ignored rows lie inside the open ones, so their closings arrive first and are used up here.
    // With eight rows open, a ninth is ignored; the next closing lowers the count to 0, and the
    // one after that closes the eighth row.
    if (ignoredRows > 0)
    {
        --ignoredRows;
        return;
    }
    if (rowStack.IsEmpty())
        return;
    rowStack.Delete(rowStack.GetCount() - 1);
    // Goes back to where the closed row was placed: the document, or the last cell of the row
    // around it. The paragraph is dropped so that following text starts a new one below the row
    // and does not continue the one above it.
    if (rowStack.IsEmpty())
        currentContainer = this;
    else
    {
        MSTMLTableRow* const row = rowStack[rowStack.GetCount() - 1];
        currentContainer = row->cells.IsEmpty() ? nullptr : row->cells[row->cells.GetCount() - 1];
    }
    currentParagraph = nullptr;
}

void MSTML::ProcessParagraph(MAttributeList& attributes, char closing)
{
    if (closing)
        currentParagraph = nullptr;
    else if (currentContainer != nullptr)
    {
        // CreateParagraph has set currentParagraph by the time the attributes are read, so they
        // apply to the new paragraph.
        CreateParagraph();
        currentParagraph->ProcessAttributes(attributes);
    }
}

bool MSTML::OpensRow(char closing)
{
    if (closing)
    {
        CloseRow();
        return false;
    }
    if (currentContainer == nullptr)
        return false;
    // The row is counted so that its closing tag can be matched in CloseRow; otherwise that tag
    // would close an outer row. ProcessTableCell skips cells while the count is above 0.
    if (rowStack.GetCount() >= MaximumRowDepth)
    {
        ++ignoredRows;
        return false;
    }
    return true;
}

// Must run before the caller moves currentContainer, since the row is added to the container that
// is current now. The container's list takes the row over; rowStack keeps just a pointer for
// finding it again.
MSTMLTableRow* MSTML::PushRow(std::unique_ptr<MSTMLTableRow> row)
{
    MSTMLTableRow* const r = row.get();
    currentContainer->items.Add(r);
    row.release();
    rowStack.Add(r);
    return r;
}

void MSTML::ProcessTableRow(MAttributeList& attributes, char closing)
{
    if (!OpensRow(closing))
        return;
    PushRow(std::make_unique<MSTMLTableRow>())->ProcessAttributes(attributes);
    // Between the row tag and its first cell there is no container, so stray text or objects there
    // are dropped.
    currentContainer = nullptr;
    currentParagraph = nullptr;
}

void MSTML::ProcessTableCell(MAttributeList& attributes, char closing)
{
    // The cells of an ignored row are ignored with it.
    if (rowStack.IsEmpty() || ignoredRows > 0)
        return;
    MSTMLTableRow* const row = rowStack[rowStack.GetCount() - 1];
    if (closing)
    {
        if (row->cells.IsEmpty())
            return;
        // The cell stays in the row, but content up to the next cell tag has no container and is
        // dropped.
        currentContainer = nullptr;
        currentParagraph = nullptr;
        return;
    }
    auto cell = std::make_unique<MSTMLTableCell>();
    MSTMLTableCell* const c = cell.get();
    row->cells.Add(c);
    cell.release();
    c->ProcessAttributes(attributes);
    currentContainer = c;
    currentParagraph = nullptr;
}

void MSTML::ProcessBullet(MAttributeList& attributes, char closing)
{
    if (!OpensRow(closing))
        return;
    // Builds a list entry as a row of two cells, an icon and the text. The last size attribute
    // wins: 1 and 2 choose their own bullets, and any other number, 0 included, gets the third.
    long long size = 2;
    for (MAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
        if (MSTMLAttributes::Is(*a, "size"))
            size = MSTMLAttributes::Decimal(MSTMLAttributes::Text(*a));
    char const* const icon = size == 1 ? "bullet1" : size == 2 ? "bullet2" : "bullet3";
    auto row = std::make_unique<MSTMLTableRow>();
    MSTMLTableRow* const r = row.get();
    auto* const first = r->cells.Add(new MSTMLTableCell());
    first->autosize = 1;
    first->valign = MVerticalObjectLayout::Center;
    auto* const image = new MSTMLImage();
    first->items.Add(image);
    image->imageKind = MSTMLImage::Icon;
    image->imageId = MStdIcon::ParseString(MStringT<60>(icon));
    auto* const second = r->cells.Add(new MSTMLTableCell());
    // Moving the unique_ptr does not move the row itself, so the pointer to the second cell stays
    // valid as the new container.
    PushRow(std::move(row));
    currentContainer = second;
    currentParagraph = nullptr;
}

// --- tags -----------------------------------------------------------------------

void MSTML::Replay(MStringT<60> const& name, char closing)
{
    // Plays back each set recorded under the name, in the order of recording, by calling
    // ProcessTag for its tags. A name without a set matches nothing, which is how unknown tags
    // come to be ignored.
    if (replayDepth >= MaximumReplayDepth)
        return;
    ++replayDepth;
    // Lowers the depth on every way out, including the early return at the tag limit and an
    // exception from a nested tag.
    struct Leave
    {
        int& depth;
        ~Leave() { --depth; }
    } const leave{replayDepth};
    // Sets recorded while replaying are appended behind; only those that
    // exist now are visited.
    int const count = tagSets.GetCount();
    for (int s = 0; s < count; ++s)
    {
        TagSet* const set = tagSets[s];
        if (MStringCompare::CompareStrings(set->name, 0, name, 0, MStringCompare::MaximumCount) != 0)
            continue;
        int const tags = set->tags.GetCount();
        for (int k = 0; k < tags; ++k)
        {
            // A closing replay undoes the set from its end and skips the recorded closings. A set
            // that recorded bold and then italic opens bold, italic, and later closes italic,
            // bold.
            int const at = closing ? tags - 1 - k : k;
            TagSet::Tag* const tag = set->tags[at];
            if (closing && tag->closing)
                continue;
            // The count runs over the whole Load and is not reset between replays. Once past the
            // limit, further replays stop at their first tag.
            if (++replayedTags > MaximumReplayedTags)
                return;
            // The recorded list is the callee's to read; a copy keeps the
            // recording intact when the callee takes attributes.
            MAttributeList attributes(tag->attributes);
            ProcessTag(tag->name, attributes, closing ? 1 : tag->closing);
        }
    }
}

bool MSTML::ProcessTag(MStringT<60> name, MAttributeList& attributes, char closing)
{
    namespace D = MSTMLDetail;
    // This test must stay ahead of the recording below. Otherwise the closing tagset tag would be
    // recorded like the rest and the recording would never end.
    if (D::Named(name, "tagset"))
    {
        if (!closing)
        {
            auto set = std::make_unique<TagSet>();
            for (MAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
                if (MSTMLAttributes::Is(*a, "name"))
                {
                    set->name = a->GetValue();
                    break;
                }
            TagSet* const s = set.get();
            tagSets.Add(s);
            set.release();
            definedTagSet = s;
        }
        else
            definedTagSet = nullptr;
        return false;
    }
    // While a set is being defined, tags are stored and have no effect on the document. The
    // attribute list is copied, as the one passed in belongs to the caller.
    if (definedTagSet != nullptr)
    {
        auto tag = std::make_unique<TagSet::Tag>();
        tag->name = name;
        tag->attributes = attributes;
        tag->closing = closing;
        definedTagSet->tags.Add(tag.get());
        tag.release();
        return false;
    }
    // The second column holds the font number as a digit, turned into an int by subtracting the
    // character 0: "l1" gives 4. The colour table below works the same way.
    static char const* const fonts[][2] = {{"b", "1"},  {"i", "2"},  {"s", "3"},  {"l1", "4"},
                                           {"l2", "5"}, {"l3", "6"}, {"l4", "7"}, {"normal", "0"}};
    for (auto const& f : fonts)
        if (D::Named(name, f[0]))
        {
            ProcessTextStyle(f[1][0] - '0', closing);
            return false;
        }
    static char const* const colors[][2] = {{"cd", "0"}, {"cred", "2"}, {"cgreen", "3"}, {"cblue", "4"}};
    for (auto const& c : colors)
        if (D::Named(name, c[0]))
        {
            ProcessTextColor(c[1][0] - '0', closing, MColor(0, 0, 0, 0));
            return false;
        }
    if (D::Named(name, "ci"))
    {
        // A surplus closing must not cancel a later opening.
        invertDepth = closing ? std::max(0, invertDepth - 1) : invertDepth + 1;
        StyleChanged();
        return false;
    }
    if (D::Named(name, "c"))
    {
        if (!closing)
        {
            for (MAttribute* a = attributes.GetFirst(); a != nullptr; a = a->GetNext())
                if (MSTMLAttributes::Is(*a, "color"))
                {
                    MColor color;
                    color.ParseString(MSTMLAttributes::Text(*a));
                    ProcessTextColor(MStdColor::Text, 0, color);
                }
        }
        else
            ProcessTextColor(MStdColor::Text, 1, MColor(0, 0, 0, 0));
        return false;
    }
    if (D::Named(name, "alpha"))
    {
        ProcessTextAlpha(attributes, closing);
        return false;
    }
    static char const* const alignments[] = {"left", "center", "right", "justify"};
    for (int i = 0; i < 4; ++i)
        if (D::Named(name, alignments[i]))
        {
            // The index in the table is the alignment number. A closing tag ends the paragraph but
            // leaves the alignment, so later paragraphs keep it until another alignment tag comes.
            if (!closing)
                alignment = static_cast<std::uint8_t>(i);
            ProcessParagraph(attributes, closing);
            return false;
        }
    if (D::Named(name, "p"))
    {
        ProcessParagraph(attributes, closing);
        return false;
    }
    // A heading is set off by two new paragraphs on each side: the first stays empty as a gap and
    // the second takes the text. When no paragraph is open before the heading, the leading gap is
    // left out.
    if (D::Named(name, "header1") || D::Named(name, "header2"))
    {
        int const font = D::Named(name, "header1") ? MStdFont::Large1 : MStdFont::Large2;
        auto const twoParagraphs = [&]
        {
            for (int i = 0; i < 2; ++i)
            {
                CreateParagraph();
                currentParagraph->ProcessAttributes(attributes);
            }
        };
        if (!closing)
        {
            if (currentParagraph != nullptr && currentContainer != nullptr)
                twoParagraphs();
            ProcessTextStyle(font, 0);
        }
        else
        {
            // The font is popped before the paragraphs are made, so that both the gap and the
            // following text have the outer font.
            ProcessTextStyle(font, 1);
            if (currentContainer != nullptr)
                twoParagraphs();
        }
        return false;
    }
    if (D::Named(name, "tr"))
    {
        ProcessTableRow(attributes, closing);
        return false;
    }
    if (D::Named(name, "td"))
    {
        ProcessTableCell(attributes, closing);
        return false;
    }
    if (D::Named(name, "li"))
    {
        ProcessBullet(attributes, closing);
        return false;
    }
    if (D::Named(name, "spacer"))
    {
        // Goes the way of ordinary text, so the blank takes the current style and is cut at the
        // start of a paragraph.
        ProcessText(MStringT<60>(" "));
        return false;
    }
    // These tags need a container to hold their item. Without one, an opening tag ends in the
    // branch below and is not looked up as a tag set.
    if (!closing && currentContainer != nullptr)
    {
        if (D::Named(name, "img"))
        {
            CreateParagraphWord();
            auto* const image = new MSTMLImage();
            MSTMLWord& word = *currentParagraph->words[currentParagraph->words.GetCount() - 1];
            word.object = image;
            // The blank makes the word count as filled. The next CreateParagraphWord then adds a
            // fresh word for the following text and does not reuse the one that holds the image.
            word.text = MStringT<60>(" ");
            CreateParagraphWord();
            image->ProcessAttributes(attributes);
            return false;
        }
        if (D::Named(name, "hline"))
        {
            auto line = std::make_unique<MSTMLLine>();
            MSTMLLine* const l = line.get();
            currentContainer->items.Add(l);
            line.release();
            l->ProcessAttributes(attributes);
            // Text after the line must start a new paragraph, or it would be appended to the one
            // above the line.
            currentParagraph = nullptr;
            return false;
        }
        if (D::Named(name, "rectangle") || D::Named(name, "indicator"))
        {
            std::unique_ptr<MSTMLObject> block;
            if (D::Named(name, "rectangle"))
                block = std::make_unique<MSTMLRectangle>();
            else
                block = std::make_unique<MSTMLIndicator>();
            MSTMLObject* const b = block.get();
            currentContainer->items.Add(b);
            block.release();
            b->ProcessAttributes(attributes);
            return false;
        }
    }
    else if (!closing && (D::Named(name, "img") || D::Named(name, "hline") || D::Named(name, "rectangle") ||
                          D::Named(name, "indicator")))
        return false;
    Replay(name, closing);
    return false;
}

// --- layout and painting ------------------------------------------------------------

MSTMLState MSTML::MakeState(MDrawer& drawer, MStdFont::Enum font, MColor color)
{
    // The state carries the document along so that images can be looked up in its table while
    // measuring and painting.
    return MSTMLState{*this, drawer, font == MStdFont::ControlFont ? MStdFont::Normal : font,
                      color.A != 0 ? color : drawer.GetColor(MStdColor::Text)};
}

void MSTML::Paint(MDrawer& drawer, MRectT<int> rect, char inverted, MStdFont::Enum font, MColor color)
{
    MSTMLState state = MakeState(drawer, font, color);
    // Stores the heights that PaintItems reads. Both corners of the rectangle are inclusive, hence
    // the added 1: x from 0 to 99 is a width of 100.
    MSTMLContainer::Prepare(state, MVector2DT<int>(rect.x2 - rect.x1 + 1, rect.y2 - rect.y1 + 1));
    char const flag = InvertRect(state, rect, inverted, 0, 255);
    PaintItems(state, rect.x1, rect.y1, rect.x2, flag);
}

// Searches by halving between the widest unbreakable content and the width used when nothing has
// to wrap. With lo 40 and hi 200 it tries 120; if the items fit the height there, hi becomes 120
// and 80 is tried next.
int MSTML::GetWidth(MDrawer& drawer, int height, MStdFont::Enum font)
{
    MSTMLState state = MakeState(drawer, font, MColor(0, 0, 0, 0));
    if (items.IsEmpty())
        return 0;
    int lo = 0, hi = 0;
    for (MSTMLItem* item : items)
    {
        lo = std::max(lo, item->ComputeTotallyMinimalWidth(state));
        int used = 0;
        item->ComputeMinimalHeight(state, INT_MAX, used);
        hi = std::max(hi, used);
    }
    // With fewer than two pixels between the bounds there is no width left to try. The difference
    // is taken in 64 bits, as are the midpoint and the total, since item sizes can come near the
    // limits of int.
    if (static_cast<long long>(hi) - lo < 2)
        return hi;
    while (static_cast<long long>(hi) - lo > 1)
    {
        int const mid = static_cast<int>((static_cast<long long>(lo) + hi) / 2);
        long long total = 0;
        for (MSTMLItem* item : items)
        {
            int used = 0;
            total += item->ComputeMinimalHeight(state, mid, used);
        }
        if (total <= height)
            hi = mid;
        else
            lo = mid;
    }
    // If no tried width fits, lo climbs and hi keeps its first value, so the result is the
    // unwrapped width.
    return hi;
}
