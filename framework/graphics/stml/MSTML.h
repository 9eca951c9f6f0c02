#pragma once

#include "containers/MHashSet.h"
#include "stml/MSTMLItem.h"
#include "stml/MSTMLTable.h"
#include "xml/MMLParser.h"
#include "xml/MXmlItem.h"

#include <memory>

class MAlphaMask;
class MBitmap;

// One STML rich-text document: the item tree that Load builds from the
// mark-up through the framework's mark-up parser (its ProcessTag and
// ProcessText callbacks), laid out and painted through an MDrawer whose
// style answers fonts, colours, icons and metrics. Tags and attributes are
// matched without regard to case; unknown ones are ignored; tag sets
// ("tagset") record tags under a name and replay them. The parse state
// stays after Load until the next InitializeState. Owned by its creator
// (control content holds the documents of controls); built, measured and
// painted on the GUI thread.
class MSTML : public MSTMLContainer, public MMLParser<MAttribute, MAttributeList>
{
public:
    // An entry of the document's image table (borrowed images; id -1 is a
    // free entry).
    struct Image
    {
        std::int32_t id = -1;
        MBitmap* bitmap = nullptr;
        MAlphaMask* mask = nullptr;
    };

    // A named macro of recorded tags.
    struct TagSet
    {
        struct Tag
        {
            MStringT<60> name;
            MAttributeList attributes;
            char closing = 0;
        };
        MStringT<60> name;
        MList<Tag, 0> tags;
    };

    MSTML();
    // A deep copy of the item tree, the image table and singleLineDefault;
    // the copy's parse state is empty.
    MSTML(MSTML const& other);
    MSTML& operator=(MSTML const&) = delete;
    ~MSTML() override;

    // Parses text and appends its items to the document. Throws the
    // parser's MException on malformed mark-up; what was built stays.
    void Load(MStringT<60> const& text);
    // The style stacks at their base entries, no open containers but the
    // document, left alignment, no tag sets.
    void InitializeState();

    bool ProcessTag(MStringT<60> name, MAttributeList& attributes, char closing) override;
    bool ProcessText(MStringT<60> text) override;

    MSTMLItem* Duplicate() const override;

    // The item-level paint of the tree stays beside the document's own.
    using MSTMLContainer::Paint;
    // Prepares the document for rect's size and paints it; font -1 is the
    // normal font, a colour of alpha 0 the drawer's text colour.
    void Paint(MDrawer& drawer, MRectT<int> rect, char inverted, MStdFont::Enum font, MColor color);
    // The narrowest width at which the document fits height (0 when empty).
    int GetWidth(MDrawer& drawer, int height, MStdFont::Enum font);

    // Outside text (a file or preset name, a message argument) made safe
    // to place into mark-up: "&", "<" and ">" become the entities the
    // parser decodes back, so the text shows as it is.
    static MStringT<60> Escape(MStringT<60> const& text);

    // The mark-up of one menu entry: a row with the standard icon in a cell
    // as wide as the style's widest icon (empty for -1), then the title in
    // bold (twice with extraBold) above the description at half opacity.
    // The title is outside text and is escaped; the description is mark-up
    // and goes in unchanged. An icon number outside the style's table
    // leaves the icon cell empty.
    static MStringT<60> GetMenuSTML(MStringT<60> title, MStringT<60> const& description, MStdIcon::Enum icon,
                                    char extraBold);
    // The mark-up of a one-line menu entry: the same icon cell, then the
    // text escaped for XML (less-than, ampersand, both quotes and line
    // feeds as entities), after "<b>" with bold. The bold tag is left open:
    // the parser ends it with the row.
    static MStringT<60> GetMenuSTML(MStringT<60> text, MStdIcon::Enum icon, bool bold);

    // Tag sets replay at most this deep; deeper replays are ignored, so a
    // set that names itself (or sets naming each other) ends.
    static constexpr int MaximumReplayDepth = 16;
    // At most this many recorded tags are replayed per Load, so that sets
    // naming themselves many times cannot multiply without end.
    static constexpr long long MaximumReplayedTags = 1 << 16;
    // Rows open inside each other at most this deep (deeper "tr" and "li"
    // are ignored with their cells and closings): every row measures an
    // autosized cell once to fix its width and again to lay it out, so the
    // cost of a measure doubles with each level of nesting.
    static constexpr int MaximumRowDepth = 8;

    MHashSet<Image, 64> images;
    MStaticList<std::int32_t, 8> fontStack;
    MStaticList<std::int32_t, 8> stdColorStack;
    MStaticList<MColor, 8> colorStack;
    MStaticList<std::uint8_t, 8> alphaStack;
    std::int32_t invertDepth = 0;
    MSTMLContainer* currentContainer = nullptr;
    MSTMLParagraph* currentParagraph = nullptr;
    MPointerList<MSTMLTableRow, 4> rowStack;
    std::uint8_t alignment = 0;
    char singleLineDefault = 0;
    MList<TagSet, 0> tagSets;
    TagSet* definedTagSet = nullptr;

private:
    MSTMLState MakeState(MDrawer& drawer, MStdFont::Enum font, MColor color);
    void CreateParagraph();
    void CreateParagraphWord();
    void StyleChanged();
    void ProcessTextStyle(int font, char closing);
    void ProcessTextColor(int stdColor, char closing, MColor color);
    void ProcessTextAlpha(MAttributeList& attributes, char closing);
    // "p" and the alignment tags: a new paragraph in the current container
    // (none without one), or the closing tag ends the paragraph.
    void ProcessParagraph(MAttributeList& attributes, char closing);
    void ProcessTableRow(MAttributeList& attributes, char closing);
    void ProcessTableCell(MAttributeList& attributes, char closing);
    void ProcessBullet(MAttributeList& attributes, char closing);
    void CloseRow();
    // The start of a row tag: a closing one closes the row; false, and
    // nothing opened, when there is no container or the rows are nested
    // too deep (the row is then counted as ignored).
    bool OpensRow(char closing);
    // Hands the new row to the current container and puts it on the row
    // stack; returns it.
    MSTMLTableRow* PushRow(std::unique_ptr<MSTMLTableRow> row);
    void Replay(MStringT<60> const& name, char closing);

    int replayDepth = 0;
    long long replayedTags = 0;
    int ignoredRows = 0;
};
