// Whole-subtree operations of MXmlItem: counting with a keyword filter,
// sorting children by an attribute, tree comparison and the random merge of
// the preset randomizer.

#include <chrono>

#include "text/MKeywordFilter.h"
#include "xml/MXmlItem.h"
#include "text/MStringAndHash.h"

namespace
{

bool SameChildName(const MStringT<60>& a, const MStringT<60>& b)
{
    return MStringCompare::CompareStrings(a, 0, b, 0, MStringCompare::MaximumCount) == 0;
}

unsigned int Draw()
{
    return MXmlItem::RandomDraw();
}

// The shared generator's step: seed = (seed * 0x5DEECE66D + 11) mod 2^48,
// yielding bits 16 to 47.
unsigned long long g_Seed = (unsigned long long)std::chrono::steady_clock::now().time_since_epoch().count();

unsigned int DefaultDraw()
{
    g_Seed = (g_Seed * 0x5DEECE66DULL + 11) & ((1ULL << 48) - 1);
    return (unsigned int)(g_Seed >> 16);
}

// The next element after item in a pre-order walk of the subtree of top,
// or null at the end.
template <class Item>
Item* NextInSubtree(Item* item, const MXmlItem* top)
{
    if (item->GetFirstSubItem())
        return item->GetFirstSubItem();
    while (item != top && !item->GetNext())
        item = item->GetParent();
    return item == top ? nullptr : item->GetNext();
}

} // namespace

unsigned int MXmlItem::RandomDraw()
{
    MXmlRandomSource* const source = MXmlRandomSource::Installed.Get();
    return source != nullptr ? source->Draw() : DefaultDraw();
}

int MXmlItem::GetSubItemCountRecursive(const MStringT<60>& theName) const
{
    int count = 0;
    for (const MXmlItem* item = children.GetFirst(); item; item = NextInSubtree(item, this))
        if (SameChildName(item->name, theName))
            ++count;
    return count;
}

int MXmlItem::GetSubItemCountRecursiveSearch(const MStringT<60>& theName, const MStringT<60>& attribute1,
                                             const MStringT<60>& attribute2, MKeywordFilter& filter) const
{
    const MStringAndHashT<24> key1(attribute1), key2(attribute2);
    int count = 0;
    for (const MXmlItem* item = children.GetFirst(); item; item = NextInSubtree(item, this))
        if (SameChildName(item->name, theName))
        {
            MStringT<60> text = item->GetAttribute(key1, MStringT<60>());
            text << " " << item->GetAttribute(key2, MStringT<60>());
            if (filter.Is(text))
                ++count;
        }
    return count;
}

// ---------------------------------------------------------------------------
// sorting

void MXmlItem::SortByAttribute(const MStringT<60>& attribute)
{
    if (children.GetCount() < 2)
        return;
    const MStringAndHashT<24> key(attribute);
    // Bidirectional exchange sort (a forward pass, then a backward pass,
    // until a pass exchanges nothing): only strictly greater pairs move, so
    // equal texts keep their order.
    struct ByAttribute
    {
        const MStringAndHashT<24>& key;
        int Compare(const MXmlItem& a, const MXmlItem& b) const
        {
            return MStringCompare::CompareStrings(a.GetAttribute(key, MStringT<60>()), 0,
                                                  b.GetAttribute(key, MStringT<60>()), 0, MStringCompare::MaximumCount);
        }
    };
    ForgetChildIndex(); // the order of equal names may change
    children.BubbleSort(ByAttribute{key});
}

// ---------------------------------------------------------------------------
// comparison

