#pragma once

// The base of a tree node whose children are a chained list.
//
// A node type T derives from MTreeChainedT<T, 0>: the node carries its place
// among its siblings (the chain links), its parent (null for a root) and the
// chained list of its children. A node owns its children: destroying it
// destroys the whole subtree, children first. Nodes are created with new and
// destroyed with delete, so a pooled node type goes through its pool.
// No lock: one thread at a time works on a tree.

#include <cassert>

#include "containers/MChainList.h"

template <class T, char Flag = 0>
class MTreeChainedT : public MChainItemT<T>
{
public:
    using Children = MChainListT<T, 0>;

    // The node type's own order, for BubbleSort of a children list.
    struct ComparatorMethod
    {
        int Compare(const T& a, const T& b) const { return MOrder<T>::Compare(a, b); }
    };

    MTreeChainedT() noexcept = default;

    // A copy holds the node's own content only: no parent, no place among
    // siblings, no children (DuplicateHierarchy copies those).
    MTreeChainedT(const MTreeChainedT&) noexcept : MChainItemT<T>() {}

    // Assignment keeps this node's parent, place and children.
    MTreeChainedT& operator=(const MTreeChainedT&) noexcept { return *this; }

    ~MTreeChainedT()
    {
        assert(this->GetPrevious() == nullptr && this->GetNext() == nullptr &&
               (parent == nullptr || Node(parent)->children.GetFirst() != Self()) &&
               "a node is destroyed while still linked among its siblings");
        children.Clear(false);
    }

    T* GetParent() const noexcept { return parent; }
    Children& GetChildren() noexcept { return children; }
    const Children& GetChildren() const noexcept { return children; }

    // Appends child (in no tree) to this node's children.
    void AddChild(T* child) noexcept
    {
        Node(child)->parent = Self();
        children.Add(child);
    }

    // Destroys this node with its subtree; with a parent it is first taken
    // out of the parent's children.
    void Delete()
    {
        if (parent != nullptr)
            Node(parent)->children.Delete(Self(), false);
        else
            delete Self();
    }

    // Appends deep copies of source's children (after any children this
    // node already has) and makes parent this node's parent. Each new node
    // is copy-constructed from its original, which copies its own content.
    void DuplicateHierarchy(const T& source, T* theParent)
    {
        parent = theParent;
        for (T* child = Node(&source)->children.GetFirst(); child != nullptr; child = child->GetNext())
        {
            T* copy = new T(*child);
            AddChild(copy);
            Node(copy)->DuplicateHierarchy(*child, Self());
        }
    }

private:
    T* Self() noexcept { return static_cast<T*>(this); }
    const T* Self() const noexcept { return static_cast<const T*>(this); }
    static MTreeChainedT* Node(T* node) noexcept { return node; }
    static const MTreeChainedT* Node(const T* node) noexcept { return node; }

    T* parent = nullptr;
    Children children;
};
