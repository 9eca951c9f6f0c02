/*
 * Appends attributes to an element's list and merges repeated names. Short lists are searched
 * directly. From IndexFrom entries on, Add looks names up in one hash index that serves several
 * owners and holds plain pointers to the listed attributes.
 */
#include "xml/MAttributeCollector.h"

namespace MLibraryInternals
{

std::uint64_t MAttributeCollector::Key(const void* owner, std::uint32_t hash)
{
    // The multiplier is odd, so distinct owners give distinct products and equal name hashes under
    // two owners never share a key.
    return (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(owner)) * 0x9E3779B97F4A7C15ull) ^ hash;
}

void MAttributeCollector::Insert(const void* owner, MAttribute* attribute)
{
    index.emplace(Key(owner, attribute->GetName().GetHash()), attribute);
}

void MAttributeCollector::Add(const void* owner, MAttributeList& list, MAttribute* attribute)
{
    MAttribute* earlier = nullptr;
    if (list.GetCount() < IndexFrom)
        earlier = list.Find(attribute->GetName());
    else
    {
        auto range = index.equal_range(Key(owner, attribute->GetName().GetHash()));
        // Different hashes may still meet in one key, so the name decides.
        for (auto it = range.first; it != range.second && !earlier; ++it)
            if (it->second->Matches(attribute->GetName()))
                earlier = it->second;
    }
    if (earlier)
    {
        earlier->GetValue() = attribute->GetValue();
        delete attribute;
        return;
    }
    list.Append(attribute);
    // The eighth append indexes all eight attributes; the ninth adds just itself, so lookups
    // always see the whole list.
    if (list.GetCount() == IndexFrom)
    {
        for (MAttribute* a = list.GetFirst(); a; a = a->GetNext())
            Insert(owner, a);
    }
    else if (list.GetCount() > IndexFrom)
        Insert(owner, attribute);
}

} // namespace MLibraryInternals
