#pragma once

#include "text/MString.h"

#include <cstdint>

class MCharReplacer;

// Converts between plain text and the text of XML documents with a fixed
// table of six references (&amp; &lt; &gt; &apos; &quot; &#10;), both ways.
// The conversions only read the convertor; a convertor is built by one
// thread and may then be read by any.
class MEscapeConvertor
{
public:
    struct Item
    {
        char16_t character;
        const char* name;
    };

    MEscapeConvertor();
    ~MEscapeConvertor();
    MEscapeConvertor(MEscapeConvertor const&) = delete;
    MEscapeConvertor& operator=(MEscapeConvertor const&) = delete;

    // Builds the one-pass replacer that ConvertSpecialChars then uses.
    void InitializeEncoder();
    // Every table character replaced by its reference.
    MStringT<60> ConvertSpecialChars(MStringT<60> text) const;
    // The table's references replaced by their characters (names compared
    // ignoring case); unknown references stay.
    MStringT<60> ConvertEscapeSequencies(MStringT<60> text) const;
    // ConvertSpecialChars through one shared convertor; any thread.
    static MStringT<60> ConvertToXML(MStringT<60> text);

private:
    int32_t count;
    Item const* items;
    MCharReplacer* encoder = nullptr;
};