namespace
{

// The value of the attribute of other that pairs with one of a's, or null:
// the one of the same name, and where a name repeats the one in the same
// place among those of that name (the second "x" of a with the second "x"
// of other).
const MVariant* Counterpart(const MXmlItem& a, const MAttribute& attribute, const MXmlItem& other)
{
    const MStringAndHashT<24>& name = attribute.GetName();
    int earlier = 0;
    for (const MAttribute* x = a.GetAttributes().GetFirst(); x != &attribute; x = x->GetNext())
        if (x->Matches(name))
            ++earlier;
    if (earlier == 0)
        return other.HasAttribute(name) ? &other.GetAttribute() : nullptr;
    for (const MAttribute* y = other.GetAttributes().GetFirst(); y; y = y->GetNext())
        if (y->Matches(name) && earlier-- == 0)
            return &y->GetValue();
    return nullptr;
}

int CompareOne(const MXmlItem& a, const MXmlItem& b)
{
    if (a.GetAttributeCount() != b.GetAttributeCount())
        return 1;
    if (a.GetSubItemCount() != b.GetSubItemCount())
        return 1;
    if (int r = MStringCompare::CompareStrings(a.GetName(), 0, b.GetName(), 0, MStringCompare::MaximumCount))
        return r;
    if (int r = a.GetValue().Compare(b.GetValue()))
        return r;
    // Attributes pair by name; a name given twice pairs by its place among
    // the attributes of that name, so a tree equals itself and its saved and
    // loaded copy. While both elements name their attributes in the same
    // order (a copy, a reload) that pairing is the one by position, found
    // without a search.
    const MAttribute* attribute = a.GetAttributes().GetFirst();
    for (const MAttribute* same = b.GetAttributes().GetFirst(); attribute && same->Matches(attribute->GetName());
         attribute = attribute->GetNext(), same = same->GetNext())
        if (int r = attribute->GetValue().Compare(same->GetValue()))
            return r;
    for (; attribute; attribute = attribute->GetNext())
    {
        const MVariant* counterpart = Counterpart(a, *attribute, b);
        if (!counterpart)
            return 1;
        if (int r = attribute->GetValue().Compare(*counterpart))
            return r;
    }
    return 0;
}

} // namespace

int MXmlItem::CompareTheEntireXML(const MXmlItem& other) const
{
    // Both trees are walked in step; equal child counts at every element keep
    // the walks aligned.
    const MXmlItem* a = this;
    const MXmlItem* b = &other;
    while (a)
    {
        if (int r = CompareOne(*a, *b))
            return r;
        if (a->children.GetFirst())
        {
            a = a->children.GetFirst();
            b = b->children.GetFirst();
            continue;
        }
        while (a != this && !a->GetNext())
        {
            a = a->parent;
            b = b->parent;
        }
        if (a == this)
            break;
        a = a->GetNext();
        b = b->GetNext();
    }
    return 0;
}

// ---------------------------------------------------------------------------
// random merge

void MXmlItem::RandomMerge(MXmlItem& other, char recurse)
{
    if (Draw() & 1)
        value = other.value;

    MXmlItem* x = children.GetFirst();
    while (x)
    {
        MXmlItem* y = other.GetExistingSubItem(x->name);
        if (!y)
        {
            x = x->GetNext();
            continue;
        }
        MXmlItem* theNext = nullptr;
        bool removed = false;
        const unsigned int k = Draw() & 7;
        if (k == 0)
        {
        }
        else if (k == 1)
        {
            x->DeleteAllSubItems();
            x->Clear();
            x->CopyContent(*y);
            x->DuplicateHierarchy(*y, x->parent);
        }
        else if (k == 2 && x->GetNext() && SameChildName(x->GetNext()->name, x->name))
        {
            if (Draw() & 1)
            {
                theNext = x->GetNext();
                DeleteSubItem(*x, 0);
                removed = true;
            }
            else
                AppendSubItem(new MXmlItem(*y));
        }
        else if (recurse)
            x->RandomMerge(*y, 1);
        other.DeleteSubItem(*y, 0);
        x = removed ? theNext : x->GetNext();
    }

    for (MXmlItem* z = other.children.GetFirst(); z; z = z->GetNext())
        if (Draw() & 1)
        {
            MXmlItem* copy = new MXmlItem();
            copy->CopyContent(*z);
            AppendSubItem(copy);
        }

    for (const MAttribute* a = other.attributes.GetFirst(); a; a = a->GetNext())
        if (Draw() % 3 == 0)
            SetAttribute(a->GetName(), a->GetValue());
}
