#pragma once

#include <cstdint>

#include "containers/MArray.h"
#include "containers/MList.h"
#include "envelopes/MEnvelopeItem.h"
#include "events/MEvent.h"
#include "interpolation/MVector2D.h"

// The tolerance with which the envelope code compares positions and levels.
namespace MEnvelopeTolerance
{
inline constexpr double Epsilon = 1e-10;
} // namespace MEnvelopeTolerance

class MSynchronizer;
class MXmlStore;

// A list of envelope points with the operations that need only the points:
// the point order and the room for rounding. Instantiated for the envelope's
// own list of owned points (MList) and for an evaluator's copy held by value
// (MStaticList). One thread at a time.
template <class List>
class MEnvelopeT : public List
{
public:
    MEnvelopeItem& Point(int index) { return this->ElementAt(index); }
    const MEnvelopeItem& Point(int index) const { return this->ElementAt(index); }

    // Sorts the points into the point order: by X, where X values within
    // 1e-10 count as equal and keep their order unless the later point is
    // fixed in both X and Y and the earlier one is not. A stable bottom-up
    // merge sort; its scratch comes from the pooled scratch memory.
    void SortPoints();

    // The room for rounding around point index of a list of at least two
    // points: with SymmetricWidthLimits the same distance on both sides (half
    // the smaller gap to a neighbour), otherwise up to the midpoints to the
    // neighbours, mirrored at the first and last point. A single point has
    // no room (both limits at its X). Throws "Index out of range." for an
    // index outside the list.
    void GetSmoothWidthExtremes(int index, double& left, double& right) const;
};

// The framework's editable curve: an ordered list of points inside an X and
// a Y range, each point carrying the kind and shape of the segment that
// starts at it. Effect modules keep envelopes as transfer shapes, modulators
// as stages and wave shapes; editors change them and evaluators
// (MEnvelopeComputer) compile them into fast segment functions.
//
// The envelope owns its points. The synchronizer is borrowed: when set,
// editors and loading hold it exclusively, saving and compiling share it;
// the operations here take no lock themselves. Every change that evaluators
// must notice advances the change counter.
class MEnvelope
{
public:
    // Envelope flags.
    enum : unsigned char
    {
        ParameterBound = 0x01, // the points are plug-in parameters; boundPoints holds their values
        CustomRange = 0x04     // the range belongs to this envelope and is stored with it
    };
    static constexpr unsigned char NewEnvelopeFlags = 0x0A;
    static constexpr int BoundPointCount = 32;

    using PointList = MEnvelopeT<MList<MEnvelopeItem, 8>>;

    // No points, range 0 .. 1 on both axes, a freshly drawn change counter.
    MEnvelope();
    // The same with the given change counter, drawing nothing: for an owner
    // that drew the counter earlier (DrawChangeCounter) and makes its
    // envelope only when it is needed.
    explicit MEnvelope(std::int32_t counter);
    // A deep copy that keeps the change counter and shares the synchronizer;
    // the copy's events start without handlers.
    MEnvelope(const MEnvelope& other);
    // Copies points, range, units, snapping, drawing mode, the bound copy
    // and flags 1 to 3; clears ParameterBound, sets assignable, draws a new
    // change counter. The synchronizer and the events stay.
    MEnvelope& operator=(const MEnvelope& other);
    ~MEnvelope() = default;

    // Replaces all points by (minX, startY) and (maxX, endY).
    void AddEnvelopePoints(double startY, double endY);

    // Sorts the points into the point order; the counter stays.
    void Sort();
    // Clamps the points into the range and keeps movable points from
    // passing their fixed or locked neighbours; the counter stays.
    void Repair();
    // Repair, then refresh the bound copy and advance the counter.
    void RepairFull();
    // Stretches the Y values onto the Y range (keepFirst: the first point
    // keeps its Y).
    void NormalizeY(char keepFirst);
    // Removes points that repeat the previous one within 1e-10; returns the
    // new count.
    int DeleteDuplicities();

    // The curve's value at x, from a temporary evaluator (occasional use).
    double Get(double x);
    // -1 before the first point, the count at or after the last, else the
    // k with x_k <= x < x_k+1.
    int GetSegmentIndex(double x) const;

    void MultiplyX(double factor, char withRange);
    void MultiplyY(double factor, char withRange);
    void Move(const MVector2DT<double>& offset, char withRange);

    int GetSelectedCount() const;
    void SelectAll();
    void ClearSelection();
    // Deletes the selected points that are fixed in neither X nor Y.
    void DeleteSelection();

    // Whether the curve is flat at value (true without points).
    bool IsUndefined(double value) const;

    // Saves or loads the envelope in the archive's element; with repair set
    // a loaded envelope is repaired at once.
    void Store(MXmlStore& store, char repair);

    // Advances the change counter: 0 after a negative value below -1, else
    // the next value, wrapping after the largest.
    void AdvanceChangeCounter();
    // Copies the first 32 points into boundPoints.
    void RefreshBoundPoints();

    bool HasFlag(unsigned char flag) const { return (flags & flag) != 0; }

    PointList items;
    std::int32_t changeCounter = 0;
    MSynchronizer* synchronizer = nullptr;
    // Raised by editors with the index of a point they changed; the model
    // itself raises neither event.
    MEvent<MOnItemParams<int>, MHandlerNoAdditionals> onPointChanged;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> onNotify;
    MPrivate::MArrayBase<MEnvelopeItem, BoundPointCount> boundPoints;
    double minX = 0.0;
    double maxX = 1.0;
    double minY = 0.0;
    double maxY = 1.0;
    std::int32_t overrideUnitsX = 0;
    std::int32_t overrideUnitsY = 0;
    unsigned char snapToGridX = 0;
    unsigned char snapToGridY = 0;
    unsigned char drawingMode = 0;
    unsigned char assignable = 1;
    unsigned char flags = NewEnvelopeFlags;
    // The level that filled curve displays reach down to; not stored.
    double baseLevel = 0.0;

    // A change counter drawn from the shared generator; never -1, the value
    // an evaluator that has compiled nothing remembers.
    static std::int32_t DrawChangeCounter();

private:
    void CopyPointsFrom(const MEnvelope& other);
    // The stored form's halves (MEnvelopeStore.cpp).
    void Save(MXmlStore& store);
    void Load(MXmlStore& store, char repair);
};
