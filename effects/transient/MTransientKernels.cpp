// The block kernels of the transient shaper and the table that picks one.
//
// One template over the eight flags; combinations whose flags change nothing
// share a body (the difference law and the "Transients" output ignore the
// transformation, attack and sustain switches), so 96 bodies serve the 216
// combinations. Every body is instantiated here and nowhere else.
//
// Per channel and sample, in double precision over single-precision
// buffers: the first stage turns the detector's power value into an
// amplitude R (a one-pole smoother, or a moving window over the powers, then
// the square root), the second stage smooths R into the level E (a one-pole
// smoother, or a moving window over R in single precision), floored at
// 1e-8. The change from the previous level P to E decides attack (rising)
// or sustain and the gain g:
//
//   difference law: o = (E - P) Sensitivity; attack (o >= 0)
//                   g = 1 + min(o, 1) AttackFactor; sustain
//                   g = max(0, 1 - o SustainFactor);
//   ratio law:      r = E / P, u = (r - 1) Sensitivity + 1; attack (r > 1)
//                   g = min(u, AttackCeiling)^AttackFactor, or through the
//                   curve exp(T(ln min(u, AttackCeiling) AttackFactor
//                   TransformInputScale) TransformOutputScale); sustain
//                   g = max(u, SustainFloor)^SustainFactor; a side that is
//                   not active has g = 1.
//
// The sustain gain of the difference law stops at 0: a level falling faster
// than 1 / SustainFactor per unit of o would otherwise turn the sustain's
// polarity over.

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "MAccelerate.h"
#include "transient/MTransientPlugin.h"

namespace
{

constexpr double LevelFloor = 1e-8;

// A one-pole stage with its record's values in registers for the block.
class Smoother
{
public:
    explicit Smoother(MRMSApproximation& record)
        : record(record), state(record.State), input(record.InputCoefficient), feedback(record.FeedbackCoefficient)
    {
    }
    double Step(double v)
    {
        state = input * v + feedback * state;
        return state;
    }
    double Current() const { return state; }
    void Store() const { record.State = state; }

private:
    MRMSApproximation& record;
    double state;
    double const input;
    double const feedback;
};

// A moving window with its position and sum in registers for the block;
// its ring holds at least one value.
class Window
{
public:
    explicit Window(MRMS& window)
        : window(window), ring(window.ring.GetData()), length(window.ring.GetCount()), position(window.position),
          sum(window.sum), scale(window.scale)
    {
    }
    // Pushes v and returns the mean.
    double Push(float v)
    {
        float const old = ring[position];
        ring[position] = v;
        sum = (sum - static_cast<double>(old)) + static_cast<double>(v);
        if (++position >= length)
            position -= length;
        return sum * scale;
    }
    double Mean() const { return sum * scale; }
    void Store() const
    {
        window.position = position;
        window.sum = sum;
    }

private:
    MRMS& window;
    float* const ring;
    int const length;
    int position;
    double sum;
    double const scale;
};

template <bool Windowed>
using StageOf = std::conditional_t<Windowed, Window, Smoother>;

// The flags of table position index: ((((OutputMode 2 + Saturate) 2 +
// LevelIndependent) 3 + detector) 3 + attack) 2 + SustainActive, with the
// detector pairs (WindowedPower, WindowedLevel) (0, 0), (1, 1), (0, 1) and
// the attack pairs (Transform, AttackActive) (0, 0), (0, 1), (1, 1).
struct Flags
{
    int outputMode, saturate, levelIndependent, windowedPower, windowedLevel, transform, attack, sustain;
};

constexpr int CombinationCount = 3 * 2 * 2 * 3 * 3 * 2;

constexpr Flags FlagsAt(int index)
{
    int const sustain = index % 2;
    index /= 2;
    int const attack = index % 3;
    index /= 3;
    int const detector = index % 3;
    index /= 3;
    int const levelIndependent = index % 2;
    index /= 2;
    int const saturate = index % 2;
    index /= 2;
    return {index,
            saturate,
            levelIndependent,
            detector == 1 ? 1 : 0,
            detector != 0 ? 1 : 0,
            attack == 2 ? 1 : 0,
            attack != 0 ? 1 : 0,
            sustain};
}

constexpr int IndexOf(Flags const& f)
{
    int const detector = f.windowedPower != 0 ? 1 : (f.windowedLevel != 0 ? 2 : 0);
    int const attack = f.attack != 0 ? (f.transform != 0 ? 2 : 1) : 0;
    return ((((f.outputMode * 2 + f.saturate) * 2 + f.levelIndependent) * 3 + detector) * 3 + attack) * 2 + f.sustain;
}

// The combination whose body serves these flags: the switches without
// effect taken as off.
constexpr Flags BodyFlags(Flags f)
{
    if (f.levelIndependent == 0 || f.outputMode == MTransientPlugin::MOutputMode::Transients)
        f.transform = f.attack = f.sustain = 0;
    return f;
}

template <int Index>
constexpr MTransientPlugin::Kernel KernelAt()
{
    constexpr Flags f = BodyFlags(FlagsAt(Index));
    return &MTransientPlugin::ProcessBlock<f.outputMode, f.saturate, f.levelIndependent, f.windowedPower,
                                           f.windowedLevel, f.transform, f.attack, f.sustain>;
}

template <std::size_t... I>
constexpr std::array<MTransientPlugin::Kernel, CombinationCount> MakeKernels(std::index_sequence<I...>)
{
    return {{KernelAt<static_cast<int>(I)>()...}};
}

constexpr std::array<MTransientPlugin::Kernel, CombinationCount> Kernels =
    MakeKernels(std::make_index_sequence<CombinationCount>());

constexpr int CountBodies()
{
    int bodies = 0;
    for (int i = 0; i < CombinationCount; ++i)
        bodies += IndexOf(BodyFlags(FlagsAt(i))) == i ? 1 : 0;
    return bodies;
}

} // namespace

