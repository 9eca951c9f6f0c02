#pragma once

// Hand-written documents for the equalizer's stored forms: parse a text
// fixture, save an object into a fresh element, and read back what an
// element holds (attribute names in order, their kinds and values).

#include <memory>
#include <string>
#include <vector>

#include "data/MVariant.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace EqualizerXml
{

inline std::string Std(const MStringT<60>& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += static_cast<char>(s[i]);
    return out;
}

// The top element of a text document.
inline std::unique_ptr<MXmlItem> Parse(const std::string& text)
{
    MMemoryStream stream;
    stream.Write(text.data(), static_cast<long long>(text.size()));
    stream.Seek(0, MStream::FromStart);
    auto root = std::make_unique<MXmlItem>();
    root->Load(stream);
    return root;
}

// Object.Store into a new element of that name.
template <class T>
std::unique_ptr<MXmlItem> Save(T& object, const char* name = "point")
{
    auto root = std::make_unique<MXmlItem>(MStringT<60>(name));
    MXmlStore store(*root, true);
    object.Store(store);
    return root;
}

template <class T>
void Load(T& object, MXmlItem& element)
{
    MXmlStore store(element, false);
    object.Store(store);
}

template <class T>
void Load(T& object, const std::string& text)
{
    auto root = Parse(text);
    Load(object, *root);
}

inline std::vector<std::string> AttributeNames(const MXmlItem& item)
{
    std::vector<std::string> names;
    for (const MAttribute* a = item.GetAttributes().GetFirst(); a; a = a->GetNext())
        names.push_back(Std(a->GetName().GetString()));
    return names;
}

inline std::vector<std::string> ChildNames(const MXmlItem& item)
{
    std::vector<std::string> names;
    for (const MXmlItem* c = item.GetFirstSubItem(); c; c = c->GetNext())
        names.push_back(Std(c->GetName()));
    return names;
}

// The attribute of that name (which must exist).
inline const MVariant& Attribute(const MXmlItem& item, const char* name)
{
    return item.GetExistingAttribute(MStringAndHashT<24>(MStringT<60>(name)));
}

inline bool Has(const MXmlItem& item, const char* name)
{
    return item.HasAttribute(MStringAndHashT<24>(MStringT<60>(name)));
}

inline MXmlItem* Child(const MXmlItem& item, const char* name)
{
    return item.GetExistingSubItem(MStringT<60>(name));
}

} // namespace EqualizerXml
