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
    // Reads the next line of the source into line from position 0 and counts
    // it; false when no line comes.
    bool ReadLine();

    Source* source = nullptr;
    unsigned char classes[256] = {};
    MStringT<60> line;
    int32_t position = 0;
    // The lines read so far: the number (from 1) of the line being read, so
    // that a reader can say where the input went wrong.
    int32_t lineNumber = 0;
    char endOfInput = 0;

private:
    // Makes sure a character is available at position, reading further lines
    // as needed; false (and the end-of-input flag set) when none comes.
    bool NeedCharacter();
    int ClassOf(char16_t u) const;
    MStringT<60> ReadCollapsed(MChar stop, bool throwAtEnd);
    [[noreturn]] void ThrowNoDelimiter();
};
