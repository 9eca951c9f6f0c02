#pragma once

#include "text/MEncoding.h"
#include "text/MString.h"

#include <cstdint>

class MStreamReader;

// A tokeniser over a text source read line by line: it hands out words,
// special characters, and runs of text up to a stop character or a stop
// sequence. What is a word character, a separator or a special character is
// the user's table of 256 classes (characters above 255 are word
// characters). All fields are the user's to set up; a parser is used by one
// thread at a time.
class MWordParser
{
public:
    // Where further lines come from: a buffered reader over the input and
    // the codec of its encoding.
    struct Source
    {
        MStreamReader* reader = nullptr;
        MEncoding::Codec const* codec = nullptr;
    };

    enum CharacterClass : unsigned char
    {
        WordCharacter = 0,
        Separator = 1,
        SpecialCharacter = 2
    };

    // The next word, or the next special character as a one-character text
    // that stays unread; empty at the end of the input.
    MStringT<60> Read();
    // The next special character, consumed; 0 when the next character that
    // is no separator is a word character (it stays unread) or the input
    // ends.
    MChar ReadSpecChar();
    // The text up to stop (consumed), every run of blanks and line breaks
    // collapsed to one space. Never throws: at the end of the input it
    // returns what it has.
    MStringT<60> ReadToCharacterNoException(MChar stop);
    // The same with collapse nonzero; with collapse 0 the text is taken as
    // it is, lines joined without anything between them. Throws "Invalid
    // file contents. No ending delimiter found." (code 256) when the input
    // ends before stop.
    MStringT<60> ReadToCharacter(MChar stop, char collapse);
    // The words before the first occurrence of sequence (found ignoring
    // case), joined by single spaces; what follows the sequence in its word
    // stays unread. Throws as ReadToCharacter when the input ends first.
    MStringT<60> ReadToSequence(MStringT<60> const& sequence);

    Source* source = nullptr;
    unsigned char classes[256] = {};
    MStringT<60> line;
    int32_t position = 0;
    char endOfInput = 0;

private:
    // Makes sure a character is available at position, reading further lines
    // as needed; false (and the end-of-input flag set) when none comes.
    bool NeedCharacter();
    int ClassOf(char16_t u) const;
    MStringT<60> ReadCollapsed(MChar stop, bool throwAtEnd);
    [[noreturn]] void ThrowNoDelimiter();
};

// Replaces single characters by texts through a table of 256 entries: the
// fast path of escaping. One thread at a time.
class MCharReplacer
{
public:
    MStringT<60> Replace(MStringT<60> const& text) const;

    unsigned char replace[256] = {};
    MStringT<60> replacements[256];
};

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
