// Per-voice generation of the modulation processor: the slot transforms, the
// ops, the block and single-value forms and the analog drift. Audio thread:
// nothing here allocates once the scratch blocks are reserved for the block
// length, and the only locks taken are the curve locks, which Store alone
// shares and which never overlaps a block.

#include <algorithm>
#include <cmath>

#include "MAccelerate.h"
#include "core/MPluginShared.h"
#include "core/MVoiceInfo.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MModulationKernels.h"
#include "modulation/MModulationManager.h"
#include "modulation/MModulationProcessor.h"
#include "modulation/MModulationSource.h"

namespace
{
// Drift amounts at or below this count as off, so neither the block form nor the single-value form
// draws random values for them.
constexpr double DriftThreshold = 1e-8;

// vDSP lengths are unsigned, so a negative n would turn into a huge count; the block entry points
// return before they get here with n below 1.
vDSP_Length Length(int n)
{
    return static_cast<vDSP_Length>(n);
}

void Fill(float* out, int n, float value)
{
    vDSP_vfill(&value, out, 1, Length(n));
}

void Scale(float* out, int n, float factor)
{
    vDSP_vsmul(out, 1, &factor, out, 1, Length(n));
}

// The op of a slot whose value v is the same for the whole block.
void ApplyConstantOp(int op, float* target, int n, double v, double a)
{
    // The float copies serve the kernels; Mul works out its factor in double from v and a and
    // narrows only the result.
    float const fv = static_cast<float>(v);
    float const fa = static_cast<float>(a);
    switch (op)
    {
    case MModulationProcessorOp::Mul:
        // A constant Mul is one factor for the whole block. With a = 0.5 and v = 0.5 it is 1 - 0.5
        // + 0.25 = 0.75; with a = 0 it is 1 and the row stays as it was.
        Scale(target, n, static_cast<float>(1.0 - std::fabs(a) + a * v));
        break;
    case MModulationProcessorOp::Add:
        MModulationOp_Add_FloatPtr(target, n, fv, fa);
        break;
    case MModulationProcessorOp::Sub:
        MModulationOp_Sub_FloatPtr(target, n, fv, fa);
        break;
    case MModulationProcessorOp::Max:
        MModulationOp_Max_FloatPtr(target, n, fv, fa);
        break;
    case MModulationProcessorOp::Min:
        MModulationOp_Min_FloatPtr(target, n, fv, fa);
        break;
    default:
        break;
    }
}

// The op of a slot with one value per sample.
void ApplyStreamOp(int op, float* target, float const* s, int n, float a)
{
    switch (op)
    {
    case MModulationProcessorOp::Mul:
        MModulationOp_Var_Mul_FloatPtr(target, s, n, a);
        break;
    case MModulationProcessorOp::Add:
        MModulationOp_Var_Add_FloatPtr(target, s, n, a);
        break;
    case MModulationProcessorOp::Sub:
        MModulationOp_Var_Sub_FloatPtr(target, s, n, a);
        break;
    case MModulationProcessorOp::Max:
        MModulationOp_Var_Max_FloatPtr(target, s, n, a);
        break;
    case MModulationProcessorOp::Min:
        MModulationOp_Var_Min_FloatPtr(target, s, n, a);
        break;
    default:
        break;
    }
}

// The op in double precision (single-value form).
double ApplyOp(int op, double d, double v, double a)
{
    switch (op)
    {
    case MModulationProcessorOp::Mul:
        return d + a * (v * d - d);
    case MModulationProcessorOp::Add:
        return d + a * v;
    case MModulationProcessorOp::Sub:
        return d - a * v;
    case MModulationProcessorOp::Max:
        return d + a * (std::max(v, d) - d);
    case MModulationProcessorOp::Min:
        return d + a * (std::min(v, d) - d);
    default:
        return d;
    }
}

// The voice's state of a source (null without one).
void* StateOf(MVoiceInfo const& voice, int source)
{
    // The index is not tested here: call this only for a slot that UsableSource accepted, since
    // that is where the index is checked against the voice's streams.
    return voice.modulation.streams[static_cast<std::size_t>(source)]->State();
}

// ratio wrapped into [0, 1) or limited to 0..1.
double Settle(double m, bool circular)
{
    // Circular takes 1.25 to 0.25 and -0.25 to 0.75, and exactly 1 becomes 0. Otherwise the same
    // two values end at 1 and 0.
    return circular ? m - std::floor(m) : std::clamp(m, 0.0, 1.0);
}
} // namespace

