#pragma once

#include <cstddef>

class MXmlItem;

namespace MLibraryInternals
{

// The direct way of the text XML reader for a document held in memory: the
// bytes are read in one pass straight into the tree, without lines, words
// or intermediate texts. It takes the documents this system writes and
// other plain UTF-8 mark-up (elements, double-quoted attributes, text with
// the predefined references, comments, an XML declaration naming UTF-8);
// for them the tree is exactly the one the general scanner builds.
//
// Anything else (another encoding, invalid or unusual UTF-8, a lone
// carriage return, a zero byte, CDATA or declarations, unquoted values,
// unknown references, mark-up the scanner reads in its lenient way, a
// document that is damaged, too deep or over the tree bound) makes it
// return false with root cleared again and its name untouched, and the
// caller reads the document the general way from the start, which gives
// its results and its error texts.
//
// root must be cleared. On success, consumed is the number of bytes up to
// and with the root's end tag.
bool ReadXmlInMemory(MXmlItem& root, const unsigned char* data, std::size_t size, std::size_t& consumed);

} // namespace MLibraryInternals
