#pragma once

#include <cstdint>
#include <memory>

#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "parameters/MParameterDouble.h"
#include "text/MString.h"
#include "threads/MLock.h"
#include "values/MValueModulationProcessorDepth.h"
#include "values/MValuePercents.h"
#include "values/MValueScalePower.h"

// How a slot folds into its row (row value d, slot value v, amount a).
struct MModulationProcessorOp
{
    enum Enum
    {
        Mul = 0, // d * (1 - a + a v)
        Add = 1, // d + a v
        Sub = 2, // d - a v
        Max = 3, // d + a (max(v, d) - d)
        Min = 4, // d + a (min(v, d) - d)
        Count = 5
    };
    static char const* const Names[Count];
    // The op of a name (letter case ignored); Mul for an empty or unknown
    // name.
    static Enum ParseString(MStringT<60> const& text);
};

// The slots and the two processor parameters of a modulation processor.
// Owned by the processor; main thread except where said.
class MModulationProcessorData
{
public:
    static constexpr int Rows = 4;
    static constexpr int Slots = 4;

    // One source slot: the source (an index into the manager's list, -1 for
    // none), inversion, op, amount and an optional curve, made on demand,
    // with its evaluator. The curve and the evaluator are touched only under
    // the slot's lock.
    class Item
    {
    public:
        Item() = default;
        Item(Item const&) = delete;
        Item& operator=(Item const&) = delete;
        ~Item();

        // Makes the curve (range -1..1, identity from 0 to 1, this slot's
        // lock) and its evaluator unless there is one.
        void CreateTransformation();
        // Deletes the curve and its evaluator.
        void DeleteTransformation();
        // Source -1, not inverted, Mul, amount 1 (edited and processing),
        // no curve.
        void Clear();
        // x inverted (1 - x) when set, then through the curve when it is on.
        // Audio thread.
        double TransformValue(double x);
        // The same for count values; out may be in. Audio thread.
        void TransformValues(float* out, float const* in, int count);
        // Would TransformValues change anything.
        bool Transforms() const { return invert || (transformationEnabled && transformation); }

        std::int32_t source = -1;
        bool invert = false;
        std::int32_t op = MModulationProcessorOp::Mul;
        MParameterDoubleT<MValueScalePower11T<MValuePercents, 2>, double> amount;
        bool transformationEnabled = false;
        MLock synchronizer;
        std::unique_ptr<MEnvelope> transformation;
        std::unique_ptr<MEnvelopeComputer> transformationComputer;
    };

    MModulationProcessorData() = default;
    MModulationProcessorData(MModulationProcessorData const&) = delete;
    MModulationProcessorData& operator=(MModulationProcessorData const&) = delete;

    // Row r (letters A to D), slot s (1 to 4); built row by row.
    Item items[Rows][Slots];
    // Per row: the first slot is mapped from 0..1 to -1..1.
    bool upAndDown[Rows] = {};
    MParameterDoubleT<MValueModulationProcessorDepth, double> depth;
    MParameterDoubleT<MValueScaleSqrT<MValuePercents>, double> analogDrift;
};