// ---------------------------------------------------------------------------
// Slot transforms

double MModulationProcessorData::Item::TransformValue(double x)
{
    // Inversion comes before the curve, so the curve is read at 1 - x. TransformValues keeps the
    // same order, which makes constant and streamed sources agree.
    double y = invert ? 1.0 - x : x;
    if (transformationEnabled && transformation)
    {
        MLockerT<1> lock(synchronizer);
        // The evaluator is set up again for each call, under the lock, so that it reads the curve
        // as it stands now.
        transformationComputer->Initialize(*transformation, 0, 0);
        y = transformationComputer->Get(y);
    }
    return y;
}

void MModulationProcessorData::Item::TransformValues(float* out, float const* in, int count)
{
    // In place and without inversion there is nothing to move, and std::copy must not be given an
    // output that starts inside its input. From here on the values are in out, where the curve is
    // then applied in place.
    if (invert)
        MArray_SubtractFrom_FloatPtr(out, in, count, 1.0f);
    else if (out != in)
        std::copy(in, in + count, out);
    if (transformationEnabled && transformation)
    {
        MLockerT<1> lock(synchronizer);
        transformationComputer->Initialize(*transformation, 0, 0);
        transformationComputer->GetByIndices(out, out, count);
    }
}

// ---------------------------------------------------------------------------
// Tests of the matrix

bool MModulationProcessor::IsAnalogDriftEnabled() const
{
    // A missing manager or missing shared settings mean no drift. DriftAmount and AddDrift rely on
    // this answer, because they use both without testing them.
    MPluginShared const* shared = manager != nullptr ? manager->GetShared() : nullptr;
    return shared != nullptr && shared->analogDrift && !shared->analogDriftBlocked &&
           data->analogDrift.GetProcessingValue() > DriftThreshold;
}

double MModulationProcessor::DriftAmount() const
{
    // Call only while IsAnalogDriftEnabled is true. The shared depth scales the amount here but
    // has no part in the threshold test.
    return data->analogDrift.GetProcessingValue() * manager->GetShared()->analogDriftDepth;
}

// True only when no slot can vary: each one's source must carry the constant flag or be switched
// off. Drift makes the answer false whatever the slots hold, and so does a slot without a source.
// With no rows and no drift it is true.
bool MModulationProcessor::IsConstantAlways() const
{
    if (IsAnalogDriftEnabled())
        return false;
    for (int r = 0; r < rowCount; ++r)
        for (int s = 0; s < slotCounts[r]; ++s)
        {
            MModulationSource const* source = SourceOf(data->items[r][s]);
            if (source == nullptr)
                return false;
            if (!source->IsConstant() && !source->IsOff())
                return false;
        }
    return true;
}

bool MModulationProcessor::Modulates() const
{
    // Drift alone is enough: an enabled processor without rows still moves the value.
    return enabled && (rowCount >= 1 || IsAnalogDriftEnabled());
}

// Null means the slot is passed over: no source, an index beyond the streams this voice holds, or
// a source that is switched off. A non-null result also guarantees that the voice's stream entry
// can be indexed, which StateOf needs.
MModulationSource* MModulationProcessor::UsableSource(MVoiceInfo const& voice,
                                                      MModulationProcessorData::Item const& item) const
{
    MModulationSource* const source = SourceOf(item);
    if (source == nullptr || static_cast<std::size_t>(item.source) >= voice.modulation.streams.size() ||
        source->IsOff())
        return nullptr;
    return source;
}

