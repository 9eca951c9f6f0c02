#pragma once

#include "text/MString.h"

class MStringList;

// Cuts a text of length characters (not terminated) into words of ASCII
// letters and digits and appends them to words (the list is not cleared).
// Every other character separates words; an 8-bit character above 127 is
// never a letter. With joinNumbers set, a run of digits that follows a word
// after separators and ends at a separator or at the end of the text joins
// that word after one space: "Band 1 - Gain" gives "Band 1" and "Gain",
// "EQ 2a" gives "EQ" and "2a". An empty text gives no word; a text of
// separators only gives one empty word. Any thread; allocates the words.
void MExtractWords_(MStringList& words, char const* text, int length, char joinNumbers);
void MExtractWords_(MStringList& words, MChar* text, int length, char joinNumbers);
