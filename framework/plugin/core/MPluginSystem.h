#pragma once

#include "containers/MHashMap.h"
#include "text/MString.h"
#include "text/MStringList.h"

// A registry of plug-in entries by name (ASCII letter case ignored): each
// entry owns two texts (what its users record about the plug-in), and the
// registry keeps the names in registration order and a further list of
// texts for its users. P is the plug-in class, F the factory type the users
// pair with it. Owns its entries; filled at start-up on the main thread and
// read afterwards.
template <class P, class F>
class MPluginSystemT
{
public:
    struct Entry
    {
        MStringT<60> first;
        MStringT<60> second;
    };

    MPluginSystemT() = default;
    MPluginSystemT(MPluginSystemT const&) = delete;
    MPluginSystemT& operator=(MPluginSystemT const&) = delete;

    // Adds an entry unless the name is registered; returns the entry.
    Entry& Register(MStringT<60> const& name, MStringT<60> const& first, MStringT<60> const& second)
    {
        if (Entry* found = entries.Get(name))
            return *found;
        Entry* made = new Entry{first, second};
        entries.Add(name, made);
        names.Add(name);
        return *made;
    }
    Entry* Find(MStringT<60> const& name) { return entries.Get(name); }
    MStringList const& GetNames() const { return names; }

    MStringList further;

private:
    MHashMapStringT<Entry, MItemType::Owned> entries;
    MStringList names;
};
