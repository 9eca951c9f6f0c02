#pragma once

#include <atomic>
#include <cstdint>
#include <unordered_map>

#include "runtime/MException.h"
#include "streams/MBoundedReadStream.h"
#include "streams/MStream.h"
#include "text/MString.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlLoadBounds.h"

class MWordParser;

// The lenient mark-up scanner shared by the XML reader and the rich-text
// mark-up: it reads tags, attributes, text, comments and CDATA sections
// through a word parser and reports them to the two callbacks. Returning
// true from a callback stops the scan. Failures are MException texts that
// begin with "Invalid file contents. ". One thread at a time.
template <class Attribute, class AttributeList>
class MMLParser
{
public:
    virtual ~MMLParser() = default;

    // One start tag (closing 0, with its attributes, which the callback may
    // take) or end tag (closing 1).
    virtual bool ProcessTag(MStringT<60> name, AttributeList& attributes, char closing) = 0;
    // One piece of character data, whitespace folded and entities decoded.
    virtual bool ProcessText(MStringT<60> text) = 0;
    // Told the memory that each attribute takes as the scan builds it, before
    // its tag is reported; may throw to stop a document that grows too large.
    virtual void ChargeAttribute(long long /*bytes*/) {}

    // Scans until the data ends or a tag callback stops it. True when a tag
    // callback stopped it, or when the data ended after some mark-up.
    bool Process(MWordParser& parser);
};

extern template class MMLParser<MAttribute, MAttributeList>;

namespace MLibraryInternals
{

// The memory bound of one load of a document of outside origin: every
// element, attribute, name and value the reader builds is charged, and the
// load fails with "The document is too large to load." once the tree would
// pass the tree bound.
class MXmlLoadBudget
{
public:
    void Charge(long long bytes);
    // What an element or attribute costs beyond its texts.
    static long long ElementCost(const MStringT<60>& name);
    static long long AttributeCost(const MStringT<60>& name, const MVariant& value);
    static long long ValueCost(const MVariant& value);

private:
    long long m_Used = 0;
};

// Raises the loader's failure of a document over the bounds: an
// MStreamLimitExceeded, after which the loader tries no other form.
[[noreturn]] void ThrowDocumentTooLarge();

// Refuses to save an element whose name or an attribute name holds the unit
// U+0000: both stored forms end names at a zero, so such a document would
// save without complaint and then fail to load.
void CheckNamesHoldNoZero(const MXmlItem& item);

// The rest of a stream in memory, at most limit bytes: more fails with
// "The document is too large to load." before the memory is taken.
MBuffer ReadAllBounded(MStream& stream, long long limit);

// The one rule of both readers for an element that names an attribute
// twice (text `<a x="1" x="2"/>`, or two MBX attribute commands for "x"):
// the later value replaces the earlier one, in the earlier one's place, so
// the element holds each name once and its tree equals itself, whichever
// form it came from. Names match as MAttribute::Matches does. Past a few
// attributes per element the names are indexed by hash, so an element of
// many attributes still reads in linear time.
class MAttributeCollector
{
public:
    // Adds attribute (made with new) to the list of owner, or gives its value
    // to the attribute of that name already there and destroys it. The list
    // must change only through Add while the collector knows it.
    void Add(const void* owner, MAttributeList& list, MAttribute* attribute);
    // Forgets every list (call when a list is emptied or handed on).
    void Reset() { m_Index.clear(); }

private:
    static constexpr int IndexFrom = 8;
    static std::uint64_t Key(const void* owner, std::uint32_t hash);
    void Insert(const void* owner, MAttribute* attribute);

    std::unordered_multimap<std::uint64_t, MAttribute*> m_Index;
};

// Builds an element tree from the scanner's callbacks: start tags open
// elements below the current one, end tags close them, text is appended to
// the current element's value; the scan stops after the root's end tag.
class MXMLParser : public MMLParser<MAttribute, MAttributeList>
{
public:
    explicit MXMLParser(MXmlItem& root) : m_Root(&root) {}

    bool ProcessTag(MStringT<60> name, MAttributeList& attributes, char closing) override;
    bool ProcessText(MStringT<60> text) override;
    void ChargeAttribute(long long bytes) override { m_Budget.Charge(bytes); }

    // The element whose content is being read; null before the root and after
    // its end tag.
    MXmlItem* GetCurrent() const { return m_Current; }
    // Whether a start tag of the root has been read.
    bool HasRoot() const { return m_HasRoot; }

private:
    MXmlItem* m_Root;
    MXmlItem* m_Current = nullptr;
    int m_Depth = 0;
    bool m_HasRoot = false;
    MXmlLoadBudget m_Budget;
};

} // namespace MLibraryInternals
