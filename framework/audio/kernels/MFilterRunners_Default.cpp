// The portable build of the filter runners.

#include "kernels/MFilterRunners.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

#include "MAccelerate.h"
#include "MIpp.h"

#include <emmintrin.h>

namespace
{
#include "kernels/MKernelScalars.inc"

constexpr int ChunkSamples = 256;

// Kept within the runners' bound; a not-a-number value becomes the upper
// bound, so one bad sample cannot poison a section's memories for good. The
// test is a branch that is never taken in normal work, so the bound costs no
// latency in the recursion.
inline double Clamp(double y)
{
    if (std::fabs(y) <= MFilterRunnerLimit) [[likely]]
        return y;
    return y < -MFilterRunnerLimit ? -MFilterRunnerLimit : MFilterRunnerLimit;
}

inline void WriteBack(MFilterState& state, double y1, double x1, double y2, double x2)
{
    state.y1 = Settle(y1);
    state.x1 = Settle(x1);
    state.y2 = Settle(y2);
    state.x2 = Settle(x2);
}

// One section, two samples per step: the second output is formed from the
// old state alone (p, q, r fold the first output into it), so both outputs
// of a step can be computed side by side. Every recursion in this file adds
// the newest output's feedback last, so that one multiply and one add stand
// between an output and the next.
template <class In, class Out>
void RunSection(const MFilter& f, MFilterState& state, const In* in, Out* out, int count)
{
    const double b0 = f.b0, b1 = f.b1, b2 = f.b2, a1 = f.f1, a2 = f.f2;
    const double p = a1 * b0 + b1;
    const double q = a1 * b1 + b2;
    const double r = a1 * a1 + a2;
    double y1 = state.y1, x1 = state.x1, y2 = state.y2, x2 = state.x2;
    const int paired = count > 0 ? count & ~1 : 0;
    for (int n = 0; n < paired; n += 2)
    {
        const double xa = static_cast<double>(in[n]);
        const double xb = static_cast<double>(in[n + 1]);
        const double ya = ((b0 * xa + b1 * x1) + (b2 * x2 + a2 * y2)) + a1 * y1;
        const double yb = ((b0 * xb + p * xa) + (q * x1 + a1 * (a2 * y2 + b2 * x2))) + r * y1;
        const double ca = Clamp(ya);
        const double cb = Clamp(yb);
        out[n] = static_cast<Out>(ca);
        out[n + 1] = static_cast<Out>(cb);
        x2 = xa;
        x1 = xb;
        y2 = ca;
        y1 = cb;
    }
    if (count > paired)
    {
        const double x = static_cast<double>(in[paired]);
        const double y = Clamp(((b0 * x + b1 * x1) + (b2 * x2 + a2 * y2)) + a1 * y1);
        out[paired] = static_cast<Out>(y);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }
    WriteBack(state, y1, x1, y2, x2);
}

// One step of a fused pair's recursion on local memories.
struct Order4Memory
{
    double x1, x2, x3, x4, y1, y2, y3, y4;

    explicit Order4Memory(const MFilterOrder4State& s)
        : x1(s.x1), x2(s.x2), x3(s.x3), x4(s.x4), y1(s.y1), y2(s.y2), y3(s.y3), y4(s.y4)
    {
    }

    double Step(const MFilterOrder4& f, double x)
    {
        const double y = Clamp(((f.b0 * x + f.b1 * x1) + (f.b2 * x2 + f.b3 * x3)) +
                               ((f.b4 * x4 + f.a4 * y4) + (f.a3 * y3 + f.a2 * y2)) + f.a1 * y1);
        x4 = x3;
        x3 = x2;
        x2 = x1;
        x1 = x;
        y4 = y3;
        y3 = y2;
        y2 = y1;
        y1 = y;
        return y;
    }

    void Store(MFilterOrder4State& s) const
    {
        s.x1 = Settle(x1);
        s.x2 = Settle(x2);
        s.x3 = Settle(x3);
        s.x4 = Settle(x4);
        s.y1 = Settle(y1);
        s.y2 = Settle(y2);
        s.y3 = Settle(y3);
        s.y4 = Settle(y4);
    }
};

// While a pair runs fused, its two records hold the pair's own input and
// output history: the first section's the newer two values, the second's
// the older two.
inline MFilterOrder4State Assemble(const MFilterState& first, const MFilterState& second)
{
    return MFilterOrder4State{first.x1, first.x2, second.x1, second.x2, first.y1, first.y2, second.y1, second.y2};
}

inline void Disassemble(const MFilterOrder4State& s, MFilterState& first, MFilterState& second)
{
    first.x1 = s.x1;
    first.x2 = s.x2;
    second.x1 = s.x3;
    second.x2 = s.x4;
    first.y1 = s.y1;
    first.y2 = s.y2;
    second.y1 = s.y3;
    second.y2 = s.y4;
    MarkFused(first, second);
}

// One plain section's recursion on local memories.
struct SectionMemory
{
    const MFilter* f = nullptr;
    MFilterState* state = nullptr;
    double y1 = 0.0, x1 = 0.0, y2 = 0.0, x2 = 0.0;

