#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputerItemData.h"
#include "interpolation/MInterpolation.h"
#include "interpolation/MInterpolationShapes.h"
#include "interpolation/MVector2D.h"

// The compiled evaluator of an envelope: one item per piece of the curve
// (a small function object with a closed formula), evaluated at one
// position, over a run of evenly spaced positions or at given positions, in
// float or double.
//
// Initialize compiles the envelope unless it is unchanged (same envelope,
// same non-zero change counter), so owners may call it before every use. It
// reads the envelope under its synchronizer in shared mode, but never waits
// for it once the computer holds a compiled curve: while an editor or a
// loader holds the envelope, Initialize keeps the last complete curve and
// compiles on a later call. A compile that fails leaves the last complete
// curve in place as well. So evaluation always reads a complete curve.
//
// Evaluation (Get, GetIncreasing, GetByIndices) takes no lock and allocates
// nothing; it only moves the lookup cache, so one thread evaluates a
// computer at a time. Compiling reuses the lists' storage: it allocates only
// when an envelope has more points than any this computer compiled before
// (and, to sort an unsorted copy, when the pooled scratch memory has no block
// that large yet).
class MEnvelopeComputer
{
public:
    static constexpr double Far = 1.7e308;
    static constexpr int ItemParameterCount = 13;

    struct Item;

    // The operations of one item kind, in slot order: the table an item
    // points at, like a virtual table, so that items stay plain records.
    struct ItemKind
    {
        double (*get)(const Item& item, double x);
        void (*getIncreasingDouble)(const Item& item, double* out, double start, double step, int count);
        void (*getIncreasingFloat)(const Item& item, float* out, double start, double step, int count);
        void (*getByIndicesDouble)(const Item& item, double* out, const double* x, int count);
        void (*getByIndicesFloat)(const Item& item, float* out, const float* x, int count);
        double (*getDerivativeLeft)(const Item& item, double x);
        double (*getDerivativeRight)(const Item& item, double x);
    };

    // One piece of the curve: the exclusive upper end of the positions it
    // serves and up to thirteen parameters of its kind. A fixed-size record
    // that owns nothing, copied as plain memory; the kinds below only fill
    // it. Runs (GetIncreasing: start + k step, every position start when
    // |step| < 1e-10) and position lists go to the vector kernels. Any
    // thread may evaluate a const item.
    struct Item
    {
        // A constant 0 over every position.
        Item();

        double Get(double x) const { return kind->get(*this, x); }
        // A step below 1e-10 is passed on as 0, so every position is start
        // whatever the kernel makes of tiny steps.
        void GetIncreasing(double* out, double start, double step, int count) const
        {
            kind->getIncreasingDouble(*this, out, start, StillStep(step), count);
        }
        void GetIncreasing(float* out, double start, double step, int count) const
        {
            kind->getIncreasingFloat(*this, out, start, StillStep(step), count);
        }
        void GetByIndices(double* out, const double* x, int count) const
        {
            kind->getByIndicesDouble(*this, out, x, count);
        }
        void GetByIndices(float* out, const float* x, int count) const
        {
            kind->getByIndicesFloat(*this, out, x, count);
        }
        double GetDerivativeLeft(double x) const { return kind->getDerivativeLeft(*this, x); }
        double GetDerivativeRight(double x) const { return kind->getDerivativeRight(*this, x); }

        // The slopes of kinds without an exact one: the value differenced
        // over 1e-10 to the left or to the right.
        static double NumericDerivativeLeft(const Item& item, double x);
        static double NumericDerivativeRight(const Item& item, double x);

        // The view the envelope kernels take: the end and the first five
        // parameters.
        MEnvelopeComputerItemData GetData() const;

        static double StillStep(double step) { return step < 1e-10 && step > -1e-10 ? 0.0 : step; }

        const ItemKind* kind;
        double end;
        double parameters[ItemParameterCount];

    protected:
        Item(const ItemKind& itemKind, double itemEnd);
    };

    // Before the first point, after the last, vertical jumps, flat segments.
    struct ItemConstant : Item
    {
        ItemConstant(double end, double value);
        static const ItemKind Kind;
    };
    // y0 + height trunc((x - x0) / width).
    struct ItemStairs : Item
    {
        ItemStairs(double end, double x0, double y0, double width, double height);
        static const ItemKind Kind;
    };
    // first while trunc((x - x0) / halfPeriod) is even, else second.
    struct ItemPulses : Item
    {
        ItemPulses(double end, double x0, double first, double second, double halfPeriod);
        static const ItemKind Kind;
    };
    // base + delta frac((x - x0) rate).
    struct ItemSaw : Item
    {
        ItemSaw(double end, double x0, double base, double delta, double rate);
        static const ItemKind Kind;
    };
    // base + delta (1 - |2 frac((x - x0) rate) - 1|).
    struct ItemTriangles : Item
    {
        ItemTriangles(double end, double x0, double base, double delta, double rate);
        static const ItemKind Kind;
    };
    // middle + amplitude sin((x - x0) omega - pi / 2).
    struct ItemSines : Item
    {
        ItemSines(double end, double x0, double middle, double amplitude, double omega);
        static const ItemKind Kind;
    };
    // intercept + slope x.
    struct ItemLinear : Item
    {
        ItemLinear(double end, double intercept, double slope);
        static const ItemKind Kind;
    };
    struct ItemQuadratic : Item
    {
        ItemQuadratic(double end, const MInterpolation::Quadratic& shape);
        static const ItemKind Kind;
    };
    struct ItemFourthOrder : Item
    {
        ItemFourthOrder(double end, const MInterpolation::FourthOrder& shape);
        static const ItemKind Kind;
    };
    struct ItemDoubleFourthOrder : Item
    {
        ItemDoubleFourthOrder(double end, const MInterpolation::DoubleFourthOrder& shape);
        static const ItemKind Kind;
    };
    struct ItemExponencial : Item
    {
        ItemExponencial(double end, const MInterpolation::Exponential& shape);
        static const ItemKind Kind;
    };
    struct ItemDoubleExponential : Item
    {
        ItemDoubleExponential(double end, const MInterpolation::DoubleExponential& shape);
        static const ItemKind Kind;
    };
    struct ItemBezier : Item
    {
        ItemBezier(double end, const MInterpolation::BezierQuadratic& shape);
        static const ItemKind Kind;
    };
    struct ItemCubic : Item
    {
        ItemCubic(double end, const MInterpolation::Cubic& shape);
        static const ItemKind Kind;
    };

