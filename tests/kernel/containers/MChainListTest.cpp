/*
 * Tests MChainListT, whose links are part of the items: a test allocates items, Add links them,
 * and Delete or Clear destroys them unless asked to keep them. Node counts its live instances,
 * which makes leaked or wrongly destroyed items visible. FillList and Names translate between
 * lists and plain names, and Names also checks the links on the way. Lists still holding items are
 * cleared before they go out of scope, because the destructor stops debug builds otherwise.
 */
#include "containers/MChainList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "memory/MMemoryPool.h"

namespace
{
struct Node : MChainItemT<Node>
{
    // The count is shared by the tests, which compare it with absolute numbers, so a test that
    // leaves items behind disturbs later ones.
    static inline int Live = 0;
    std::string Name;
    // Takes no part in the comparison; it tells items of equal name apart when stability is
    // checked.
    int sequence = 0;
    Node(std::string name, int theSequence = 0) : Name(std::move(name)), sequence(theSequence) { ++Live; }
    Node(const Node& other) : MChainItemT<Node>(other), Name(other.Name), sequence(other.sequence) { ++Live; }
    ~Node() { --Live; }
};

struct ByName
{
    int Compare(const Node& a, const Node& b) const { return a.Name.compare(b.Name); }
};

using List = MChainListT<Node, 0>;

// Reads the list in both directions, so a relinking step that forgets one of the two pointers
// fails here even if the forward order looks right. Some tests call it for these checks alone.
std::vector<std::string> Names(const List& list)
{
    std::vector<std::string> forward, backward;
    for (Node* n = list.GetFirst(); n != nullptr; n = n->GetNext())
        forward.push_back(n->Name);
    for (Node* n = list.GetLast(); n != nullptr; n = n->GetPrevious())
        backward.insert(backward.begin(), n->Name);
    EXPECT_EQ(forward, backward) << "the two link directions disagree";
    EXPECT_EQ(static_cast<int>(forward.size()), list.GetCount());
    return forward;
}

void FillList(List& list, std::initializer_list<const char*> names)
{
    int sequence = 0;
    for (const char* name : names)
        list.Add(new Node(name, sequence++));
}

// new and delete for this type go through the pool, so a list that destroys an item with delete
// hands its memory back there.
struct PooledItem : MChainItemT<PooledItem>
{
    using Pool = MMemoryPoolT<PooledItem, 1, 4096>;
    static void* operator new(std::size_t size) { return Pool::Global().New(size); }
    static void operator delete(void* p, std::size_t size) { Pool::Global().Delete(p, size); }
    int Value = 0;
};
} // namespace

TEST(ChainList, MoveItemRelinksByPosition)
{
    struct Case
    {
        // to is the position after the item has been taken out: for 0->1, "a" leaves "b", "c" and
        // goes back in at 1, giving b, a, c. A target past the end means the last place, a
        // negative one leaves "a" in front, and an unknown source such as 7 changes nothing.
        int from, to;
        std::vector<std::string> expected;
    } cases[] = {
        {0, 5, {"b", "c", "a"}}, {2, 0, {"c", "a", "b"}}, {1, 1, {"a", "b", "c"}},  {0, 1, {"b", "a", "c"}},
        {1, 0, {"b", "a", "c"}}, {2, 1, {"a", "c", "b"}}, {0, -4, {"a", "b", "c"}}, {7, 0, {"a", "b", "c"}},
    };
    for (const auto& c : cases)
    {
        List list;
        FillList(list, {"a", "b", "c"});
        list.MoveItem(c.from, c.to);
        EXPECT_EQ(Names(list), c.expected) << c.from << "->" << c.to;
        list.Clear();
    }
    EXPECT_EQ(Node::Live, 0);
}

TEST(ChainList, DeleteWithKeepUnlinksOnlyAndWithoutKeepDestroys)
{
    List list;
    FillList(list, {"a", "b", "c"});
    Node* b = list.Get(1);
    // Keeping passes the item back to the caller with both links cleared, so that it can be linked
    // in again.
    list.Delete(b, true);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(b->GetPrevious(), nullptr);
    EXPECT_EQ(b->GetNext(), nullptr);
    EXPECT_EQ(b->Name, "b");
    list.InsertBefore(b, list.GetFirst());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"b", "a", "c"}));
    list.Delete(list.GetLast());
    list.Delete(list.GetFirst());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Node::Live, 1);
    Node* a = list.GetFirst();
    // Clear with keep forgets the items without destroying them, so the test has to delete the
    // remaining one itself.
    list.Clear(true);
    EXPECT_EQ(Node::Live, 1);
    EXPECT_EQ(a->GetNext(), nullptr);
    delete a;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.GetFirst(), nullptr);
    EXPECT_EQ(list.GetLast(), nullptr);
}

