/*
 * Tests a linked tree through a small element type that counts its live objects. Helpers build
 * trees from heap nodes and turn them into text, so that one comparison covers names, order and
 * nesting. The live count then shows whether deleting a node took exactly its subtree.
 */
#include "containers/MTreeChained.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// An element in the manner of the XML tree: a copy takes the name only.
class Element : public MTreeChainedT<Element, 0>
{
public:
    // Shared by all tests of the process, so an exact count such as 13 or 2 holds only if earlier
    // tests left no element alive.
    static inline int Live = 0;
    std::string Name;
    explicit Element(std::string name) : Name(std::move(name)) { ++Live; }
    Element(const Element& other) : MTreeChainedT<Element, 0>(other), Name(other.Name) { ++Live; }
    ~Element() { --Live; }
    int Compare(const Element& other) const { return Name.compare(other.Name); }
};

// Once added, the child goes when its parent is deleted; callers keep the returned pointer only to
// build below it, compare it or call Delete on it.
Element* Child(Element* parent, const char* name)
{
    Element* child = new Element(name);
    parent->AddChild(child);
    return child;
}

// The tree as text, "name(children)", with parent pointers checked.
std::string Shape(const Element* node)
{
    std::string out = node->Name;
    if (node->GetChildren().IsEmpty())
        return out;
    out += "(";
    for (Element* child = node->GetChildren().GetFirst(); child != nullptr; child = child->GetNext())
    {
        EXPECT_EQ(child->GetParent(), node) << child->Name;
        out += Shape(child);
        if (child->GetNext() != nullptr)
            out += ",";
    }
    return out + ")";
}

void Collect(Element* node, std::vector<Element*>& out)
{
    out.push_back(node);
    for (Element* child = node->GetChildren().GetFirst(); child != nullptr; child = child->GetNext())
        Collect(child, out);
}
} // namespace

TEST(Tree, DuplicateHierarchyBuildsASeparateSubtreeOfTheSameShape)
{
    Element* root = new Element("root");
    Element* a = Child(root, "a");
    Child(a, "a1");
    Child(Child(a, "a2"), "a21");
    Child(root, "b");

    Element* copy = new Element(*root);
    EXPECT_TRUE(copy->GetChildren().IsEmpty()); // a copy takes the node's own content only
    Element* existing = Child(copy, "kept");
    copy->DuplicateHierarchy(*root, nullptr);
    EXPECT_EQ(Shape(copy), "root(kept,a(a1,a2(a21)),b)");
    EXPECT_EQ(copy->GetChildren().GetFirst(), existing);

    std::vector<Element*> originals, copies;
    Collect(root, originals);
    Collect(copy, copies);
    for (Element* c : copies)
        for (Element* o : originals)
            EXPECT_NE(c, o);
    // Six originals (root, a, a1, a2, a21, b) and seven in the copy, which also holds kept.
    EXPECT_EQ(Element::Live, 13);
    root->Delete();
    copy->Delete();
    EXPECT_EQ(Element::Live, 0);
}

TEST(Tree, DeleteTakesTheNodeOutOfItsParentWithItsSubtree)
{
    Element* root = new Element("root");
    Element* a = Child(root, "a");
    Child(Child(a, "a1"), "a11");
    Child(root, "b");
    a->Delete();
    EXPECT_EQ(Shape(root), "root(b)");
    // Five were made; deleting a took a, a1 and a11.
    EXPECT_EQ(Element::Live, 2);
    root->Delete();
    EXPECT_EQ(Element::Live, 0);
}

TEST(Tree, ChildrenSortByTheNodeOrder)
{
    // A local object, so the test must not end it with Delete, which destroys the node itself.
    Element root("root");
    for (const char* name : {"delta", "alpha", "charlie", "bravo"})
        Child(&root, name);
    root.GetChildren().BubbleSort(Element::ComparatorMethod());
    EXPECT_EQ(Shape(&root), "root(alpha,bravo,charlie,delta)");
}
