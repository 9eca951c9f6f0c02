#pragma once

#include "text/MString.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlLoadBudget.h"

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

// Builds an element tree from the scanner's callbacks: start tags open
// elements below the current one, end tags close them, text is appended to
// the current element's value; the scan stops after the root's end tag.
class MXMLParser : public MMLParser<MAttribute, MAttributeList>
{
public:
    explicit MXMLParser(MXmlItem& theRoot) : root(&theRoot) {}

    bool ProcessTag(MStringT<60> name, MAttributeList& attributes, char closing) override;
    bool ProcessText(MStringT<60> text) override;
    void ChargeAttribute(long long bytes) override { budget.Charge(bytes); }

    // The element whose content is being read; null before the root and after
    // its end tag.
    MXmlItem* GetCurrent() const { return current; }
    // Whether a start tag of the root has been read.
    bool HasRoot() const { return hasRoot; }

private:
    MXmlItem* root;
    MXmlItem* current = nullptr;
    int depth = 0;
    bool hasRoot = false;
    MXmlLoadBudget budget;
};

} // namespace MLibraryInternals