    void Load(const MFilter& filter, MFilterState& s)
    {
        f = &filter;
        state = &s;
        y1 = s.y1;
        x1 = s.x1;
        y2 = s.y2;
        x2 = s.x2;
    }

    double Step(double x)
    {
        const double y = Clamp(((f->b0 * x + f->b1 * x1) + (f->b2 * x2 + f->f2 * y2)) + f->f1 * y1);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }

    void Store() const { WriteBack(*state, y1, x1, y2, x2); }
};

// How a cascade reaches section k and its state.
struct Contiguous
{
    MFilter* filters;
    MFilterState* states;
    MFilter& Filter(int k) const { return filters[k]; }
    MFilterState& State(int k) const { return states[k]; }
};

struct Pointers
{
    MFilter** filters;
    MFilterState** states;
    MFilter& Filter(int k) const { return *filters[k]; }
    MFilterState& State(int k) const { return *states[k]; }
};

template <class T>
void RunSingle(MFilter& f, MFilterState& s, const T* in, T* out, int count)
{
    if constexpr (std::is_same_v<T, float>)
        MFilterProcessSamplesFloatPtr(f, s, in, out, count);
    else
        MFilterProcessSamplesDoublePtr(f, s, in, out, count);
}

// Sections first .. first + n - 1 (n from 1 to 4), one sample at a time.
template <class T, class Access>
void RunGroup(const Access& a, int first, int n, const T* in, T* out, int count, bool pairing)
{
    if (n == 1)
    {
        RunSingle(a.Filter(first), a.State(first), in, out, count);
        return;
    }
    if (!pairing)
    {
        SectionMemory m[4];
        for (int k = 0; k < n; ++k)
            m[k].Load(a.Filter(first + k), a.State(first + k));
        for (int i = 0; i < count; ++i)
        {
            double v = static_cast<double>(in[i]);
            for (int k = 0; k < n; ++k)
                v = m[k].Step(v);
            out[i] = static_cast<T>(v);
        }
        for (int k = 0; k < n; ++k)
            m[k].Store();
        return;
    }

    // Sections (first, first + 1) fused; with four, (first + 2, first + 3)
    // too; with three, the third plain.
    MFilterOrder4* fused[2] = {};
    MFilterOrder4State fusedState[2];
    const int pairs = n / 2;
    for (int p = 0; p < pairs; ++p)
    {
        const int k = first + 2 * p;
        fused[p] = a.Filter(k).InitializeFilterOrder4Optimization(a.Filter(k + 1), a.State(k), a.State(k + 1));
        fusedState[p] = Assemble(a.State(k), a.State(k + 1));
    }
    Order4Memory pair0(fusedState[0]);
    Order4Memory pair1(fusedState[1]);
    SectionMemory last;
    if (n == 3)
        last.Load(a.Filter(first + 2), a.State(first + 2));
    for (int i = 0; i < count; ++i)
    {
        double v = pair0.Step(*fused[0], static_cast<double>(in[i]));
        if (n == 4)
            v = pair1.Step(*fused[1], v);
        else if (n == 3)
            v = last.Step(v);
        out[i] = static_cast<T>(v);
    }
    pair0.Store(fusedState[0]);
    Disassemble(fusedState[0], a.State(first), a.State(first + 1));
    if (n == 4)
    {
        pair1.Store(fusedState[1]);
        Disassemble(fusedState[1], a.State(first + 2), a.State(first + 3));
    }
    else if (n == 3)
        last.Store();
}

// Before a cascade runs: a pair whose two records are read in the other
// layout than the one they were written in starts from silence. A pair that
// runs fused and finds chained records (two separate histories) zeroes them;
// a pair of sections that could be fused (the first has its fused block)
// but runs separately and finds records that are not chained (a fused
// history) zeroes them too. The test is on the records themselves, so every
// channel and every set of sections over the same records is served alike.
// The odd last section of a pairing cascade, whose partner's record is not
// part of the call, is not tested.
template <class Access>
void ReadRecordsInTheirLayout(const Access& a, int sections, bool pairing)
{
    for (int k = 0; k + 1 < sections; k += 2)
    {
        MFilterState& first = a.State(k);
        MFilterState& second = a.State(k + 1);
        const bool chained = Chained(first, second);
        if (pairing ? chained : (a.Filter(k).order4 != nullptr && !chained))
        {
            first = MFilterState();
            second = MFilterState();
        }
    }
}

template <class T, class Access>
void RunCascadeNoVec(const Access& a, int sections, const T* in, T* out, int count, bool pairing)
{
    if (count < 1 || sections < 1)
        return;
    ReadRecordsInTheirLayout(a, sections, pairing);
    RunGroup(a, 0, std::min(sections, 4), in, out, count, pairing);
    for (int k = 4; k < sections; k += 4)
        RunGroup(a, k, std::min(sections - k, 4), out, out, count, pairing);
}

inline void ToWorking(const float* in, double* work, int n)
{
    vDSP_vspdp(in, 1, work, 1, static_cast<vDSP_Length>(n));
}
inline void ToWorking(const double* in, double* work, int n)
{
    ippsCopy_64f(in, work, n);
}
inline void FromWorking(const double* work, float* out, int n)
{
    vDSP_vdpsp(work, 1, out, 1, static_cast<vDSP_Length>(n));
}
inline void FromWorking(const double* work, double* out, int n)
{
    ippsCopy_64f(work, out, n);
}

template <class T, class Access>
void RunCascade(const Access& a, int sections, const T* in, T* out, int count, char pairingRequest)
{
    if (count <= 0)
        return;
    if (sections <= 0)
    {
        if (in != out)
            std::memmove(out, in, static_cast<size_t>(count) * sizeof(T));
        return;
    }
    const bool pairing = pairingRequest != 0 && a.Filter(0).pairable != 0;
    ReadRecordsInTheirLayout(a, sections, pairing);
    if (count < 8)
    {
        RunCascadeNoVec(a, sections, in, out, count, pairing);
        return;
    }

    const int blocked = count & ~3;
    double first[ChunkSamples];
    double second[ChunkSamples];
    for (int start = 0; start < blocked; start += ChunkSamples)
    {
        const int m = std::min(ChunkSamples, blocked - start);
        ToWorking(in + start, first, m);
        double* current = first;
        double* other = second;
        int k = 0;
        if (pairing)
        {
            for (; k + 1 < sections; k += 2)
            {
                MFilterOrder4* fused =
                    a.Filter(k).InitializeFilterOrder4Optimization(a.Filter(k + 1), a.State(k), a.State(k + 1));
                MFilterOrder4State state = Assemble(a.State(k), a.State(k + 1));
                MFilterOrder4ProcessSamplesBlock4Ptr(*fused, state, current, m);
                Disassemble(state, a.State(k), a.State(k + 1));
            }
        }
        for (; k < sections; ++k)
        {
            MFilterProcessSamplesBlock4Ptr(a.Filter(k), a.State(k), current, other, m);
            std::swap(current, other);
        }
        FromWorking(current, out + start, m);
    }
    if (blocked < count)
        RunCascadeNoVec(a, sections, in + blocked, out + blocked, count - blocked, pairing);
}
} // namespace