MTransientPlugin::Kernel MTransientPlugin::SelectKernel(MKernelFlags const& flags)
{
    Flags f{};
    f.outputMode =
        flags.OutputMode >= MOutputMode::Normal && flags.OutputMode < MOutputMode::Count ? flags.OutputMode : 0;
    f.saturate = flags.Saturate ? 1 : 0;
    f.levelIndependent = flags.LevelIndependent ? 1 : 0;
    // A windowed first stage comes only with a windowed second one.
    f.windowedPower = flags.WindowedPower ? 1 : 0;
    f.windowedLevel = flags.WindowedLevel || flags.WindowedPower ? 1 : 0;
    f.attack = flags.AttackActive ? 1 : 0;
    f.transform = flags.Transform && flags.AttackActive ? 1 : 0;
    f.sustain = flags.SustainActive ? 1 : 0;
    return Kernels[static_cast<std::size_t>(IndexOf(f))];
}

int MTransientPlugin::GetKernelCombinationCount()
{
    return CombinationCount;
}

int MTransientPlugin::GetKernelBodyCount()
{
    return CountBodies();
}

template <int OutputMode, int Saturate, int LevelIndependent, int WindowedPower, int WindowedLevel, int Transform,
          int AttackActive, int SustainActive>
void MTransientPlugin::ProcessBlock(MVoice& voice, float** in, float** detector, float** out, int count,
                                    float saturationAmount)
{
    static_assert(Transform == 0 || AttackActive != 0, "the curve shapes only an active attack");
    if (count <= 0)
        return;
    constexpr bool Normal = OutputMode == MOutputMode::Normal;
    constexpr bool Difference = OutputMode == MOutputMode::Difference;
    constexpr bool Transients = OutputMode == MOutputMode::Transients;
    // Only "Normal" sends the added attack part through the saturation.
    constexpr bool SplitAttack = Saturate != 0 && Normal;

    double const sensitivity = Sensitivity;
    double const attackFactor = AttackFactor;
    double const sustainFactor = SustainFactor;
    double const riseCeiling = AttackCeiling;
    double const fallFloor = SustainFloor;
    double const curveInput = AttackFactor * TransformInputScale;
    double const curveOutput = TransformOutputScale;
    // AttackCeiling is never exactly 1 (AnyChangeNotify moves it).
    double const normaliser = Transients && LevelIndependent != 0 ? 1.0 / (AttackCeiling - 1.0) : 0.0;
    float* const attackPart = kernelAttack;
    float* const dryPart = kernelDry;

    for (int c = 0; c < GetKernelChannelCount(voice); ++c)
    {
        float const* const x = in[c];
        float const* const power = detector[c];
        float* const y = out[c];
        if constexpr (Saturate != 0)
        {
            vDSP_vclr(attackPart, 1, static_cast<vDSP_Length>(count));
            vDSP_vclr(dryPart, 1, static_cast<vDSP_Length>(count));
        }
        StageOf<WindowedPower != 0> first = [&]() -> StageOf<WindowedPower != 0>
        {
            if constexpr (WindowedPower != 0)
                return Window(voice.PowerWindows[c]);
            else
                return Smoother(voice.PowerSmoothers[c]);
        }();
        StageOf<WindowedLevel != 0> second = [&]() -> StageOf<WindowedLevel != 0>
        {
            if constexpr (WindowedLevel != 0)
                return Window(voice.LevelWindows[c]);
            else
                return Smoother(voice.LevelSmoothers[c]);
        }();
        double previous;
        if constexpr (WindowedLevel != 0)
            previous = std::max(second.Mean(), LevelFloor);
        else
            previous = std::max(second.Current(), LevelFloor);

        for (int j = 0; j < count; ++j)
        {
            double amplitude;
            if constexpr (WindowedPower != 0)
                amplitude = std::sqrt(std::max(first.Push(power[j]), 0.0));
            else
                amplitude = std::sqrt(first.Step(static_cast<double>(power[j])));
            double level;
            if constexpr (WindowedLevel != 0)
                level = second.Push(static_cast<float>(amplitude));
            else
                level = second.Step(amplitude);
            double const e = std::max(level, LevelFloor);
            float const sample = x[j];
            double const v = static_cast<double>(sample);

            if constexpr (LevelIndependent == 0)
            {
                double const o = (e - previous) * sensitivity;
                if constexpr (Transients)
                    y[j] = static_cast<float>(v * std::min(o, 1.0));
                else if (o >= 0.0)
                {
                    double const added = std::min(o, 1.0) * attackFactor;
                    if constexpr (SplitAttack)
                    {
                        attackPart[j] = static_cast<float>(added) * sample;
                        dryPart[j] = sample;
                        y[j] = 0.0f;
                    }
                    else
                    {
                        double const g = 1.0 + added;
                        y[j] = static_cast<float>(Difference ? (g - 1.0) * v : v * g);
                    }
                }
                else
                {
                    double const g = std::max(0.0, 1.0 - o * sustainFactor);
                    y[j] = static_cast<float>(Difference ? (g - 1.0) * v : v * g);
                }
            }
            else
            {
                double const r = e / previous;
                double const u = (r - 1.0) * sensitivity + 1.0;
                if (r > 1.0)
                {
                    if constexpr (Transients)
                        y[j] = static_cast<float>(v * (std::min(u, riseCeiling) - 1.0) * normaliser);
                    else
                    {
                        double g = 1.0;
                        if constexpr (Transform != 0)
                        {
                            double const position = std::log(std::min(u, riseCeiling)) * curveInput;
                            double const shape = TransformationComputer.Get(std::fabs(position));
                            g = std::exp((position >= 0.0 ? shape : -shape) * curveOutput);
                        }
                        else if constexpr (AttackActive != 0)
                            g = std::pow(std::min(u, riseCeiling), attackFactor);
                        if constexpr (SplitAttack)
                        {
                            attackPart[j] = static_cast<float>(g - 1.0) * sample;
                            dryPart[j] = sample;
                            y[j] = 0.0f;
                        }
                        else
                            y[j] = static_cast<float>(Difference ? (g - 1.0) * v : v * g);
                    }
                }
                else
                {
                    if constexpr (Transients)
                        y[j] = 0.0f;
                    else
                    {
                        double g = 1.0;
                        if constexpr (SustainActive != 0)
                            g = std::pow(std::max(u, fallFloor), sustainFactor);
                        y[j] = static_cast<float>(Difference ? (g - 1.0) * v : v * g);
                    }
                }
            }
            previous = e;
        }
        first.Store();
        second.Store();

        if constexpr (Saturate != 0)
        {
            // Sets the saturation's amount and runs its block routine.
            voice.AttackSaturator.ProcessSamples(voice.AttackSaturatorStates[c], attackPart, attackPart, count,
                                                 static_cast<double>(saturationAmount), 0.0);
            vDSP_vadd(dryPart, 1, attackPart, 1, attackPart, 1, static_cast<vDSP_Length>(count));
            vDSP_vadd(attackPart, 1, y, 1, y, 1, static_cast<vDSP_Length>(count));
        }
    }
}
