/*
 * Turns a generator's parameter values, one double per table row, into a typed record and that
 * record into network settings, and judges how far two states differ. FromRows fills the record
 * and MakeGeneratorSettings maps it to what the network is generated from. The engine then asks
 * SameCompileInputs whether the algorithm text must be compiled again, and KeepsDelays whether the
 * running network can go on with new coefficients.
 */
#include "reverb/late/MLateGeneratorValues.h"

#include <cmath>

#include "reverb/late/MLateAlgorithmText.h"
#include "reverb/late/MLateGeneratorParameterTable.h"

namespace
{
bool SameReal(double a, double b) noexcept
{
    // The tolerance is absolute, whatever the size of the values. A NaN on either side compares as
    // different, even with another NaN.
    return std::fabs(a - b) < 1e-10;
}
} // namespace

namespace
{
// The rows FromRows reads, by identifier base: one list gives the names
// and their texts.
// clang-format off
#define DRIFT_LATE_VALUE_IDS(X)                                                                                        \
    X(Late) X(ComplexityL) X(Param1L) X(Param2L) X(Param3L) X(PanicL) X(SeedL) X(LengthL) X(SizeL) X(DelayMinL)        \
    X(DelayMaxL) X(PitchShiftL) X(FocusDelayL) X(FocusInL) X(FocusOutL) X(WidthDelayL) X(WidthInL) X(WidthOutL)        \
    X(OrderDelayL) X(OrderInL) X(OrderOutL) X(DampLowEnabledL) X(DampHighEnabledL) X(DampLowL) X(DampHighL)            \
    X(DampLowFL) X(DampHighFL) X(DampLowQL) X(DampHighQL) X(DampLowSparseL) X(DampHighSparseL) X(UnrelatedL)           \
    X(UnrelatedSeedL)
// clang-format on

#define DRIFT_LATE_VALUE_NAME(id) id,
#define DRIFT_LATE_VALUE_TEXT(id) #id,
// Scoped: a neighbour in a unity batch may use the same short names.
enum class ValueId
{
    // Each name expands with its own comma, so Count comes after the last one and equals the
    // number of names.
    DRIFT_LATE_VALUE_IDS(DRIFT_LATE_VALUE_NAME) Count
};
constexpr int ValueIdCount = static_cast<int>(ValueId::Count);
// Expanded from the same list, so the text at index k belongs to the enumerator of value k.
constexpr char const* ValueIds[ValueIdCount] = {DRIFT_LATE_VALUE_IDS(DRIFT_LATE_VALUE_TEXT)};
#undef DRIFT_LATE_VALUE_TEXT
#undef DRIFT_LATE_VALUE_NAME
#undef DRIFT_LATE_VALUE_IDS

// Their rows, looked up once: the audio thread collects the values on
// every change, and finding 33 names among the table's rows by comparing
// texts each time cost more than the rest of the collection.
struct ValueRows
{
    // FromRows uses these as indexes without a check, so every name in the list has to exist in
    // the table: Find gives -1 for one that does not.
    int row[ValueIdCount];
    ValueRows()
    {
        for (int k = 0; k < ValueIdCount; ++k)
            row[k] = MLateParameterTable::Find(ValueIds[k]);
    }
};
} // namespace

MLateGeneratorValues MLateGeneratorValues::FromRows(double const* rows, MStringT<60> const& algorithm)
{
    // Made by the first call, the set-up's (before any block).
    static ValueRows const table;
    auto const at = [rows](ValueId id)
    {
        return rows[table.row[static_cast<int>(id)]];
    };
    auto const on = [&at](ValueId id)
    {
        return at(id) >= 0.5;
    };
    auto const whole = [&at](ValueId id)
    {
        // Rounds to nearest, halves away from zero: 7.9999998 gives 8, where a bare cast would
        // give 7.
        return static_cast<int>(std::lround(at(id)));
    };
    using enum ValueId;
    MLateGeneratorValues v;
    v.enabled = on(Late);
    v.algorithm = algorithm;
    v.complexity = whole(ComplexityL);
    v.parameters[0] = at(Param1L);
    v.parameters[1] = at(Param2L);
    v.parameters[2] = at(Param3L);
    v.panic = whole(PanicL);
    v.seed = whole(SeedL);
    v.length = at(LengthL);
    v.size = at(SizeL);
    v.delayMin = at(DelayMinL);
    v.delayMax = at(DelayMaxL);
    v.pitchShift = at(PitchShiftL);
    // The order delays, inputs, outputs is a contract with MakeGeneratorSettings, which reads
    // indexes 0, 1 and 2 by that meaning.
    ValueId const focus[3] = {FocusDelayL, FocusInL, FocusOutL};
    ValueId const width[3] = {WidthDelayL, WidthInL, WidthOutL};
    ValueId const order[3] = {OrderDelayL, OrderInL, OrderOutL};
    for (int k = 0; k < 3; ++k)
    {
        v.focus[k] = at(focus[k]);
        v.width[k] = at(width[k]);
        v.order[k] = whole(order[k]);
    }
    ValueId const enabled[2] = {DampLowEnabledL, DampHighEnabledL};
    ValueId const gain[2] = {DampLowL, DampHighL};
    ValueId const frequency[2] = {DampLowFL, DampHighFL};
    ValueId const q[2] = {DampLowQL, DampHighQL};
    ValueId const sparse[2] = {DampLowSparseL, DampHighSparseL};
    for (int k = 0; k < 2; ++k)
    {
        v.dampEnabled[k] = on(enabled[k]);
        v.dampGain[k] = at(gain[k]);
        v.dampFrequency[k] = at(frequency[k]);
        v.dampQ[k] = at(q[k]);
        v.dampSparse[k] = whole(sparse[k]);
    }
    v.channelsUnrelated = on(UnrelatedL);
    v.channelSeedsUnrelated = on(UnrelatedSeedL);
    return v;
}