double MFilterSaturationCurve(double y)
{
    constexpr double c1 = 0.9987566805102688, c2 = 0.04239076087833382, c3 = -0.5168815521901706;
    constexpr double c4 = 0.3059115174837643, c5 = -0.07531478194505326, c6 = 0.006991251452063807;
    const double u = std::fabs(y);
    double s;
    if (u < 2.65)
    {
        const double u2 = u * u;
        s = c1 * u + u2 * ((c4 + c5 * u + c6 * u2) * u2 + (c2 + c3 * u));
    }
    else
        s = 0.9461024711289657 + 0.016643047382363805 * u;
    return y < 0.0 ? -s : (y > 0.0 ? s : 0.0);
}

void MFilterProcessSamplesDouble_Default(MFilter& filter, MFilterState& state, const double* in, double* out, int count)
{
    RunSection(filter, state, in, out, count);
}

void MFilterProcessSamplesBlock4_Default(MFilter& filter, MFilterState& state, double* in, double* out, int count)
{
    assert(count <= 0 || count % 4 == 0);
    RunSection(filter, state, in, out, count > 0 ? count & ~3 : 0);
}

void MFilterProcessSamplesFloat_Default(MFilter& filter, MFilterState& state, const float* in, float* out, int count)
{
    RunSection(filter, state, in, out, count);
}

