#pragma once

#include <cstdint>
#include <unordered_map>

#include "xml/MXmlItem.h"

namespace MLibraryInternals
{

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
    void Reset() { index.clear(); }

private:
    static constexpr int IndexFrom = 8;
    static std::uint64_t Key(const void* owner, std::uint32_t hash);
    void Insert(const void* owner, MAttribute* attribute);

    std::unordered_multimap<std::uint64_t, MAttribute*> index;
};

} // namespace MLibraryInternals