    // A smooth segment waiting for its neighbours while compiling: the index
    // of its item, its kind (Smooth1 or Smooth2) and the points before its
    // start (a), its start (b), its end (c) and after its end (d).
    struct MEnvelopeComputerItemToInitialize
    {
        std::int32_t index;
        std::int32_t type;
        MVector2DT<double> a;
        MVector2DT<double> b;
        MVector2DT<double> c;
        MVector2DT<double> d;
    };

    using PointList = MEnvelopeT<MStaticList<MEnvelopeItem, 8>>;
    using ItemList = MListT<Item, MItemType::Value, 1, 8>;

    // Nothing compiled yet (no item): the first Initialize always compiles.
    // Owners that keep the evaluator beside the envelope make it this way and
    // compile it once the envelope has its points.
    MEnvelopeComputer() = default;
    // Compiles the envelope (waiting for its synchronizer if need be).
    // Throws what Initialize throws; nothing is left half made.
    explicit MEnvelopeComputer(MEnvelope& envelope);
    MEnvelopeComputer(const MEnvelopeComputer&) = delete;
    // Takes over the compiled curve, the range and the lookup cache, and
    // forgets which envelope was compiled, so the next Initialize compiles.
    // Owners start several evaluators (one per voice) from one computer.
    // Allocates only when other's curve has more pieces than this one has
    // room for (see ReserveForPoints).
    MEnvelopeComputer& operator=(const MEnvelopeComputer& other);
    // Makes room for the curve of an envelope of up to pointCount points, so
    // that compiling one or taking one over (operator=, e.g. starting a
    // voice on the audio thread) allocates nothing. Called in set-up.
    void ReserveForPoints(int pointCount);
    ~MEnvelopeComputer() = default;

    // Compiles the envelope unless it is unchanged (force: always); true
    // when it compiled. Uses boundPoints for the first 32 points of a
    // ParameterBound envelope unless ignoreBound is set. False, with the
    // last curve kept, while the envelope's synchronizer is held elsewhere.
    // Throws MException "Invalid control point type." for a segment of an
    // unknown kind; the last complete curve stays and the next call tries
    // again.
    bool Initialize(MEnvelope& envelope, char ignoreBound, char force);

    // The value at x. Increasing positions cost constant time each.
    double Get(double x)
    {
        const int i = FindItem(x);
        return items[i].Get(x);
    }

    // out[k] = the value at start + k step (every position start when
    // |step| < 1e-10), one kernel call per item the run crosses. Meant for
    // increasing runs; a decreasing one is evaluated position by position.
    template <class T>
    void GetIncreasing(T* out, double start, double step, int count);
    // out[k] = the value at positions[k], one kernel call per run of
    // positions in the same item; out may be positions.
    template <class T>
    void GetByIndices(T* out, const T* positions, int count);

    // The position from which the curve stays at 0; Far when it does not
    // end at 0 (or fewer than two points were ever compiled).
    double GetSilentFrom() const { return silentFrom; }
    double GetMinX() const { return minX; }
    double GetMaxX() const { return maxX; }
    const ItemList& GetItems() const { return items; }

private:
    // The item serving x, from the cached index: back while x lies below
    // the previous item's end, then forward while x reaches the item's end,
    // never beyond the last item.
    int FindItem(double x)
    {
        int i = lastIndex;
        const Item* data = items.GetData();
        // Written as !(x >= lastX) so that a position that is not a number
        // does not leave the cache pointing past later positions.
        if (!(x >= lastX))
            while (i > 0 && !(x >= data[i - 1].end))
                --i;
        const int last = items.GetCount() - 1;
        while (i < last && x >= data[i].end)
            ++i;
        lastIndex = i;
        lastX = x;
        return i;
    }

    // Builds the curve into spare and publishes it; throws before
    // publishing when a segment kind is unknown.
    void Compile(MEnvelope& envelope, char ignoreBound);
    void CopyPoints(MEnvelope& envelope, char ignoreBound);
    void AddSegment(int i);
    void AddShapedSegment(const MEnvelopeItem& p, const MEnvelopeItem& q);
    void AddRepeatingSegment(const MEnvelopeItem& p, const MEnvelopeItem& q);
    void ResolvePending();
    double Round(double silentStart);
    void Publish();

    PointList points;
    MListT<MEnvelopeComputerItemToInitialize, MItemType::Value, 1, 8> pending;
    ItemList items;
    std::int32_t seenCounter = -1;
    MEnvelope* seenEnvelope = nullptr;
    double lastX = 0.0;
    std::int32_t lastIndex = 0;
    double minX = 0.0;
    double maxX = 1.0;
    double silentFrom = Far;
    // The list the next compile builds into; it becomes items when the
    // compile succeeds and keeps the previous curve's storage for reuse.
    ItemList spare;
};