void MFilterProcessSamplesFloatLines_Default(MFilter& filter, MFilterState* const* states, float* const* lines,
                                             int lineCount, int count)
{
    for (int j = 0; j < lineCount; ++j)
        RunSection(filter, *states[j], lines[j], lines[j], count);
}

void MFilterProcessSamplesFloatLinesSeries_Default(MFilter& first, MFilter& second, MFilterState* const* firstStates,
                                                   MFilterState* const* secondStates, float* const* lines,
                                                   int lineCount, int count)
{
    for (int j = 0; j < lineCount; ++j)
    {
        RunSection(first, *firstStates[j], lines[j], lines[j], count);
        RunSection(second, *secondStates[j], lines[j], lines[j], count);
    }
}

void MFilterProcessSamplesFloatWithSaturation_Default(MFilter& filter, MFilterState& state, const float* in, float* out,
                                                      int count, double amount)
{
    if (count <= 0)
        return;
    const double b0 = filter.b0, b1 = filter.b1, b2 = filter.b2, a1 = filter.f1, a2 = filter.f2;
    double y1 = state.y1, x1 = state.x1, y2 = state.y2, x2 = state.x2;
    for (int n = 0; n < count; ++n)
    {
        const double x = static_cast<double>(in[n]);
        const double y = Clamp(((b0 * x + b1 * x1) + (b2 * x2 + a2 * y2)) + a1 * y1);
        out[n] = static_cast<float>(y);
        const double held = Clamp(y + (MFilterSaturationCurve(y) - y) * amount);
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = held;
    }
    WriteBack(state, y1, x1, y2, x2);
}

double MFilterOrder1ProcessSamples_Default(float* out, const float* in, int count, double gain, double feedback,
                                           double state)
{
    if (count < 1)
        return state;
    const double crossed = gain * feedback;
    const double squared = feedback * feedback;
    double s = state;
    int n = 0;
    for (; n + 1 < count; n += 2)
    {
        const double xa = static_cast<double>(in[n]);
        const double xb = static_cast<double>(in[n + 1]);
        const double ya = gain * xa + feedback * s;
        const double yb = gain * xb + crossed * xa + squared * s;
        out[n] = static_cast<float>(ya);
        out[n + 1] = static_cast<float>(yb);
        s = yb;
    }
    if (n < count)
    {
        s = gain * static_cast<double>(in[n]) + feedback * s;
        out[n] = static_cast<float>(s);
    }
    return Settle(s);
}

void MFilterOrder4ProcessSamplesBlock4_Default(MFilterOrder4& filter, MFilterOrder4State& state, double* data,
                                               int count)
{
    assert(count <= 0 || count % 4 == 0);
    const int blocked = count > 0 ? count & ~3 : 0;
    if (blocked == 0)
        return;
    Order4Memory m(state);
    for (int n = 0; n < blocked; ++n)
        data[n] = m.Step(filter, data[n]);
    m.Store(state);
}

void MFilterOrder4Initialize_Default(MFilterOrder4& fused, const MFilter& first, const MFilter& second)
{
    const double b0 = first.b0, a1 = first.f1, b1 = first.b1, a2 = first.f2, b2 = first.b2;
    const double c0 = second.b0, d1 = second.f1, c1 = second.b1, d2 = second.f2, c2 = second.b2;
    fused.b0 = c0 * b0;
    fused.b1 = c1 * b0 + c0 * b1;
    fused.b2 = c0 * b2 + c1 * b1 + b0 * c2;
    fused.b3 = c1 * b2 + b1 * c2;
    fused.b4 = c2 * b2;
    fused.a1 = d1 + a1;
    fused.a2 = d2 + a2 - d1 * a1;
    fused.a3 = -a1 * d2 - d1 * a2;
    fused.a4 = -a2 * d2;
    fused.arraysStale = 1;
}

void MFilterUpdateArrays_Default(MFilter& filter)
{
    // Rows: y[n-2], y[n-1], u[n], u[n+1], u[n+2], u[n+3] of the all-pole
    // recursion y = u + f1 y1 + f2 y2, u being the feed-forward part.
    const double a1 = filter.f1;
    const double a2 = filter.f2;
    const double s = a1 * a1 + a2;
    const double t = a1 * a1 * a1 + 2.0 * a1 * a2;
    const double rows[24] = {
        a2,  a1 * a2, a2 * s, a2 * t, a1,  s,   t,   a1 * a1 * a1 * a1 + 3.0 * a1 * a1 * a2 + a2 * a2,
        1.0, a1,      s,      t,      0.0, 1.0, a1,  s,
        0.0, 0.0,     1.0,    a1,     0.0, 0.0, 0.0, 1.0};
    double* matrix = filter.GetArrayStorage();
    std::copy(rows, rows + 24, matrix);
    filter.arrays = matrix;
    filter.changed = 0;
}