// Panic is not compared here and does not reach the generator settings either, so a caller has to
// compare it separately, as the engine does.
bool MLateGeneratorValues::SameCompileInputs(MLateGeneratorValues const& other) const noexcept
{
    return complexity == other.complexity && SameReal(parameters[0], other.parameters[0]) &&
           SameReal(parameters[1], other.parameters[1]) && SameReal(parameters[2], other.parameters[2]) &&
           MLateAlgorithmText::SameText(algorithm, other.algorithm);
}

MRS::GeneratorSettings MakeGeneratorSettings(MLateGeneratorValues const& v, double sampleRate, int channels)
{
    MRS::GeneratorSettings g;
    g.channelsUnrelated = v.channelsUnrelated;
    g.channelSeedsUnrelated = v.channelSeedsUnrelated;
    g.fixed48kHz = false;
    g.complexity = v.complexity;
    g.length = v.length;
    g.sampleRate = sampleRate;
    g.channels = channels;
    g.size = v.size;
    g.seed = v.seed;
    // A delay focus of -1 as the user sets it becomes 1 here, and an input focus of 4 becomes -4.
    g.delayFocus = -v.focus[0];
    g.inputFocus = -v.focus[1];
    g.outputFocus = -v.focus[2];
    g.delayWidth = v.width[0];
    g.inputWidth = v.width[1];
    g.outputWidth = v.width[2];
    g.delayMin = v.delayMin;
    g.delayMax = v.delayMax;
    g.delayOrder = v.order[0];
    g.inputOrder = v.order[1];
    g.outputOrder = v.order[2];
    for (int k = 0; k < 2; ++k)
    {
        g.dampEnabled[k] = v.dampEnabled[k];
        // A switched-off filter keeps the fresh settings' values, so moving its controls while it
        // is off yields identical settings.
        if (!v.dampEnabled[k])
            continue;
        g.dampFrequency[k] = v.dampFrequency[k];
        g.dampQ[k] = v.dampQ[k];
        g.dampGain[k] = v.dampGain[k];
        g.dampSparse[k] = v.dampSparse[k];
    }
    g.pitchShift = v.pitchShift;
    return g;
}

// Works by exclusion: the fields copied from b cannot cause a difference, so whatever is left
// decides. Length going from 2 to 3 still gives true, while size going from 0.5 to 0.6 gives
// false. A field should be added to the copies only if it moves no delay.
bool KeepsDelays(MRS::GeneratorSettings const& a, MRS::GeneratorSettings const& b) noexcept
{
    // a with b's coefficients: equal to b when nothing that places a delay
    // or counts the requirements changed.
    MRS::GeneratorSettings x = a;
    x.length = b.length;
    x.inputFocus = b.inputFocus;
    x.outputFocus = b.outputFocus;
    x.inputWidth = b.inputWidth;
    x.outputWidth = b.outputWidth;
    x.inputOrder = b.inputOrder;
    x.outputOrder = b.outputOrder;
    for (int k = 0; k < 2; ++k)
    {
        // The switch is copied too, so turning a dampening filter on or off counts as a change of
        // coefficients.
        x.dampEnabled[k] = b.dampEnabled[k];
        x.dampFrequency[k] = b.dampFrequency[k];
        x.dampQ[k] = b.dampQ[k];
        x.dampGain[k] = b.dampGain[k];
        x.dampSparse[k] = b.dampSparse[k];
    }
    x.pitchShift = b.pitchShift;
    return x.channels == b.channels && x.EqualsForGeneration(b);
}