TEST(ChainList, PooledItemGoesBackToItsPoolOnDelete)
{
    MChainListT<PooledItem, 0> list;
    PooledItem* item = new PooledItem();
    list.Add(item);
    list.Add(new PooledItem());
    list.Delete(item, false);
    // The slot just freed is the next one the pool gives out, so the equal address shows that
    // Delete used the pool. item is dangling by now and serves only as an address to compare.
    PooledItem* next = new PooledItem();
    EXPECT_EQ(next, item);
    list.Add(next);
    list.Clear();
}

TEST(ChainList, BubbleSortOrdersByRelinkingAndKeepsEqualItemsInOrder)
{
    List list;
    FillList(list, {"c", "a", "b"});
    Node* a = list.Get(1);
    Node* c = list.Get(0);
    list.BubbleSort(ByName());
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(list.GetFirst(), a); // the same items, relinked
    EXPECT_EQ(list.GetLast(), c);
    list.Clear();

    std::mt19937 random(11);
    for (int n : {0, 1, 2, 5, 40})
    {
        std::vector<Node> expected;
        for (int i = 0; i < n; ++i)
        {
            // Five letters for up to 40 items make many equal names, so an unstable sort would be
            // caught by the sequence numbers.
            std::string name(1, static_cast<char>('a' + random() % 5));
            list.Add(new Node(name, i));
            expected.emplace_back(name, i);
        }
        list.BubbleSort(ByName());
        // The standard stable sort on copies is the model for both the order and the ties.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const Node& x, const Node& y) { return x.Name < y.Name; });
        int i = 0;
        for (Node* node = list.GetFirst(); node != nullptr; node = node->GetNext(), ++i)
        {
            EXPECT_EQ(node->Name, expected[i].Name);
            EXPECT_EQ(node->sequence, expected[i].sequence);
        }
        Names(list);
        list.Clear();
    }
}

TEST(ChainList, TakeAllSplicesTheOtherListOntoTheEnd)
{
    // The cases cover an empty list on either side and on both, where the end pointers need care
    // of their own.
    struct Case
    {
        std::initializer_list<const char*> into;
        std::initializer_list<const char*> from;
        std::vector<std::string> expected;
    } cases[] = {
        {{"a", "b"}, {"c", "d", "e"}, {"a", "b", "c", "d", "e"}},
        {{}, {"c", "d"}, {"c", "d"}},
        {{"a"}, {}, {"a"}},
        {{}, {}, {}},
    };
    for (const Case& c : cases)
    {
        List into, from;
        FillList(into, c.into);
        FillList(from, c.from);
        into.TakeAll(from);
        EXPECT_EQ(Names(into), c.expected);
        EXPECT_TRUE(from.IsEmpty());
        EXPECT_EQ(from.GetFirst(), nullptr);
        EXPECT_EQ(from.GetLast(), nullptr);
        // The spliced items are ordinary members: they unlink and destroy
        // through the list that took them.
        into.Add(new Node("z"));
        EXPECT_EQ(Names(into).back(), "z");
        into.Clear();
    }
    EXPECT_EQ(Node::Live, 0);

    List self;
    FillList(self, {"a", "b"});
    // Taking from itself must change nothing; emptying the source as usual would lose the items.
    self.TakeAll(self);
    EXPECT_EQ(Names(self), (std::vector<std::string>{"a", "b"}));
    self.Clear();
}

TEST(ChainList, CopiesAreNewItemsInTheSameOrder)
{
    List list;
    FillList(list, {"x", "y", "z"});
    List copy(list);
    EXPECT_EQ(Names(copy), Names(list));
    EXPECT_NE(copy.GetFirst(), list.GetFirst());
    EXPECT_EQ(Node::Live, 6);
    List other;
    FillList(other, {"q"});
    // Assignment destroys the old "q" and adds three copies, so 3 + 3 + 3 = 9 nodes are alive
    // afterwards.
    other = list;
    EXPECT_EQ(Names(other), (std::vector<std::string>{"x", "y", "z"}));
    EXPECT_EQ(Node::Live, 9);
    list.Clear();
    copy.Clear();
    other.Clear();
    EXPECT_EQ(Node::Live, 0);
}

// In debug builds the block runs in a child process that must end with a message containing
// "emptied"; otherwise it simply runs in this one.
TEST(ChainList, DestroyingANonEmptyListStopsDebugBuildsOnly)
{
    // Release builds forget the items instead of ending the host's process.
    EXPECT_DEBUG_DEATH(
        {
            List list;
            list.Add(new Node("left behind"));
        },
        "emptied");
}