// The contents are not cleared, and the pointer holds only until the same block grows. Rows,
// transformed streams and finished offsets use three separate blocks because they are in use at
// the same time.
float* MModulationProcessor::Scratch(std::vector<float>& block, int n)
{
    // Reserved at set-up; only a block longer than that makes room here.
    if (block.size() < static_cast<std::size_t>(n))
        block.resize(static_cast<std::size_t>(n));
    return block.data();
}

// ---------------------------------------------------------------------------
// Block form

void MModulationProcessor::GenerateModulationValues(MVoiceInfo const& voice, float* out, int n)
{
    // Overwrites out with the offsets of one block. The order is fixed: rows are built and summed,
    // the sum goes through the processor's curve, then depth scales it, and drift comes last so
    // that neither curve nor depth touches it.
    if (n <= 0)
        return;
    bool const active = enabled && rowCount >= 1;
    bool const drift = IsAnalogDriftEnabled();
    // Cleared before anything else, because a first row without a usable source writes nothing and
    // the later rows and the drift add to what is there.
    vDSP_vclr(out, 1, Length(n));
    if (!active)
    {
        if (drift)
            AddDrift(voice, out, n);
        return;
    }
    float* const rowTarget = Scratch(rowBlock, n);
    for (int r = 0; r < rowCount; ++r)
    {
        // Row 0 is built straight in out, which nothing has been added to yet. Later rows need
        // their own block, since their Mul, Max and Min must see only their own row and not the
        // sum so far.
        float* const target = r == 0 ? out : rowTarget;
        MModulationProcessorData::Item& first = data->items[r][0];
        // The first slot starts the row. If it is unusable the whole row is skipped, even when its
        // other slots have sources.
        MModulationSource* const source = slotCounts[r] >= 1 ? UsableSource(voice, first) : nullptr;
        if (source == nullptr)
            continue; // row 0 stays at zeros; later rows add nothing
        double const a = first.amount.GetProcessingValue();
        void* const state = StateOf(voice, first.source);
        double constant = 0.0;
        // A constant source costs one evaluation and a fill instead of a stream. The value found
        // here is handed on to GetValue as its last argument.
        if (source->GetConstantValue(voice, state, n, constant))
        {
            double w = first.TransformValue(source->GetValue(voice, state, parameter, n, 1, constant));
            // The mapping comes before the amount, so the amount scales around zero: w = 0.25
            // becomes -0.5, and with a = 0.5 the row holds -0.25.
            if (data->upAndDown[r])
                w = 2.0 * w - 1.0;
            Fill(target, n, static_cast<float>(w * a));
        }
        else
        {
            float const* const s = manager->GetStream(voice, parameter, first.source, n);
            first.TransformValues(target, s, n);
            // The mapping and the amount are done in one pass as 2a x - a, which equals a (2x -
            // 1). For x = 0.25 and a = 0.5 that is 0.25 - 0.5 = -0.25, as in the constant branch.
            // Without the mapping, an amount of 1 skips the scaling.
            float const fa = static_cast<float>(a);
            if (data->upAndDown[r])
                MArray_MultiplyThenAdd_FloatPtr(target, target, n, static_cast<float>(2.0 * a), -fa);
            else if (std::fabs(fa - 1.0f) >= 1e-10f)
                Scale(target, n, fa);
        }

        for (int k = 1; k < slotCounts[r]; ++k)
        {
            // Slots fold in from left to right, each working on the result of those before it, so
            // their order matters once the ops differ. An unusable slot leaves the row as it is.
            MModulationProcessorData::Item& item = data->items[r][k];
            MModulationSource* const slotSource = UsableSource(voice, item);
            if (slotSource == nullptr)
                continue;
            double const amount = item.amount.GetProcessingValue();
            void* const slotState = StateOf(voice, item.source);
            if (slotSource->GetConstantValue(voice, slotState, n, constant))
            {
                double const w = item.TransformValue(slotSource->GetValue(voice, slotState, parameter, n, 1, constant));
                ApplyConstantOp(item.op, target, n, w, amount);
            }
            else
            {
                float const* s = manager->GetStream(voice, parameter, item.source, n);
                // The manager's stream is read only, so a slot that alters it works on a copy. The
                // copy cannot go to target, which holds the row so far.
                if (item.invert || item.transformationEnabled)
                {
                    float* const transformed = Scratch(streamBlock, n);
                    item.TransformValues(transformed, s, n);
                    s = transformed;
                }
                ApplyStreamOp(item.op, target, s, n, static_cast<float>(amount));
            }
        }
        // Row 0 is already in out; adding it here would double it.
        if (r > 0)
            vDSP_vadd(out, 1, target, 1, out, 1, Length(n));
    }

    // This is the processor's own curve with its own lock, apart from the slots' curves. It shapes
    // the sum of all rows.
    if (transformationEnabled)
    {
        MLockerT<1> lock(synchronizer);
        transformationComputer.Initialize(transformation, 0, 0);
        transformationComputer.GetByIndices(out, out, n);
    }
    Scale(out, n, static_cast<float>(data->depth.GetProcessingValue()));
    if (drift)
        AddDrift(voice, out, n);
}

