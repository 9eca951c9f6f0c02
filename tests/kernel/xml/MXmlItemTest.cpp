/*
 * Exercises the XML element tree through its public calls: lookups, attributes, binary values,
 * iterators, copies, marks and the pools that elements and attributes come from. Small trees are
 * built by hand and checked by their text dump, by element addresses or by the message of a raised
 * error. The drop tests build large trees from a table of shapes, note each address before the
 * drop and then draw from the pools to see the same addresses come back. The last two tests repeat
 * a slow walk beside each named lookup and expect both to agree after every kind of change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "xml/MXmlItem.h"
#include "xml/XmlTestSupport.h"
#include "text/MStringAndHash.h"
#include "streams/MMemoryStream.h"

using namespace XmlTest;

TEST(XmlItem, GetSubItemCreatesOnceAndExistingLookupCreatesNothing)
{
    MXmlItem root("root");
    EXPECT_EQ(root.GetExistingSubItem("Band"), nullptr);
    MXmlItem* band = root.GetSubItem("Band");
    // The other spelling has to find the element made above, so the count stays at one and the
    // name keeps the spelling it was created with.
    EXPECT_EQ(root.GetSubItem("band"), band);
    EXPECT_EQ(root.GetSubItemCount(), 1);
    EXPECT_EQ(band->GetParent(), &root);
    EXPECT_EQ(Text(root.GetExistingSubItemOrException("BAND")->GetName()), "Band");
    EXPECT_EQ(ErrorOf([&] { root.GetExistingSubItemOrException("Other"); }),
              "Could not find required subitem (Other).");
}

TEST(XmlItem, SubItemWithAttributeValueSkipsOtherValuesAndCreatesWhenMissing)
{
    MXmlItem root("root");
    // The three P elements differ in what the search has to skip: one has no id at all, one has
    // the text 2 and one has the number 3.
    root.AddSubItem("P");
    root.AddSubItem("P")->SetAttribute(Key("id"), MVariant(MStringT<60>("2")));
    MXmlItem* three = root.AddSubItem("P");
    three->SetAttribute(Key("id"), MVariant(3));

    EXPECT_EQ(root.GetExistingSubItem("p", "ID", MVariant(3)), three);
    EXPECT_EQ(root.GetExistingSubItem("p", "id", MVariant(4)), nullptr);
    // No P has the id 4, so this call appends a fourth one that already carries the attribute,
    // where the existing-only lookup above returned null.
    MXmlItem* four = root.GetSubItem("P", "id", MVariant(4));
    EXPECT_EQ(root.GetSubItemCount(), 4);
    EXPECT_EQ(Dump(*four), "P[id=4]");
    EXPECT_EQ(root.GetExistingSubItemWithValue("P", ""), root.GetFirstSubItem());
}

TEST(XmlItem, AttributesMatchWithoutCaseAndActOnTheFirstOfDuplicates)
{
    MXmlItem item("e");
    item.SetAttribute(Key("Gain"), MVariant(1));
    item.SetAttribute(Key("Other"), MVariant(2));
    item.SetAttribute(Key("gain"), MVariant(5)); // replaces, keeps the first spelling
    EXPECT_EQ(Dump(item), "e[Gain=5,Other=2]");
    ASSERT_TRUE(item.HasAttribute(Key("GAIN")));
    // The call without a key returns what the HasAttribute before it found, so the two belong
    // together and in this order.
    EXPECT_EQ(item.GetAttribute().GetInt32(), 5);
    EXPECT_EQ(Text(item.GetAttribute(Key("missing"), "dflt")), "dflt");
    EXPECT_EQ(ErrorOf([&] { item.GetExistingAttribute(Key("missing")); }),
              "Could not find required attribute (missing).");

    // Duplicates come from text XML; lookups see the first.
    MAttributeList list;
    // SetAttribute would replace the value of x instead of adding X, so the pair is put together
    // in a list and handed over whole. The list is empty afterwards: the attributes now belong to
    // the item.
    list.Append(new MAttribute(Key("x"), MVariant(1)));
    list.Append(new MAttribute(Key("X"), MVariant(2)));
    item.TakeAttributes(list);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(item.GetExistingAttribute(Key("x")).GetInt32(), 1);
    item.DeleteAttribute(Key("x"));
    EXPECT_EQ(item.GetExistingAttribute(Key("x")).GetInt32(), 2);
    item.DeleteAttribute(Key("nothing"));
    // Gain, Other, x and X made four; deleting x took the first of the pair, and deleting a name
    // that is not there changed nothing, which leaves three.
    EXPECT_EQ(item.GetAttributeCount(), 3);
}

// HasSubItem and HasAttribute remember what they found for the later call without a name. Each
// step here fills that memory, removes the remembered object by another route and expects an error
// rather than a pointer to something freed.
TEST(XmlItem, CachesNeverHandOutRemovedElementsOrAttributes)
{
    MXmlItem root("root");
    MXmlItem* a = root.AddSubItem("a");
    a->AddSubItem("deep");
    root.AddSubItem("b");

    ASSERT_TRUE(root.HasSubItem("b"));
    root.DeleteSubItems("b");
    EXPECT_NE(ErrorOf([&] { root.GetSubItem(); }), "<no exception>");

    // The remembered element is a grandchild and is removed through its parent, so the root's
    // memory has to notice a change that was not made on the root itself.
    ASSERT_TRUE(root.HasSubItemRecursive("deep"));
    a->DeleteAllSubItems();
    EXPECT_NE(ErrorOf([&] { root.GetSubItem(); }), "<no exception>");

    a->AddSubItem("deep");
    ASSERT_TRUE(root.HasSubItemRecursive("deep"));
    // Here the remembered element is not the one named in the deletion: it goes along with the
    // subtree of its parent.
    root.DeleteSubItem(*a);
    EXPECT_NE(ErrorOf([&] { root.GetSubItem(); }), "<no exception>");

    root.SetAttribute(Key("k"), MVariant(1));
    ASSERT_TRUE(root.HasAttribute(Key("k")));
    root.DeleteAttribute(Key("k"));
    EXPECT_EQ(ErrorOf([&] { root.GetAttribute(); }),
              "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.");

    // A failed search empties the cache, too.
    root.AddSubItem("c");
    ASSERT_TRUE(root.HasSubItem("c"));
    EXPECT_FALSE(root.HasSubItem("zzz"));
    EXPECT_EQ(ErrorOf([&] { root.GetSubItem(); }),
              "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.");
}

TEST(XmlItem, RecursiveSearchFindsTheFirstInDocumentOrder)
{
    MXmlItem root("root");
    MXmlItem* first = root.AddSubItem("first");
    // The walk goes down before it goes sideways, so this deeper element comes ahead of the root's
    // own child of the same name, which is added later.
    MXmlItem* grandchild = first->AddSubItem("target");
    root.AddSubItem("target");
    ASSERT_TRUE(root.HasSubItemRecursive("TARGET"));
    EXPECT_EQ(root.GetSubItem(), grandchild);
    EXPECT_FALSE(root.HasSubItemRecursive("none"));
}

// The last argument of GetValue chooses what happens when the stored value is shorter than the
// room asked for: 0 demands the exact length, 1 accepts less and leaves the rest alone, 2 accepts
// less and fills the rest with zeros. An empty value is no error even in mode 0.
TEST(XmlItem, BinaryValueModesForShortAndEmptyValues)
{
    MXmlItem item("v");
    item.SetValue("abcd", 0, 0);
    unsigned char out[8];
    // The pattern 0x55 marks bytes that were not written, so an untouched byte can be told from
    // one set to zero.
    std::memset(out, 0x55, sizeof(out));
    EXPECT_EQ(item.GetValue(out, 8, 0, 0), 0);
    EXPECT_EQ(out[0], 0x55);
    EXPECT_EQ(item.GetValue(out, 8, 0, 2), 0);
    EXPECT_EQ(out[7], 0);

    for (char compress : {0, 1})
    {
        item.SetValue("abcd", 4, compress);
        std::memset(out, 0x55, sizeof(out));
        EXPECT_EQ(ErrorOf([&] { item.GetValue(out, 8, compress, 0); }), "Value doesn't have correct format.");
        std::memset(out, 0x55, sizeof(out));
        EXPECT_EQ(item.GetValue(out, 8, compress, 1), 4);
        EXPECT_EQ(std::string((char*)out, 4), "abcd");
        EXPECT_EQ(out[4], 0x55);
        // The buffer is not refilled before this call: byte 4 still holds 0x55 from the check
        // above, so finding zero there proves that mode 2 wrote it.
        EXPECT_EQ(item.GetValue(out, 8, compress, 2), 4);
        EXPECT_EQ(out[4], 0);
        MMemoryStream stream;
        item.GetValue(stream, compress);
        EXPECT_EQ(ContentsText(stream), "abcd");
        EXPECT_EQ(stream.GetPosition(), 0);
    }
}

TEST(XmlItem, IteratorsWalkByNameAndInDocumentOrder)
{
    MXmlItem a("A");
    MXmlItem* b = a.AddSubItem("B");
    b->AddSubItem("C");
    a.AddSubItem("D");
    std::string order;
    MXmlItem::IteratorRecursive all;
    all.Reset(a);
    // Reset stops before the first element, and the increment both steps and tells whether there
    // is an element to read. The starting element itself is part of the walk, hence the A.
    while (++all)
        order += Text(all->GetName());
    EXPECT_EQ(order, "ABCD");

    MXmlItem lone("L");
    // The iterator has run to its end by now; Reset has to make it usable again for another tree.
    all.Reset(lone);
    EXPECT_TRUE(++all);
    EXPECT_FALSE(++all);

    MXmlItem parent("p");
    parent.AddSubItem("P");
    parent.AddSubItem("Q");
    parent.AddSubItem("p")->SetAttribute(Key("n"), MVariant(3));
    MXmlItem::IteratorName named;
    // This iterator gives the children only: the parent is itself named p and must not turn up in
    // the result. Names match without case, so P and p are both seen and Q is skipped.
    named.Reset(parent, "P");
    std::string seen;
    while (++named)
        seen += Dump(*named) + ";";
    EXPECT_EQ(seen, "P;p[n=3];");
}

TEST(XmlItem, CopyAssignAndAppendKeepPlacesAndDeepCopy)
{
    MXmlItem source("src");
    source.SetAttribute(Key("a"), MVariant(1));
    source.SetValue(MVariant(MStringT<60>("text")));
    source.AddSubItem("x")->AddSubItem("y");
    source.AddSubItem("z");

    MXmlItem root("root");
    MXmlItem* first = root.AddSubItem("first");
    MXmlItem* target = root.AddSubItem("target");
    MXmlItem* last = root.AddSubItem("last");
    // This child has to vanish, since assignment replaces the content of the target while its
    // parent and its neighbours stay as they are.
    target->AddSubItem("old");
    *target = source;
    EXPECT_EQ(Dump(*target), "src[a=1](text){x{y} z}");
    EXPECT_EQ(target->GetParent(), &root);
    EXPECT_EQ(target->GetPrevious(), first);
    EXPECT_EQ(target->GetNext(), last);
    EXPECT_EQ(target->GetFirstSubItem()->GetFirstSubItem()->GetParent(), target->GetFirstSubItem());

    MXmlItem more("m");
    // A matches the existing a, so the append changes its value to 7 and keeps the old spelling.
    // Children are not matched that way: the x below is added beside the x already there.
    more.SetAttribute(Key("A"), MVariant(7));
    more.SetAttribute(Key("b"), MVariant(8));
    more.AddSubItem("x");
    *target += more;
    EXPECT_EQ(Dump(*target), "src[a=7,b=8](text){x{y} z x}");

    // Copying an element into itself or into its own descendant is safe.
    *target += *target;
    // The three children x, z and x are doubled to six. The append has to stop at the children
    // that were there when it began, or it would go on copying its own copies.
    EXPECT_EQ(target->GetSubItemCount(), 6);
    // The source of the next assignment contains its destination, so the content of y is replaced
    // while the tree that holds y is being read.
    MXmlItem* y = target->GetFirstSubItem()->GetFirstSubItem();
    *y = *target;
    // Twelve characters cover the name and both attributes; the rest of the dump is the copied
    // subtree.
    EXPECT_EQ(Dump(*y).substr(0, 12), "src[a=7,b=8]");
    EXPECT_EQ(MXmlItem(*target).CompareTheEntireXML(*target), 0);
}

// The preset mark and the randomizer mark are two bits of one flag byte:
// each is set and cleared alone, Clear drops both, copies carry neither.
TEST(XmlItem, PresetAndRandomizerMarksAreIndependentBitsThatCopiesDrop)
{
    MXmlItem root("root");
    root.SetRandomizerMark(true);
    EXPECT_TRUE(root.HasRandomizerMark());
    EXPECT_FALSE(root.HasPresetMark());
    root.SetPresetMark(true);
    // Both bits set read as 3, so the two marks have to be the values 1 and 2 in some order.
    EXPECT_EQ(root.GetStoreMode(), 3);
    root.SetRandomizerMark(false);
    EXPECT_TRUE(root.HasPresetMark());
    EXPECT_FALSE(root.HasRandomizerMark());
    // Both marks are set again here, so the zeros expected from the copy and from the assignment
    // show that neither bit was carried over.
    root.SetRandomizerMark(true);
    EXPECT_EQ(MXmlItem(root).GetStoreMode(), 0);
    MXmlItem assigned("other");
    assigned = root;
    EXPECT_EQ(assigned.GetStoreMode(), 0);
    root.Clear();
    EXPECT_FALSE(root.HasPresetMark());
    EXPECT_FALSE(root.HasRandomizerMark());
}

// A freed slot is the next one handed out. No other element may be created between the delete and
// the new, or it would take the slot.
TEST(XmlItem, PoolReusesAFreedSlotFirst)
{
    MXmlItem* a = new MXmlItem("a");
    delete a;
    MXmlItem* b = new MXmlItem("b");
    EXPECT_EQ(a, b);
    delete b;
}

TEST(XmlItem, VeryDeepTreesAreCopiedAndDestroyedWithoutRecursion)
{
    // Far deeper than any stack could take one frame per level.
    MXmlItem* root = new MXmlItem("root");
    MXmlItem* item = root;
    for (int i = 0; i < 300000; ++i)
        item = item->AddSubItem("n");
    // Only the deepest element gets an attribute, so the comparison has to reach the last level to
    // see it.
    item->SetAttribute(Key("leaf"), MVariant(1));
    MXmlItem* copy = new MXmlItem(*root);
    EXPECT_EQ(root->CompareTheEntireXML(*copy), 0);
    EXPECT_EQ(copy->GetSubItemCountRecursive("n"), 300000);
    // Both deletions belong to the test: a destructor that called itself once per level would
    // exhaust the stack here.
    delete root;
    delete copy;
}

namespace
{
// A pseudo-random number below n, from a fixed sequence.
struct Draws
{
    std::uint32_t state = 12345;
    // The result lies from 0 to n - 1, and n must be above zero because it divides.
    int Below(int n)
    {
        // The unsigned product wraps at 32 bits, which is well defined and gives the same numbers
        // in every run. The lowest bits of such a sequence repeat after few steps, so the next
        // line shifts eight of them away. From 12345 the first state is 87628868, shifted 342300,
        // and with n = 1 the result is 0.
        state = state * 1664525u + 1013904223u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(n));
    }
};

// Joins stem and number, so a and 3 give a3. The number must not be negative, since the cast would
// turn it into a huge one.
MStringT<60> Numbered(const char* stem, int i)
{
    MStringT<60> text(stem);
    text << MStringT<24>(static_cast<unsigned long long>(i));
    return text;
}

// Attributes and a value as documents give them: count attributes with
// short names and values, and a text on every other element.
void Decorate(MXmlItem& item, int count, int i)
{
    // With count 3 and i = 0 this sets a0=v0, a1=v1 and a2=v2, and the even i adds the text below.
    for (int k = 0; k < count; ++k)
        item.SetAttribute(MStringAndHashT<24>(Numbered("a", k)), MVariant(Numbered("v", i + k)));
    if (i % 2 == 0)
        item.SetValue(MVariant(Numbered("text ", i)));
}

// The shapes of trees a drop walks: each builds below root.
struct TreeShape
{
    const char* name;
    // Called once for each way of dropping, so it must build the same tree each time and keep
    // nothing between calls.
    std::function<void(MXmlItem& root)> build;
};

std::vector<TreeShape> TreeShapes()
{
    return {
        {"a chain 3,000 deep, an attribute and a text on each",
         [](MXmlItem& root)
         {
             MXmlItem* item = &root;
             for (int i = 0; i < 3000; ++i)
             {
                 item = item->AddSubItem("n");
                 Decorate(*item, 1, i);
             }
         }},
        {"4,000 children of one element, none to three attributes each",
         [](MXmlItem& root)
         {
             for (int i = 0; i < 4000; ++i)
                 Decorate(*root.AddSubItem("c"), i % 4, i);
         }},
        {"a full tree of three children on seven levels",
         [](MXmlItem& root)
         {
             // Built level by level: the new children become the parents of the next round, which
             // makes 3 + 9 + ... + 2187 = 3279 elements below the root.
             std::vector<MXmlItem*> level{&root};
             for (int depth = 0; depth < 7; ++depth)
             {
                 std::vector<MXmlItem*> below;
                 for (MXmlItem* parent : level)
                     for (int k = 0; k < 3; ++k)
                     {
                         MXmlItem* child = parent->AddSubItem("t");
                         Decorate(*child, k, static_cast<int>(below.size()));
                         below.push_back(child);
                     }
                 level = below;
             }
         }},
        {"a comb: on each of 1,500 levels a subtree before two siblings",
         [](MXmlItem& root)
         {
             MXmlItem* spine = &root;
             for (int i = 0; i < 1500; ++i)
             {
                 // The spine is continued before the leaf and the pair are added, so on every
                 // level a walk goes down first and has two siblings left to come back to.
                 MXmlItem* next = spine->AddSubItem("s");
                 Decorate(*spine->AddSubItem("leaf"), 2, i);
                 MXmlItem* pair = spine->AddSubItem("pair");
                 Decorate(*pair->AddSubItem("x"), 1, i);
                 pair->AddSubItem("y");
                 spine = next;
             }
         }},
        {"combs of 63, 64, 65 and 66 levels side by side, each level a subtree before a sibling",
         [](MXmlItem& root)
         {
             // In each comb every level leaves one sibling waiting behind the subtree before it,
             // so the number waiting at the bottom equals the number of levels. The four combs try
             // the counts just below, at and just above 64.
             for (int levels = 63; levels <= 66; ++levels)
             {
                 MXmlItem* spine = root.AddSubItem("comb");
                 for (int i = 0; i < levels; ++i)
                 {
                     MXmlItem* next = spine->AddSubItem("s");
                     Decorate(*spine->AddSubItem("leaf"), i % 3, i);
                     spine = next;
                 }
             }
         }},
        {"objects with storage of their own: long names and texts, byte values, indexes",
         [](MXmlItem& root)
         {
             const std::string longText(300, 'q');
             const unsigned char bytes[100] = {1, 2, 3};
             for (int i = 0; i < 40; ++i)
             {
                 // Every third element gets the same 300-letter name, the others a short one of
                 // their own.
                 MXmlItem* item = root.AddSubItem(i % 3 == 0 ? MStringT<60>(longText.c_str()) : Numbered("e", i));
                 // Of the 40 elements, ten hold bytes, half of those stored compressed, and the
                 // other thirty hold the long text.
                 if (i % 4 == 0)
                     item->SetValue(bytes, sizeof bytes, static_cast<char>(i % 8 == 0));
                 else
                     item->SetValue(MVariant(MStringT<60>(longText.c_str())));
                 for (int k = 0; k < 20; ++k)
                 {
                     // Odd numbers get the long prefix and even ones none, so attribute18 exists
                     // under its short name for the lookup below.
                     MStringT<60> name(k % 2 ? longText.c_str() : "");
                     name << Numbered("attribute", k);
                     item->SetAttribute(MStringAndHashT<24>(name),
                                        k % 3 ? MVariant(MStringT<60>(longText.c_str())) : MVariant(k));
                 }
                 // Lookups past a few attributes and children build the indexes.
                 EXPECT_TRUE(item->HasAttribute(MStringAndHashT<24>(Numbered("attribute", 18))));
                 for (int k = 0; k < 20; ++k)
                     Decorate(*item->AddSubItem(Numbered("c", k)), 1, k);
                 EXPECT_NE(item->GetExistingSubItem("c17"), nullptr);
             }
         }},
        {"3,000 elements each put below an earlier one drawn at random",
         [](MXmlItem& root)
         {
             // The sequence starts anew in each build, so all three ways of dropping meet the same
             // random tree.
             Draws draws;
             std::vector<MXmlItem*> made{&root};
             for (int i = 0; i < 3000; ++i)
             {
                 // The list begins with the root alone, so the first draw can only give the root;
                 // each new element then joins the choice.
                 MXmlItem* child =
                     made[static_cast<size_t>(draws.Below(static_cast<int>(made.size())))]->AddSubItem("r");
                 Decorate(*child, draws.Below(4), i);
                 made.push_back(child);
             }
         }},
    };
}

// The slots a drop gives back: the elements and the attributes of the tree
// below root, and the root's own attributes and slot when asked.
struct TreeSlots
{
    // Kept as plain addresses because the objects are gone when they are compared; nothing reads
    // through them.
    std::vector<void*> elements;
    std::vector<void*> attributes;
};

// Has to run before the drop, while the tree can still be walked. The flags leave out what a drop
// keeps: the root's slot unless the root itself is deleted, and its attributes when only the
// children go.
TreeSlots SlotsOf(MXmlItem& root, bool rootAttributes, bool rootSlot)
{
    TreeSlots slots;
    MXmlItem::IteratorRecursive walk;
    walk.Reset(root);
    while (++walk)
    {
        const bool isRoot = walk.GetCurrent() == &root;
        if (!isRoot || rootSlot)
            slots.elements.push_back(walk.GetCurrent());
        if (!isRoot || rootAttributes)
            for (const MAttribute* a = walk->GetAttributes().GetFirst(); a; a = a->GetNext())
                slots.attributes.push_back(const_cast<MAttribute*>(a));
    }
    return slots;
}

// Takes items of T's pool, as many as were given back and a few thousand
// more (the pool serves what was given back last first), and expects every
// slot given back among them, and no item twice (a slot given back twice
// would be served twice). The items go back afterwards.
template <class T>
void ExpectEverySlotBackOnce(const std::vector<void*>& given, const std::string& what)
{
    std::set<void*> wanted(given.begin(), given.end());
    // Two equal addresses in the list would make the later count meaningless, so the check stops
    // here before anything is taken from the pool.
    ASSERT_EQ(wanted.size(), given.size()) << what;
    std::vector<void*> taken;
    std::set<void*> seen;
    for (size_t i = 0; i < given.size() + 4096; ++i)
    {
        // Calling the operator directly takes bare storage and runs no constructor, so nothing but
        // the slot itself is drawn. The loop at the end returns the slots in the same way, without
        // a destructor.
        void* slot = T::operator new(sizeof(T));
        taken.push_back(slot);
        EXPECT_TRUE(seen.insert(slot).second) << what << ": an item served twice";
        // Slots that were free before the drop turn up as well; erasing an address that is not
        // wanted does nothing.
        wanted.erase(slot);
    }
    EXPECT_TRUE(wanted.empty()) << what << ": " << wanted.size() << " of " << given.size() << " slots not given back";
    for (void* slot : taken)
        T::operator delete(slot, sizeof(T));
}
} // namespace

// A tree of any shape, dropped by its destructor, by Clear or by
// DeleteAllSubItems, gives every slot of the elements and attributes that
// go back to the pools, once each; the leak check of the sanitizer build
// sees that their own storage goes too.
TEST(XmlItem, DroppingATreeOfAnyShapeGivesEverySlotBackOnce)
{
    enum class Drop
    {
        Destructor,
        Clear,
        DeleteAllSubItems
    };
    const std::pair<Drop, const char*> drops[] = {
        {Drop::Destructor, "delete"}, {Drop::Clear, "Clear"}, {Drop::DeleteAllSubItems, "DeleteAllSubItems"}};
    for (const TreeShape& shape : TreeShapes())
        for (const auto& [drop, dropName] : drops)
        {
            const std::string what = std::string(shape.name) + ", " + dropName;
            MXmlItem* root = new MXmlItem("root");
            // Gives the root three attributes and a text, so that Clear, which must leave no
            // attributes, can be told from DeleteAllSubItems, which must leave all three.
            Decorate(*root, 3, 0);
            shape.build(*root);
            // Only delete returns the root's slot; delete and Clear both return its attributes;
            // DeleteAllSubItems returns neither.
            const TreeSlots slots = SlotsOf(*root, drop != Drop::DeleteAllSubItems, drop == Drop::Destructor);
            switch (drop)
            {
            case Drop::Destructor:
                delete root;
                // The null marks the root as gone, so the checks on an emptied element further
                // down are skipped.
                root = nullptr;
                break;
            case Drop::Clear:
                root->Clear();
                EXPECT_EQ(root->GetAttributeCount(), 0) << what;
                break;
            case Drop::DeleteAllSubItems:
                root->DeleteAllSubItems();
                EXPECT_EQ(root->GetAttributeCount(), 3) << what;
                break;
            }
            if (root)
            {
                EXPECT_EQ(root->GetSubItemCount(), 0) << what;
                EXPECT_EQ(root->GetFirstSubItem(), nullptr) << what;
            }
            // Both pool checks have to come before the emptied root takes a new child: that child
            // would occupy a slot just given back, which would then be reported as missing.
            ExpectEverySlotBackOnce<MXmlItem>(slots.elements, what + ", elements");
            ExpectEverySlotBackOnce<MAttribute>(slots.attributes, what + ", attributes");
            if (root)
            {
                // The emptied element takes children again.
                Decorate(*root->AddSubItem("again"), 2, 1);
                EXPECT_EQ(root->GetSubItemCount(), 1) << what;
                delete root;
            }
        }
}

// Past a few children the names are looked up through an index; whatever
// happens to the children (appends, deletions, renames, sorting, copies),
// a lookup gives what a walk from the first child gives: the first child of
// that name, names compared without case.
TEST(XmlItem, NamedLookupsAmongManyChildrenFollowEveryChange)
{
    MXmlItem root("r");
    // The reference answer: a plain walk along the siblings that uses no index and stops at the
    // first match.
    auto expected = [&](const MStringT<60>& name) -> MXmlItem*
    {
        for (MXmlItem* c = root.GetFirstSubItem(); c; c = c->GetNext())
            if (MStringCompare::CompareStrings(c->GetName(), 0, name, 0, MStringCompare::MaximumCount) == 0)
                return c;
        return nullptr;
    };
    auto check = [&](const char* step)
    {
        // Asks for 210 names after each step, many of them absent, so an index that still knows a
        // removed name is found out as well as one that misses a present name.
        for (int i = 0; i < 70; ++i)
            for (const char* stem : {"m", "M", "x"})
            {
                MStringT<60> name(stem);
                name << MStringT<24>(static_cast<unsigned long long>(i));
                EXPECT_EQ(root.GetExistingSubItem(name), expected(name)) << step << " " << Text(name);
            }
    };
    for (int i = 0; i < 60; ++i)
    {
        MStringT<60> name("m");
        // Sixty children share fifty names: m0 to m9 occur twice, the second ten places from the
        // end. The number k falls from 60 to 1, so an ascending sort has to reverse the children
        // and change which of a pair comes first.
        name << MStringT<24>(static_cast<unsigned long long>(i % 50));
        root.AddSubItem(name)->SetAttribute(Key("k"), MVariant(60 - i));
    }
    check("built");
    root.AddSubItem("M65");
    check("appended");
    // The other m3, added as the 54th child, has to be found from now on.
    root.DeleteSubItem(*root.GetExistingSubItem("m3"));
    check("deleted the first of a pair");
    // The name is changed on the child, yet the lookup of its parent has to follow: m7 must now
    // lead to the second of that pair and x7 to this one.
    root.GetExistingSubItem("m7")->SetName("x7");
    check("renamed");
    root.SortByAttribute("k");
    check("sorted");
    *root.GetExistingSubItem("m9") = MXmlItem("x9");
    check("assigned");
    MXmlItem copy(root);
    EXPECT_EQ(copy.GetExistingSubItem("x9")->GetName(), MStringT<60>("x9"));
    // The parent shows that the copy finds its own child and not the one in the tree it was copied
    // from.
    EXPECT_EQ(copy.GetExistingSubItem("M65")->GetParent(), &copy);
    root.DeleteSubItems("m1");
    check("deleted by name");
    root.DeleteAllSubItems();
    check("emptied");
}

// Past a few attributes the lookups go through an index: they still find
// the first of duplicates without regard to case, and follow every change
// (sets, appends, deletes, a taken list, copies, a loaded document).
TEST(XmlItem, NamedLookupsAmongManyAttributesFollowEveryChange)
{
    MXmlItem item("e");
    auto expected = [&](const MStringAndHashT<24>& key) -> const MAttribute*
    {
        for (const MAttribute* a = item.GetAttributes().GetFirst(); a; a = a->GetNext())
            if (a->Matches(key))
                return a;
        return nullptr;
    };
    // HasAttribute is checked against the walk, and then the value it remembered is compared by
    // address, since equal values could not tell which of two duplicates was found.
    auto check = [&](const char* step)
    {
        for (int i = 0; i < 80; ++i)
            for (const char* stem : {"a", "A", "z"})
            {
                MStringT<60> name(stem);
                name << MStringT<24>(static_cast<unsigned long long>(i));
                MStringAndHashT<24> const key(name);
                const MAttribute* const want = expected(key);
                ASSERT_EQ(item.HasAttribute(key), want != nullptr) << step << " " << Text(name);
                if (want != nullptr)
                {
                    EXPECT_EQ(&item.GetAttribute(), &want->GetValue()) << step << " " << Text(name);
                }
            }
    };
    for (int i = 0; i < 60; ++i)
    {
        MStringT<60> name("a");
        name << MStringT<24>(static_cast<unsigned long long>(i));
        item.SetAttribute(MStringAndHashT<24>(name), MVariant(i));
    }
    check("built");
    // Matches a7 without case and replaces its value, so the count stays at 60.
    item.SetAttribute(Key("A7"), MVariant(700));
    EXPECT_EQ(item.GetExistingAttribute(Key("a7")).GetInt32(), 700);
    EXPECT_EQ(item.GetAttributeCount(), 60);
    item.SetAttribute(Key("a70"), MVariant(70));
    check("appended");
    MAttributeList list;
    // This one lands behind the a3 that is already there, so lookups keep giving 3 until that a3
    // is deleted and only then give -3.
    list.Append(new MAttribute(Key("A3"), MVariant(-3)));
    list.Append(new MAttribute(Key("z1"), MVariant(1)));
    item.TakeAttributes(list);
    check("took duplicates");
    EXPECT_EQ(item.GetExistingAttribute(Key("a3")).GetInt32(), 3);
    item.DeleteAttribute(Key("a3"));
    check("deleted the first of a pair");
    EXPECT_EQ(item.GetExistingAttribute(Key("a3")).GetInt32(), -3);
    item.DeleteAttribute(Key("a40"));
    check("deleted");
    MXmlItem copy(item);
    EXPECT_EQ(copy.GetExistingAttribute(Key("z1")).GetInt32(), 1);
    EXPECT_FALSE(copy.HasAttribute(Key("a40")));
    MMemoryStream stream;
    item.SaveMBX(stream, 0);
    // Saving leaves the stream at its end, so it is set back before the same item reads its own
    // saved state in place of what it holds.
    stream.Seek(0, MStream::FromStart);
    item.LoadMBX(stream);
    check("loaded");
    EXPECT_EQ(item.GetExistingAttribute(Key("a59")).GetInt32(), 59);
    // The index has to be emptied together with the attributes, or a lookup could still lead to
    // one that was freed.
    item.Clear();
    check("cleared");
}