void MFilterOrder4UpdateArrays_Default(MFilterOrder4& fused)
{
    // Rows: x[n-1] .. x[n-4], x[n] .. x[n+3], y[n-1] .. y[n-4]; each row is
    // the four outputs y[n] .. y[n+3] of the recursion when that one known
    // value is 1 and every other is 0.
    const double b[5] = {fused.b0, fused.b1, fused.b2, fused.b3, fused.b4};
    const double a[5] = {0.0, fused.a1, fused.a2, fused.a3, fused.a4};
    double* matrix = fused.GetMatrixStorage();
    for (int row = 0; row < 12; ++row)
    {
        // x[k] and y[k] for k = n - 4 .. n + 3 at index k - n + 4.
        double x[8] = {};
        double y[8] = {};
        if (row < 4)
            x[3 - row] = 1.0; // x[n - 1 - row]
        else if (row < 8)
            x[row] = 1.0; // x[n + row - 4]
        else
            y[3 - (row - 8)] = 1.0; // y[n - 1 - (row - 8)]
        for (int j = 0; j < 4; ++j)
        {
            double v = 0.0;
            for (int i = 0; i < 5; ++i)
                v += b[i] * x[4 + j - i];
            for (int i = 1; i < 5; ++i)
                v += a[i] * y[4 + j - i];
            y[4 + j] = v;
            matrix[row * 4 + j] = v;
        }
    }
    fused.matrix = matrix;
    fused.arraysStale = 0;
}

void MFilterMultiProcessSamples_Default(MFilter* sections, MFilterState* states, int sectionCount, const float* in,
                                        float* out, int count, char pairing)
{
    RunCascade(Contiguous{sections, states}, sectionCount, in, out, count, pairing);
}

void MFilterMultiProcessSamples_Pointers_Default(MFilter** sections, MFilterState** states, int sectionCount,
                                                 const float* in, float* out, int count, char pairing)
{
    RunCascade(Pointers{sections, states}, sectionCount, in, out, count, pairing);
}

void MFilterMultiProcessSamplesDouble_Default(MFilter* sections, MFilterState* states, int sectionCount,
                                              const double* in, double* out, int count, char pairing)
{
    RunCascade(Contiguous{sections, states}, sectionCount, in, out, count, pairing);
}

void MFilterMultiProcessSamplesDouble_Pointers_Default(MFilter** sections, MFilterState** states, int sectionCount,
                                                       const double* in, double* out, int count, char pairing)
{
    RunCascade(Pointers{sections, states}, sectionCount, in, out, count, pairing);
}

void MFilterMultiProcessSamples_NoVec(MFilter* sections, MFilterState* states, int sectionCount, const float* in,
                                      float* out, int count, char pairing)
{
    const bool pair = pairing != 0 && sectionCount > 0 && sections[0].pairable != 0;
    RunCascadeNoVec(Contiguous{sections, states}, sectionCount, in, out, count, pair);
}

void MFilterMultiProcessSamples_NoVec_Pointers(MFilter** sections, MFilterState** states, int sectionCount,
                                               const float* in, float* out, int count, char pairing)
{
    const bool pair = pairing != 0 && sectionCount > 0 && sections[0]->pairable != 0;
    RunCascadeNoVec(Pointers{sections, states}, sectionCount, in, out, count, pair);
}

void MFilterMultiProcessSamples_NoVecDouble(MFilter* sections, MFilterState* states, int sectionCount, const double* in,
                                            double* out, int count, char pairing)
{
    const bool pair = pairing != 0 && sectionCount > 0 && sections[0].pairable != 0;
    RunCascadeNoVec(Contiguous{sections, states}, sectionCount, in, out, count, pair);
}

void MFilterMultiProcessSamples_NoVecDouble_Pointers(MFilter** sections, MFilterState** states, int sectionCount,
                                                     const double* in, double* out, int count, char pairing)
{
    const bool pair = pairing != 0 && sectionCount > 0 && sections[0]->pairable != 0;
    RunCascadeNoVec(Pointers{sections, states}, sectionCount, in, out, count, pair);
}