void MModulationProcessor::AddDrift(MVoiceInfo const& voice, float* out, int n)
{
    // Drift is a smooth random curve through four points, of which p1 and p2 bound the current
    // segment. Points and phase live in the voice's state, so the curve runs on from block to
    // block.
    MAnalogDriftState& state = *voice.modulation.GetNextAnalogDriftState(voice);
    double const amount = DriftAmount();
    // The speed setting is exponential: 0 gives 0.5, 0.5 gives 2 and 1 gives 8. Two points pass
    // per unit of rate and second, so 0.5 at 48000 Hz steps by 4 / 48000 and reaches a new point
    // every 12000 samples.
    double const rate = std::exp2(4.0 * manager->GetShared()->analogDriftSpeed - 1.0);
    double const sampleRate = manager->GetProcessingSampleRate();
    // Without a rate the curve holds still.
    double const step = sampleRate > 0.0 ? 2.0 * rate / sampleRate : 0.0;
    // The last step of the previous block may have taken the phase past 1. Cut to exactly 1, it
    // still brings in a new point on the first sample below.
    double phase = std::clamp(state.phase, 0.0, 1.0);
    float p0 = state.p0;
    float p1 = state.p1;
    float p2 = state.p2;
    float p3 = state.p3;
    float const scale = static_cast<float>(2.0 * amount);
    for (int i = 0; i < n; ++i)
    {
        // At the end of a segment the points move down by one and a random one enters. The new
        // segment starts at the old p2, so the curve has no jump.
        if (phase >= 1.0)
        {
            phase -= std::floor(phase);
            p0 = p1;
            p1 = p2;
            p2 = p3;
            p3 = static_cast<float>(voice.DrawRandom());
        }
        float const t = static_cast<float>(phase);
        // The Catmull-Rom segment between p1 and p2.
        float y = p1 + t * (0.5f * (p2 - p0) + t * (p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3 +
                                                    t * (0.5f * (3.0f * p1 - p0 - 3.0f * p2 + p3))));
        // The curve can overshoot its points: 0, 1, 1, 0 gives 1.125 at t = 0.5. The limit keeps y
        // in 0..1, so the offset stays within plus or minus amount.
        y = std::clamp(y, 0.0f, 1.0f);
        out[i] += (y - 0.5f) * scale;
        phase += step;
    }
    state.phase = phase;
    state.p0 = p0;
    state.p1 = p1;
    state.p2 = p2;
    state.p3 = p3;
}

template <class F>
void MModulationProcessor::GenerateModulation(MVoiceInfo const& voice, F* values, int n)
{
    // Starting at 0 always makes the offsets anew, so each call of this form generates a whole
    // block.
    GenerateModulation(voice, values, 0, n, n);
}

