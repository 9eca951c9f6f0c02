#pragma once

#include <atomic>
#include <climits>
#include <memory>

#include "containers/MList.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

// Relaxed atomic access to a point field that a parameter may write from
// another thread (host automation on the audio thread) while a rebuild or
// the editor reads it: each field is read and written whole, nothing more
// is ordered. Any thread.
template <class T>
T MRelaxedLoad(const T& field)
{
    return std::atomic_ref<T>(const_cast<T&>(field)).load(std::memory_order_relaxed);
}
template <class T>
void MRelaxedStore(T& field, T value)
{
    std::atomic_ref<T>(field).store(value, std::memory_order_relaxed);
}

// One draggable point of a pull-point graph: its position (X, Y) in the
// graph's units, whether it is enabled (a byte, so that an on/off parameter
// can be bound to it), and the editor's selection mark. Point kinds with
// more settings (the equalizer's bands) derive from it and store their own
// keys after these. One thread at a time, except that parameters bound to
// X, Y and Enabled write them atomically from any thread, and a copy reads
// those three atomically; the graph that shows the points holds its
// synchronizer while it reads or writes them.
class MPullPoint
{
public:
    MPullPoint() = default;
    MPullPoint(const MPullPoint& other);
    MPullPoint& operator=(const MPullPoint& other);
    virtual ~MPullPoint() = default;

    // "X" and "Y" as doubles, written when at least 1e-10 away from 0 and 0
    // when missing; "Enabled" as an 8-bit value, written when off and on
    // when missing.
    void Store(MXmlStore& store);

    bool selected = false; // the editor's selection mark; not stored
    double X = 0.0;
    double Y = 0.0;
    char Enabled = 1;
};

// What every pull-point list keeps besides its points: the ranges into
// which a load brings each point, and the most points a variable-length
// load makes. Type-free half of MPullPointList.
class MPullPointListBase
{
public:
    // Brings X into minX..maxX and Y into minY..maxY; a coordinate that is
    // not a number counts as 0 first.
    void Clamp(MPullPoint& point) const;

    double minX = 0.0;
    double maxX = 1.0;
    double minY = 0.0;
    double maxY = 1.0;
    // A variable-length load keeps at most this many points (the document is
    // of outside origin; every point is an object of its own).
    int maxCount = INT_MAX;
};

// The points of a pull-point graph: owned points in graph order and the
// graph's ranges. Stored as one child element per point. The graph owns
// the list; one thread at a time (see MPullPoint).
template <class Point>
class MPullPointList : public MPullPointListBase
{
public:
    using Items = MList<Point, 0>;

    int GetCount() const { return items.GetCount(); }
    Point& operator[](int index) { return items.ElementAt(index); }
    const Point& operator[](int index) const { return items.ElementAt(index); }

    // The variable-length form, for a graph's saved state: saving appends
    // one child "point" per point; loading replaces the points by one new
    // point per "point" child (at most maxCount), then clamps every point
    // into the ranges.
    void Store(MXmlStore& store)
    {
        static const MStringT<60> name("point");
        if (store.IsSaving())
        {
            store.StoreList(items, name, 1);
            return;
        }
        items.Clear();
        MXmlItem::IteratorName children;
        children.Reset(store.GetItem(), name);
        while (items.GetCount() < maxCount && ++children)
        {
            std::unique_ptr<Point> point(new Point());
            MXmlStore nested(store, *children);
            point->Store(nested);
            items.Add(point.get());
            point.release();
        }
        ClampAll();
    }

    // The constant-length form, for settings with a fixed number of points:
    // saving replaces every child by one "point" per point; loading fills the
    // existing points in order from the "point" children, disables the
    // points left without one, and clamps every point. Returns the number
    // of points saved or loaded; the number of points never changes.
    int StoreConstantCount(MXmlStore& store)
    {
        const int n = store.StoreListConstantCount(items, MStringT<60>("point"));
        if (store.IsLoading())
        {
            for (int i = n; i < items.GetCount(); ++i)
                items.ElementAt(i).Enabled = false;
            ClampAll();
        }
        return n;
    }

    void ClampAll()
    {
        for (int i = 0; i < items.GetCount(); ++i)
            Clamp(items.ElementAt(i));
    }

    Items items;
};