// The template's body is in this source file, so the float form must be instantiated here for
// other units to link to it.
template void MModulationProcessor::GenerateModulation<float>(MVoiceInfo const&, float*, int);

// Modulates a window of a block of n samples. values points at the window's first sample, not at
// the block's: first = 64 and count = 64 add offsets 64 to 127 to values 0 to 63. A window that
// runs past the block is cut, and a negative first does nothing.
void MModulationProcessor::GenerateModulation(MVoiceInfo const& voice, float* values, int first, int count, int n)
{
    count = std::min(count, n - first);
    if (count <= 0 || first < 0 || !Modulates())
        return;
    float* const offsets = Scratch(offsetBlock, n);
    // The offsets are made once for the block and then shared by its later windows. Generating
    // them for each window would move the drift on by a whole block each time and break the curve
    // between windows. Another voice, block serial or block length also makes them anew.
    bool const fresh =
        first == 0 || offsetVoice != &voice || offsetSerial != voice.modulation.blockSerial || offsetCount != n;
    if (fresh)
    {
        GenerateModulationValues(voice, offsets, n);
        offsetVoice = &voice;
        offsetSerial = voice.modulation.blockSerial;
        offsetCount = n;
    }
    vDSP_vadd(values, 1, offsets + first, 1, values, 1, Length(count));
    // The sum can leave 0..1, so it is wrapped or limited here as Settle does for a single value.
    if (circular)
        MArray_Mod1_FloatPtr(values, values, count);
    else
        MArray_Limit_FloatPtr(values, values, count, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// Single-value form

double MModulationProcessor::GetModulationValue(MVoiceInfo const& voice, int n)
{
    bool const active = enabled && rowCount >= 1;
    bool const drift = IsAnalogDriftEnabled();
    if (!active && !drift)
        return 0.0;
    double sum = 0.0;
    if (active)
    {
        for (int r = 0; r < rowCount; ++r)
        {
            MModulationProcessorData::Item& first = data->items[r][0];
            MModulationSource* const source = slotCounts[r] >= 1 ? UsableSource(voice, first) : nullptr;
            if (source == nullptr)
                continue;
            // Until the loop over rows ends, sum holds the earlier rows only, and each source
            // receives it as its last argument; for row 0 it is 0.
            double w =
                first.TransformValue(source->GetValue(voice, StateOf(voice, first.source), parameter, n, 1, sum));
            if (data->upAndDown[r])
                w = 2.0 * w - 1.0;
            double row = w * first.amount.GetProcessingValue();
            for (int k = 1; k < slotCounts[r]; ++k)
            {
                MModulationProcessorData::Item& item = data->items[r][k];
                MModulationSource* const slotSource = UsableSource(voice, item);
                if (slotSource == nullptr)
                    continue;
                double const v =
                    item.TransformValue(slotSource->GetValue(voice, StateOf(voice, item.source), parameter, n, 1, sum));
                row = ApplyOp(item.op, row, v, item.amount.GetProcessingValue());
            }
            sum += row;
        }
        if (transformationEnabled)
        {
            MLockerT<1> lock(synchronizer);
            transformationComputer.Initialize(transformation, 0, 0);
            sum = transformationComputer.Get(sum);
        }
        sum *= data->depth.GetProcessingValue();
    }
    // A single value has no curve to follow, so the drift is one fresh draw around zero: a draw of
    // 0.75 with amount 0.1 adds 0.05. Two calls in a row therefore differ while drift is on.
    if (drift)
        sum += (voice.DrawRandom() - 0.5) * 2.0 * DriftAmount();
    return sum;
}

double MModulationProcessor::GetModulationValue(double ratio, MVoiceInfo const& voice, int n)
{
    // With ratio 0.9 and a modulation of 0.3 the result is 0.2 when circular and 1 otherwise.
    return Settle(ratio + GetModulationValue(voice, n), circular);
}
