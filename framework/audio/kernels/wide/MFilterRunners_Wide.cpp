// The wide builds of the families of MFilterRunners.h, one source for both
// (MWideBuild.h).
//
// A section's block of four: with M[n + k] = b0 x[n + k] + b1 x[n + k - 1] +
// b2 x[n + k - 2] (one vector of four feed-forward sums), the four outputs
// y[n .. n + 3] are V2 M[n] + V3 M[n + 1] + V4 M[n + 2] + V5 M[n + 3] +
// V0 y[n - 2] + V1 y[n - 1] with the six rows of the section's block matrix,
// so only the two carried outputs stand between one block and the next. A
// fused pair's block is the same with its twelve rows. The inputs before a
// block come from the previous block's vector (or the state), held in a
// register: no runner reads or writes before its input, and in and out may
// be the same array. The limit costs a compare and a branch that is never
// taken in normal work, not two operations on the recursion.
//
// Every product that is added is fused, in the order the formulas below
// give, so both builds produce the same bits. The per-sample step is
// y = a2 y2 + (a1 y1 + (b2 x2 + (b1 x1 + b0 x))), each addition one fused
// multiply-add, then the limit.

#include "kernels/MFilterRunners.h"
#include "kernels/wide/MWideBuild.h"
#include "kernels/wide/MWideVector.h"

#include <assert.h>
#include <string.h>

DRIFT_WIDE_GROUP(MFilterRunners)

namespace DRIFT_WIDE_NAMESPACE
{
namespace
{
#include "kernels/MKernelScalars.inc"
} // namespace

namespace MFilterRunnersWide
{
constexpr int chunkSamples = 256;
constexpr double limit = MFilterRunnerLimit;

// min first, then max: a not-a-number value becomes +limit, as in the
// portable build.
inline double Limit(double y)
{
    return Max(Min(y, limit), -limit);
}

inline MVec4D Limit(MVec4D y)
{
    if (All(LessEqual(Abs(y), MVec4D(limit)))) [[likely]]
        return y;
    return Max(Min(y, MVec4D(limit)), MVec4D(-limit));
}

// Lane k of v in every lane.
template <int k>
inline MVec4D Spread(MVec4D v)
{
    return _mm256_permute4x64_pd(v.v, k * 0x55);
}

// fused(w x + sum) in the lanes from `first` on; the lanes before it, whose
// weight of x is 0 (an input after their sample), keep sum: a product 0 x
// would turn an infinite or not-a-number x into a not-a-number output
// before the sample it belongs to. Where x is finite the result is the same.
template <int first>
inline MVec4D AddFrom(MVec4D w, MVec4D x, MVec4D sum)
{
    return _mm256_blend_pd(MulAdd(w, x, sum).v, sum.v, (1 << first) - 1);
}
inline MVec2D AddFromSecond(MVec2D w, MVec2D x, MVec2D sum)
{
    return _mm_blend_pd(MulAdd(w, x, sum).v, sum.v, 1);
}

inline MVec4D LoadFour(const double* p)
{
    return MVec4D::Load(p);
}
inline MVec4D LoadFour(const float* p)
{
    return _mm256_cvtps_pd(_mm_loadu_ps(p));
}
inline void StoreFour(double* p, MVec4D v)
{
    v.Store(p);
}
inline void StoreFour(float* p, MVec4D v)
{
    _mm_storeu_ps(p, _mm256_cvtpd_ps(v.v));
}

// One section's coefficients and history, for the per-sample step.
struct SectionStep
{
    double b0, b1, b2, a1, a2;
    double y1, x1, y2, x2;

    void Load(const MFilter& f, const MFilterState& s)
    {
        b0 = f.b0;
        b1 = f.b1;
        b2 = f.b2;
        a1 = f.f1;
        a2 = f.f2;
        y1 = s.y1;
        x1 = s.x1;
        y2 = s.y2;
        x2 = s.x2;
    }

    double Linear(double x) const
    {
        return Limit(MulAdd(a2, y2, MulAdd(a1, y1, MulAdd(b2, x2, MulAdd(b1, x1, b0 * x)))));
    }

    // The history moves on with x in and held as the newest output.
    void Push(double x, double held)
    {
        y2 = y1;
        x2 = x1;
        y1 = held;
        x1 = x;
    }

    double Step(double x)
    {
        const double y = Linear(x);
        Push(x, y);
        return y;
    }

    void Store(MFilterState& s) const
    {
        s.y1 = Settle(y1);
        s.x1 = Settle(x1);
        s.y2 = Settle(y2);
        s.x2 = Settle(x2);
    }
};

// The block matrix of a section is rebuilt (through the family pointer, by
// whichever build is bound) before its first block when it is missing or
// its coefficients changed.
inline void UpdateSectionRows(MFilter& f)
{
    if (f.arrays == nullptr || f.changed)
        MFilterUpdateArraysPtr(f);
}

inline void UpdateFusedRows(MFilterOrder4& o)
{
    if (o.matrix == nullptr || o.arraysStale)
        MFilterOrder4UpdateArraysPtr(o);
}

// A section's blocks of four, from its rows and the history of a step.
struct SectionBlocks
{
    MVec4D v0, v1, v2, v3, v4, v5, b0, b1, b2;
    MVec4D inputs;  // lanes 2 and 3: x[n - 2], x[n - 1]
    MVec4D outputs; // lanes 2 and 3: y[n - 2], y[n - 1]

    SectionBlocks(const MFilter& f, const SectionStep& h)
    {
        const double* rows = f.arrays;
        v0 = MVec4D::Load(rows);
        v1 = MVec4D::Load(rows + 4);
        v2 = MVec4D::Load(rows + 8);
        v3 = MVec4D::Load(rows + 12);
        v4 = MVec4D::Load(rows + 16);
        v5 = MVec4D::Load(rows + 20);
        b0 = MVec4D(h.b0);
        b1 = MVec4D(h.b1);
        b2 = MVec4D(h.b2);
        inputs = _mm256_setr_pd(0.0, 0.0, h.x2, h.x1);
        outputs = _mm256_setr_pd(0.0, 0.0, h.y2, h.y1);
    }

    MVec4D Run(MVec4D x)
    {
        const MVec4D back2 = _mm256_permute2f128_pd(inputs.v, x.v, 0x21); // x[n - 2 .. n + 1]
        const MVec4D back1 = _mm256_shuffle_pd(back2.v, x.v, 0x5);        // x[n - 1 .. n + 2]
        const MVec4D m = MulAdd(b2, back2, MulAdd(b1, back1, b0 * x));
        MVec4D y = v2 * Spread<0>(m);
        y = AddFrom<1>(v3, Spread<1>(m), y);
        y = AddFrom<2>(v4, Spread<2>(m), y);
        y = AddFrom<3>(v5, Spread<3>(m), y);
        y = MulAdd(v0, Spread<2>(outputs), y);
        y = MulAdd(v1, Spread<3>(outputs), y);
        y = Limit(y);
        inputs = x;
        outputs = y;
        return y;
    }

    void Save(SectionStep& h) const
    {
        h.x2 = inputs.Lane(2);
        h.x1 = inputs.Lane(3);
        h.y2 = outputs.Lane(2);
        h.y1 = outputs.Lane(3);
    }
};

// One section over count samples: fewer than 8 by sample steps alone;
// otherwise the first count rounded down to a multiple of 4 in blocks, the
// rest by sample steps.
template <class T>
void RunSection(MFilter& f, MFilterState& s, const T* in, T* out, int count)
{
    if (count <= 0)
        return;
    SectionStep h;
    h.Load(f, s);
    int n = 0;
    if (count >= 8)
    {
        UpdateSectionRows(f);
        SectionBlocks blocks(f, h);
        for (const int blocked = count & ~3; n < blocked; n += 4)
            StoreFour(out + n, blocks.Run(LoadFour(in + n)));
        blocks.Save(h);
    }
    for (; n < count; ++n)
        out[n] = static_cast<T>(h.Step(static_cast<double>(in[n])));
    h.Store(s);
}

// Four lines side by side, line j in lane j, each computed as RunSection
// computes it alone (count of at least 8, the rows current): the blocks of
// four with SectionBlocks::Run's products in its order, a lane's output k
// taking the terms a single run's lane k takes, then the sample steps of the
// rest, one line per lane with the single run's operations. The samples of
// four lines are turned into samples of the lines by transpositions, in and
// out: eight samples of each line at a time (two blocks, one transposition
// of 256 bits each way), a last block of four alone.
struct FourLines
{
    MVec4D b0, b1, b2, a1, a2;
    MVec4D v00, v01, v02, v03, v10, v11, v12, v13, v20, v21, v22, v23, v31, v32, v33, v42, v43, v53;
    MVec4D high, low;

    void Load(const MFilter& f)
    {
        b0 = MVec4D(f.b0);
        b1 = MVec4D(f.b1);
        b2 = MVec4D(f.b2);
        a1 = MVec4D(f.f1);
        a2 = MVec4D(f.f2);
        high = MVec4D(limit);
        low = MVec4D(-limit);
        const double* rows = f.arrays;
        auto row = [rows](int r, int k)
        {
            return MVec4D(rows[4 * r + k]);
        };
        v00 = row(0, 0), v01 = row(0, 1), v02 = row(0, 2), v03 = row(0, 3);
        v10 = row(1, 0), v11 = row(1, 1), v12 = row(1, 2), v13 = row(1, 3);
        v20 = row(2, 0), v21 = row(2, 1), v22 = row(2, 2), v23 = row(2, 3);
        v31 = row(3, 1), v32 = row(3, 2), v33 = row(3, 3);
        v42 = row(4, 2), v43 = row(4, 3);
        v53 = row(5, 3);
    }

    // x[n - 2], x[n - 1], y[n - 2], y[n - 1] of every lane.
    struct History
    {
        MVec4D xp2, xp1, yp2, yp1;

        void Load(MFilterState* const* states)
        {
            xp2 = _mm256_setr_pd(states[0]->x2, states[1]->x2, states[2]->x2, states[3]->x2);
            xp1 = _mm256_setr_pd(states[0]->x1, states[1]->x1, states[2]->x1, states[3]->x1);
            yp2 = _mm256_setr_pd(states[0]->y2, states[1]->y2, states[2]->y2, states[3]->y2);
            yp1 = _mm256_setr_pd(states[0]->y1, states[1]->y1, states[2]->y1, states[3]->y1);
        }
    };

    // One block of the lines of h: x0 .. x3 the four samples (lanes the
    // lines) in, y0 .. y3 out; with LimitFirst false, y0 and y1 (outputs
    // only, no history) are left for the caller to limit after their
    // rounding to float (LimitStored).
    template <bool LimitFirst = true>
    inline void Block(History& h, MVec4D x0, MVec4D x1, MVec4D x2, MVec4D x3, MVec4D& y0, MVec4D& y1, MVec4D& y2,
                      MVec4D& y3) const
    {
        const MVec4D m0 = MulAdd(b2, h.xp2, MulAdd(b1, h.xp1, b0 * x0));
        const MVec4D m1 = MulAdd(b2, h.xp1, MulAdd(b1, x0, b0 * x1));
        const MVec4D m2 = MulAdd(b2, x0, MulAdd(b1, x1, b0 * x2));
        const MVec4D m3 = MulAdd(b2, x1, MulAdd(b1, x2, b0 * x3));
        y0 = v20 * m0;
        y1 = MulAdd(v31, m1, v21 * m0);
        y2 = MulAdd(v42, m2, MulAdd(v32, m1, v22 * m0));
        y3 = MulAdd(v53, m3, MulAdd(v43, m2, MulAdd(v33, m1, v23 * m0)));
        y0 = MulAdd(v10, h.yp1, MulAdd(v00, h.yp2, y0));
        y1 = MulAdd(v11, h.yp1, MulAdd(v01, h.yp2, y1));
        y2 = MulAdd(v12, h.yp1, MulAdd(v02, h.yp2, y2));
        y3 = MulAdd(v13, h.yp1, MulAdd(v03, h.yp2, y3));
        // Limit lane by lane: a lane within the bound is left as it is.
        if constexpr (LimitFirst)
        {
            y0 = Max(Min(y0, high), low);
            y1 = Max(Min(y1, high), low);
        }
        y2 = Max(Min(y2, high), low);
        y3 = Max(Min(y3, high), low);
        h.xp2 = x2;
        h.xp1 = x3;
        h.yp2 = y2;
        h.yp1 = y3;
    }

    // The sample step of every lane (SectionStep::Step's operations): x in,
    // the output returned.
    inline MVec4D Step(History& h, MVec4D x) const
    {
        const MVec4D y =
            Max(Min(MulAdd(a2, h.yp2, MulAdd(a1, h.yp1, MulAdd(b2, h.xp2, MulAdd(b1, h.xp1, b0 * x)))), high), low);
        h.xp2 = h.xp1;
        h.xp1 = x;
        h.yp2 = h.yp1;
        h.yp1 = y;
        return y;
    }
};

// Four registers of four (or, in each 128-bit half, of four) floats
// transposed: a[k] lane j becomes a[j] lane k.
inline void Transpose(__m128& a0, __m128& a1, __m128& a2, __m128& a3)
{
    _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
}

inline void Transpose(__m256& a0, __m256& a1, __m256& a2, __m256& a3)
{
    const __m256 t0 = _mm256_unpacklo_ps(a0, a1);
    const __m256 t1 = _mm256_unpackhi_ps(a0, a1);
    const __m256 t2 = _mm256_unpacklo_ps(a2, a3);
    const __m256 t3 = _mm256_unpackhi_ps(a2, a3);
    a0 = _mm256_shuffle_ps(t0, t2, 0x44);
    a1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    a2 = _mm256_shuffle_ps(t1, t3, 0x44);
    a3 = _mm256_shuffle_ps(t1, t3, 0xEE);
}

// The limit of outputs already rounded to float: the rounding is monotonic
// and the bounds are floats, so this gives the rounded limited output, and a
// not-a-number one becomes +limit as in double.
inline __m256 LimitStored(__m256 y)
{
    return _mm256_max_ps(_mm256_min_ps(y, _mm256_set1_ps(static_cast<float>(limit))),
                         _mm256_set1_ps(static_cast<float>(-limit)));
}

// Round to float and back: what a section after another reads of the first
// one's float output.
inline MVec4D AsStored(MVec4D y)
{
    return _mm256_cvtps_pd(_mm256_cvtpd_ps(y.v));
}

// Four lines side by side through Sections sections in series (section s
// f[s] with the states states[s][0 .. 3]), each section as FourLines
// computes it alone over the float output of the section before (the
// rounding to float between them in the registers instead of a store and a
// load): block by block, the first section's block of four before the next
// section's block of the same samples, which needs nothing else of it; the
// sample steps of the rest likewise, sample by sample.
template <int Sections>
inline void RunFourLines(const MFilter* const* f, MFilterState* const* const* states, float* const* lines, int count)
{
    FourLines r[Sections];
    FourLines::History h[Sections];
    for (int s = 0; s < Sections; ++s)
    {
        r[s].Load(*f[s]);
        h[s].Load(states[s]);
    }
    float* const p0 = lines[0];
    float* const p1 = lines[1];
    float* const p2 = lines[2];
    float* const p3 = lines[3];
    const int blocked = count & ~3;
    int n = 0;
    for (; n + 8 <= blocked; n += 8)
    {
        // Lane k of the low half: sample n + k of the lines; of the high
        // half, sample n + 4 + k.
        __m256 l0 = _mm256_loadu_ps(p0 + n);
        __m256 l1 = _mm256_loadu_ps(p1 + n);
        __m256 l2 = _mm256_loadu_ps(p2 + n);
        __m256 l3 = _mm256_loadu_ps(p3 + n);
        Transpose(l0, l1, l2, l3);
        MVec4D y0 = _mm256_cvtps_pd(_mm256_castps256_ps128(l0)), y1 = _mm256_cvtps_pd(_mm256_castps256_ps128(l1)),
               y2 = _mm256_cvtps_pd(_mm256_castps256_ps128(l2)), y3 = _mm256_cvtps_pd(_mm256_castps256_ps128(l3)),
               y4 = _mm256_cvtps_pd(_mm256_extractf128_ps(l0, 1)), y5 = _mm256_cvtps_pd(_mm256_extractf128_ps(l1, 1)),
               y6 = _mm256_cvtps_pd(_mm256_extractf128_ps(l2, 1)), y7 = _mm256_cvtps_pd(_mm256_extractf128_ps(l3, 1));
        for (int s = 0; s < Sections; ++s)
        {
            if (s > 0)
            {
                y0 = AsStored(y0), y1 = AsStored(y1), y2 = AsStored(y2), y3 = AsStored(y3);
                y4 = AsStored(y4), y5 = AsStored(y5), y6 = AsStored(y6), y7 = AsStored(y7);
            }
            if (s + 1 < Sections)
            {
                r[s].Block(h[s], y0, y1, y2, y3, y0, y1, y2, y3);
                r[s].Block(h[s], y4, y5, y6, y7, y4, y5, y6, y7);
            }
            else
            {
                // The first two outputs of each block, read by no later
                // block, limited after their rounding, eight to a register.
                r[s].template Block<false>(h[s], y0, y1, y2, y3, y0, y1, y2, y3);
                r[s].template Block<false>(h[s], y4, y5, y6, y7, y4, y5, y6, y7);
            }
        }
        __m256 o0 = LimitStored(_mm256_set_m128(_mm256_cvtpd_ps(y4.v), _mm256_cvtpd_ps(y0.v)));
        __m256 o1 = LimitStored(_mm256_set_m128(_mm256_cvtpd_ps(y5.v), _mm256_cvtpd_ps(y1.v)));
        __m256 o2 = _mm256_set_m128(_mm256_cvtpd_ps(y6.v), _mm256_cvtpd_ps(y2.v));
        __m256 o3 = _mm256_set_m128(_mm256_cvtpd_ps(y7.v), _mm256_cvtpd_ps(y3.v));
        Transpose(o0, o1, o2, o3);
        _mm256_storeu_ps(p0 + n, o0);
        _mm256_storeu_ps(p1 + n, o1);
        _mm256_storeu_ps(p2 + n, o2);
        _mm256_storeu_ps(p3 + n, o3);
    }
    if (n < blocked)
    {
        __m128 l0 = _mm_loadu_ps(p0 + n);
        __m128 l1 = _mm_loadu_ps(p1 + n);
        __m128 l2 = _mm_loadu_ps(p2 + n);
        __m128 l3 = _mm_loadu_ps(p3 + n);
        Transpose(l0, l1, l2, l3);
        MVec4D y0 = _mm256_cvtps_pd(l0), y1 = _mm256_cvtps_pd(l1), y2 = _mm256_cvtps_pd(l2), y3 = _mm256_cvtps_pd(l3);
        for (int s = 0; s < Sections; ++s)
        {
            if (s > 0)
                y0 = AsStored(y0), y1 = AsStored(y1), y2 = AsStored(y2), y3 = AsStored(y3);
            r[s].Block(h[s], y0, y1, y2, y3, y0, y1, y2, y3);
        }
        __m128 o0 = _mm256_cvtpd_ps(y0.v);
        __m128 o1 = _mm256_cvtpd_ps(y1.v);
        __m128 o2 = _mm256_cvtpd_ps(y2.v);
        __m128 o3 = _mm256_cvtpd_ps(y3.v);
        Transpose(o0, o1, o2, o3);
        _mm_storeu_ps(p0 + n, o0);
        _mm_storeu_ps(p1 + n, o1);
        _mm_storeu_ps(p2 + n, o2);
        _mm_storeu_ps(p3 + n, o3);
    }
    // The last count mod 4 samples: the sample step of each line, one line
    // per lane, then the histories written back as SectionStep::Store
    // writes them.
    for (int k = blocked; k < count; ++k)
    {
        MVec4D y = _mm256_cvtps_pd(_mm_setr_ps(p0[k], p1[k], p2[k], p3[k]));
        for (int s = 0; s < Sections; ++s)
        {
            if (s > 0)
                y = AsStored(y);
            y = r[s].Step(h[s], y);
        }
        alignas(16) float o[4];
        _mm_store_ps(o, _mm256_cvtpd_ps(y.v));
        p0[k] = o[0];
        p1[k] = o[1];
        p2[k] = o[2];
        p3[k] = o[3];
    }
    auto settle = [](MVec4D v)
    {
        return AndNot(v, Less(Abs(v), MVec4D(1e-30)));
    };
    for (int s = 0; s < Sections; ++s)
    {
        alignas(32) double histories[4][4];
        settle(h[s].yp1).Store(histories[0]);
        settle(h[s].xp1).Store(histories[1]);
        settle(h[s].yp2).Store(histories[2]);
        settle(h[s].xp2).Store(histories[3]);
        for (int j = 0; j < 4; ++j)
        {
            MFilterState& state = *states[s][j];
            state.y1 = histories[0][j];
            state.x1 = histories[1][j];
            state.y2 = histories[2][j];
            state.x2 = histories[3][j];
        }
    }
}

// Lines in groups of four side by side, through Sections sections in series
// (section s f[s] with the states states[s][j] of line j); the last lines,
// and every line of a call under 8 samples, alone, section after section.
template <int Sections>
inline void RunLines(MFilter* const* f, MFilterState* const* const* states, float* const* lines, int lineCount,
                     int count)
{
    if (count <= 0 || lineCount <= 0)
        return;
    int j = 0;
    if (count >= 8 && lineCount >= 4)
    {
        for (int s = 0; s < Sections; ++s)
            UpdateSectionRows(*f[s]);
        for (; j + 4 <= lineCount; j += 4)
        {
            MFilterState* const* group[Sections];
            for (int s = 0; s < Sections; ++s)
                group[s] = states[s] + j;
            RunFourLines<Sections>(f, group, lines + j, count);
        }
    }
    for (; j < lineCount; ++j)
        for (int s = 0; s < Sections; ++s)
            RunSection(*f[s], *states[s][j], lines[j], lines[j], count);
}

// The saturating runner's soft curve, odd in y: an odd sixth-order fit of
// tanh below 2.65 in magnitude, a slowly rising line above.
inline double Saturate(double y)
{
    const double u = Abs(y);
    const double u2 = y * y;
    double curve;
    if (u < 2.65)
    {
        const double p = MulAdd(u2, 0.006991251452063807, MulAdd(u, -0.07531478194505326, 0.3059115174837643));
        const double q = MulAdd(u2, p, MulAdd(u, -0.5168815521901706, 0.04239076087833382));
        curve = MulAdd(q, u2, 0.9987566805102688 * u);
    }
    else
        curve = MulAdd(0.016643047382363805, u, 0.9461024711289657);
    return CopySign(curve, y);
}

// The eight values of a fused pair's history, newest first.
struct FusedHistory
{
    double x1, x2, x3, x4, y1, y2, y3, y4;

    void Load(const MFilterOrder4State& s)
    {
        x1 = s.x1;
        x2 = s.x2;
        x3 = s.x3;
        x4 = s.x4;
        y1 = s.y1;
        y2 = s.y2;
        y3 = s.y3;
        y4 = s.y4;
    }

    // While a pair runs fused its two records hold the pair's own history:
    // the first section's the newer two values, the second's the older two.
    void Load(const MFilterState& first, const MFilterState& second)
    {
        x1 = first.x1;
        x2 = first.x2;
        x3 = second.x1;
        x4 = second.x2;
        y1 = first.y1;
        y2 = first.y2;
        y3 = second.y1;
        y4 = second.y2;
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

    void Store(MFilterState& first, MFilterState& second) const
    {
        first.x1 = Settle(x1);
        first.x2 = Settle(x2);
        second.x1 = Settle(x3);
        second.x2 = Settle(x4);
        first.y1 = Settle(y1);
        first.y2 = Settle(y2);
        second.y1 = Settle(y3);
        second.y2 = Settle(y4);
        MarkFused(first, second);
    }

    void Push(double x, double y)
    {
        x4 = x3;
        x3 = x2;
        x2 = x1;
        x1 = x;
        y4 = y3;
        y3 = y2;
        y2 = y1;
        y1 = y;
    }

    // The per-sample step of the first pair of a group: four partial sums
    // side by side (the second product of each rounded first), added in
    // pairs, the oldest feedback last.
    double StepSideBySide(const MFilterOrder4& o, double x)
    {
        const double s0 = MulAdd(o.b0, x, o.b4 * x4);
        const double s1 = MulAdd(o.b1, x1, o.a1 * y1);
        const double s2 = MulAdd(o.b2, x2, o.a2 * y2);
        const double s3 = MulAdd(o.b3, x3, o.a3 * y3);
        const double y = Limit(MulAdd(o.a4, y4, (s0 + s2) + (s1 + s3)));
        Push(x, y);
        return y;
    }

    // The per-sample step of the second pair of a group of four: one chain.
    double StepChained(const MFilterOrder4& o, double x)
    {
        double y = o.b0 * x;
        y = MulAdd(o.b1, x1, y);
        y = MulAdd(o.b2, x2, y);
        y = MulAdd(o.b3, x3, y);
        y = MulAdd(o.b4, x4, y);
        y = MulAdd(o.a1, y1, y);
        y = MulAdd(o.a2, y2, y);
        y = MulAdd(o.a3, y3, y);
        y = MulAdd(o.a4, y4, y);
        y = Limit(y);
        Push(x, y);
        return y;
    }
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

inline void Silence(MFilterState& s)
{
    s.y1 = 0.0;
    s.x1 = 0.0;
    s.y2 = 0.0;
    s.x2 = 0.0;
}

// Before a cascade runs: a pair whose two records are read in the other
// layout than the one they were written in starts from silence. A pair that
// runs fused and finds chained records (two separate histories) zeroes them;
// a pair of sections that could be fused (the first has its fused block)
// but runs separately and finds records that are not chained (a fused
// history) zeroes them too. The odd last section of a pairing cascade, whose
// partner's record is not part of the call, is not tested.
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
            Silence(first);
            Silence(second);
        }
    }
}

inline void RunSingle(MFilter& f, MFilterState& s, const float* in, float* out, int count)
{
    MFilterProcessSamplesFloatPtr(f, s, in, out, count);
}
inline void RunSingle(MFilter& f, MFilterState& s, const double* in, double* out, int count)
{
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
        SectionStep m[4];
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
            m[k].Store(a.State(first + k));
        return;
    }

    // Sections (first, first + 1) fused; with four, (first + 2, first + 3)
    // too; with three, the third alone.
    const MFilterOrder4* fused0 =
        a.Filter(first).InitializeFilterOrder4Optimization(a.Filter(first + 1), a.State(first), a.State(first + 1));
    FusedHistory pair0;
    pair0.Load(a.State(first), a.State(first + 1));
    if (n == 2)
    {
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<T>(pair0.StepSideBySide(*fused0, static_cast<double>(in[i])));
    }
    else if (n == 3)
    {
        SectionStep last;
        last.Load(a.Filter(first + 2), a.State(first + 2));
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<T>(last.Step(pair0.StepSideBySide(*fused0, static_cast<double>(in[i]))));
        last.Store(a.State(first + 2));
    }
    else
    {
        const MFilterOrder4* fused1 = a.Filter(first + 2).InitializeFilterOrder4Optimization(
            a.Filter(first + 3), a.State(first + 2), a.State(first + 3));
        FusedHistory pair1;
        pair1.Load(a.State(first + 2), a.State(first + 3));
        for (int i = 0; i < count; ++i)
            out[i] =
                static_cast<T>(pair1.StepChained(*fused1, pair0.StepSideBySide(*fused0, static_cast<double>(in[i]))));
        pair1.Store(a.State(first + 2), a.State(first + 3));
    }
    pair0.Store(a.State(first), a.State(first + 1));
}

// The per-sample cascade: groups of up to four sections, the first from in
// to out, the others in place on out (in the float forms the signal between
// groups is rounded to float). A sample or section count below 1 does
// nothing, not even a copy.
template <class T, class Access>
void RunCascadeNoVec(const Access& a, int sections, const T* in, T* out, int count, bool pairing)
{
    if (count < 1 || sections < 1)
        return;
    ReadRecordsInTheirLayout(a, sections, pairing);
    RunGroup(a, 0, sections < 4 ? sections : 4, in, out, count, pairing);
    for (int k = 4; k < sections; k += 4)
        RunGroup(a, k, sections - k < 4 ? sections - k : 4, out, out, count, pairing);
}

inline void ToWorking(const float* in, double* work, int n)
{
    for (int i = 0; i < n; i += 4)
        StoreFour(work + i, LoadFour(in + i));
}
inline void ToWorking(const double* in, double* work, int n)
{
    ::memcpy(work, in, static_cast<size_t>(n) * sizeof(double));
}
inline void FromWorking(const double* work, float* out, int n)
{
    for (int i = 0; i < n; i += 4)
        StoreFour(out + i, LoadFour(work + i));
}
inline void FromWorking(const double* work, double* out, int n)
{
    ::memcpy(out, work, static_cast<size_t>(n) * sizeof(double));
}

// The vector cascade: the first count rounded down to a multiple of 4 in
// chunks of up to 256 samples, each in double on the stack, a fused pair
// in place in one array, a single section from one array into the other;
// then the rest (and whole calls under 8 samples) through the per-sample
// cascade with the same states.
template <class T, class Access>
void RunCascade(const Access& a, int sections, const T* in, T* out, int count, char pairingRequest)
{
    if (count <= 0)
        return;
    if (sections <= 0)
    {
        if (in != out)
            ::memmove(out, in, static_cast<size_t>(count) * sizeof(T));
        return;
    }
    const bool pairing = pairingRequest != 0 && a.Filter(0).pairable != 0;
    if (count < 8)
    {
        RunCascadeNoVec(a, sections, in, out, count, pairing);
        return;
    }
    ReadRecordsInTheirLayout(a, sections, pairing);

    const int blocked = count & ~3;
    alignas(32) double first[chunkSamples];
    alignas(32) double second[chunkSamples];
    for (int start = 0; start < blocked; start += chunkSamples)
    {
        const int m = blocked - start < chunkSamples ? blocked - start : chunkSamples;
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
                FusedHistory gathered;
                gathered.Load(a.State(k), a.State(k + 1));
                MFilterOrder4State state{gathered.x1, gathered.x2, gathered.x3, gathered.x4,
                                         gathered.y1, gathered.y2, gathered.y3, gathered.y4};
                MFilterOrder4ProcessSamplesBlock4Ptr(*fused, state, current, m);
                gathered.Load(state);
                gathered.Store(a.State(k), a.State(k + 1));
            }
        }
        for (; k < sections; ++k)
        {
            MFilterProcessSamplesBlock4Ptr(a.Filter(k), a.State(k), current, other, m);
            double* swap = current;
            current = other;
            other = swap;
        }
        FromWorking(current, out + start, m);
    }
    if (blocked < count)
        RunCascadeNoVec(a, sections, in + blocked, out + blocked, count - blocked, pairing);
}
// A section over whole blocks of four (the cascades' entry).
inline void RunBlocks(MFilter& filter, MFilterState& state, const double* in, double* out, int count)
{
    assert(count <= 0 || count % 4 == 0);
    const int blocked = count > 0 ? count & ~3 : 0;
    if (blocked == 0)
        return;
    SectionStep h;
    h.Load(filter, state);
    UpdateSectionRows(filter);
    SectionBlocks blocks(filter, h);
    for (int n = 0; n < blocked; n += 4)
        StoreFour(out + n, blocks.Run(LoadFour(in + n)));
    blocks.Save(h);
    h.Store(state);
}

// The saturating section, sample by sample: the written output is the
// linear one, the fed-back one is pulled towards the curve by amount.
inline void RunSaturating(MFilter& filter, MFilterState& state, const float* in, float* out, int count, double amount)
{
    if (count <= 0)
        return;
    SectionStep h;
    h.Load(filter, state);
    for (int n = 0; n < count; ++n)
    {
        const double x = static_cast<double>(in[n]);
        const double y = h.Linear(x);
        out[n] = static_cast<float>(y);
        h.Push(x, Limit(MulAdd(Saturate(y) - y, amount, y)));
    }
    h.Store(state);
}

// y = a x + c y1: blocks of four (the weights of x[n .. n + 3] and of the
// carried output formed once per call), then a pair, then a last sample.
inline double RunOrder1(float* out, const float* in, int count, double a, double c, double state)
{
    if (count < 1)
        return state;
    const double c2 = c * c;
    const double c3 = c2 * c;
    const double c4 = c2 * c2;
    double y = state;
    int n = 0;
    if (count >= 4)
    {
        const MVec4D w0 = _mm256_setr_pd(a, c * a, c2 * a, c3 * a);
        const MVec4D w1 = _mm256_setr_pd(0.0, a, c * a, c2 * a);
        const MVec4D w2 = _mm256_setr_pd(0.0, 0.0, a, c * a);
        const MVec4D w3 = _mm256_setr_pd(0.0, 0.0, 0.0, a);
        const MVec4D p = _mm256_setr_pd(c, c2, c3, c4);
        MVec4D last(y);
        for (; count - n >= 4; n += 4)
        {
            const MVec4D x = LoadFour(in + n);
            MVec4D v = w0 * Spread<0>(x);
            v = AddFrom<1>(w1, Spread<1>(x), v);
            v = AddFrom<2>(w2, Spread<2>(x), v);
            v = AddFrom<3>(w3, Spread<3>(x), v);
            v = MulAdd(p, last, v);
            StoreFour(out + n, v);
            last = Spread<3>(v);
        }
        y = last.Lane(0);
    }
    if (count - n >= 2)
    {
        const MVec2D x0(static_cast<double>(in[n]));
        const MVec2D x1(static_cast<double>(in[n + 1]));
        MVec2D v = MVec2D(_mm_setr_pd(a, c * a)) * x0;
        v = AddFromSecond(MVec2D(_mm_setr_pd(0.0, a)), x1, v);
        v = MulAdd(MVec2D(_mm_setr_pd(c, c2)), MVec2D(y), v);
        _mm_storel_pi(reinterpret_cast<__m64*>(out + n), _mm_cvtpd_ps(v.v));
        y = v.Lane(1);
        n += 2;
    }
    if (n < count)
    {
        y = MulAdd(c, y, a * static_cast<double>(in[n]));
        out[n] = static_cast<float>(y);
    }
    return Settle(y);
}

// Rows: the weights of y[n - 2], y[n - 1], M[n], M[n + 1], M[n + 2],
// M[n + 3] in y[n .. n + 3] of y = M + a1 y1 + a2 y2; g1 .. g4 the impulse
// response of that recursion.
inline void BuildSectionRows(MFilter& filter)
{
    const double a1 = filter.f1;
    const double a2 = filter.f2;
    const double square = a1 * a1;
    const double product = a1 * a2;
    const double g2 = square + a2;
    const double g3 = MulAdd(product, 2.0, square * a1);
    const double g4 = MulAdd(a2, MulAdd(square, 3.0, a2), square * square);
    double* rows = filter.GetArrayStorage();
    MVec4D(_mm256_setr_pd(a2, product, g2 * a2, g3 * a2)).Store(rows);
    MVec4D(_mm256_setr_pd(a1, g2, g3, g4)).Store(rows + 4);
    MVec4D(_mm256_setr_pd(1.0, a1, g2, g3)).Store(rows + 8);
    MVec4D(_mm256_setr_pd(0.0, 1.0, a1, g2)).Store(rows + 12);
    MVec4D(_mm256_setr_pd(0.0, 0.0, 1.0, a1)).Store(rows + 16);
    MVec4D(_mm256_setr_pd(0.0, 0.0, 0.0, 1.0)).Store(rows + 20);
    filter.arrays = rows;
    filter.changed = 0;
}

// The product of the two transfer functions, p the first section, q the
// second.
inline void FuseSections(MFilterOrder4& fused, const MFilter& first, const MFilter& second)
{
    const double pb0 = first.b0, pb1 = first.b1, pb2 = first.b2, pa1 = first.f1, pa2 = first.f2;
    const double qb0 = second.b0, qb1 = second.b1, qb2 = second.b2, qa1 = second.f1, qa2 = second.f2;
    fused.b0 = qb0 * pb0;
    fused.b1 = MulAdd(qb1, pb0, qb0 * pb1);
    fused.b2 = MulAdd(qb2, pb0, MulAdd(qb1, pb1, qb0 * pb2));
    fused.b3 = MulAdd(qb2, pb1, qb1 * pb2);
    fused.b4 = qb2 * pb2;
    fused.a1 = pa1 + qa1;
    fused.a2 = NegMulAdd(qa1, pa1, qa2 + pa2);
    fused.a3 = NegMulAdd(pa2, qa1, -(qa2 * pa1));
    fused.a4 = qa2 * -pa2;
    fused.arraysStale = 1;
}

// The sum over i = 0 .. k of g[i] c[m - i]: g[0] = 1 first, the others
// fused in order.
inline double Convolve(const double* g, const double* c, int m, int k)
{
    double v = c[m];
    for (int i = 1; i <= k; ++i)
        v = MulAdd(g[i], c[m - i], v);
    return v;
}

// Row r, lane k: the weight of one known value in y[n + k]. g1 .. g3 are the
// impulse response of the recursive part, h0 .. h3 that of the whole
// section; b5 .. b7 and a5 .. a7 are 0.
inline void BuildFusedRows(MFilterOrder4& fused)
{
    const double b[8] = {fused.b0, fused.b1, fused.b2, fused.b3, fused.b4, 0.0, 0.0, 0.0};
    const double a[8] = {0.0, fused.a1, fused.a2, fused.a3, fused.a4, 0.0, 0.0, 0.0};
    double g[4];
    g[0] = 1.0;
    g[1] = a[1];
    g[2] = MulAdd(a[1], a[1], a[2]);
    g[3] = MulAdd(a[1], g[2], MulAdd(a[2], g[1], a[3]));
    double h[4];
    for (int k = 0; k < 4; ++k)
        h[k] = Convolve(g, b, k, k);
    double* matrix = fused.GetMatrixStorage();
    for (int j = 1; j <= 4; ++j)
        for (int k = 0; k < 4; ++k)
        {
            matrix[(j - 1) * 4 + k] = Convolve(g, b, j + k, k); // x[n - j]
            matrix[(7 + j) * 4 + k] = Convolve(g, a, j + k, k); // y[n - j]
        }
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k)
            matrix[(4 + j) * 4 + k] = k >= j ? h[k - j] : 0.0; // x[n + j]
    fused.matrix = matrix;
    fused.arraysStale = 0;
}

// A fused pair over whole blocks of four in place: the new inputs, the four
// older inputs and the four older outputs, each broadcast against its row,
// newest first within each kind.
inline void RunFusedBlocks(MFilterOrder4& filter, MFilterOrder4State& state, double* data, int count)
{
    assert(count <= 0 || count % 4 == 0);
    const int blocked = count > 0 ? count & ~3 : 0;
    if (blocked == 0)
        return;
    UpdateFusedRows(filter);
    const double* rows = filter.matrix;
    MVec4D v[12];
    for (int r = 0; r < 12; ++r)
        v[r] = MVec4D::Load(rows + 4 * r);
    MVec4D inputs = _mm256_setr_pd(state.x4, state.x3, state.x2, state.x1);
    MVec4D outputs = _mm256_setr_pd(state.y4, state.y3, state.y2, state.y1);
    for (int n = 0; n < blocked; n += 4)
    {
        const MVec4D x = MVec4D::Load(data + n);
        MVec4D y = Spread<0>(x) * v[4];
        y = AddFrom<1>(v[5], Spread<1>(x), y);
        y = AddFrom<2>(v[6], Spread<2>(x), y);
        y = AddFrom<3>(v[7], Spread<3>(x), y);
        y = MulAdd(Spread<3>(inputs), v[0], y);
        y = MulAdd(Spread<2>(inputs), v[1], y);
        y = MulAdd(Spread<1>(inputs), v[2], y);
        y = MulAdd(Spread<0>(inputs), v[3], y);
        y = MulAdd(Spread<3>(outputs), v[8], y);
        y = MulAdd(Spread<2>(outputs), v[9], y);
        y = MulAdd(Spread<1>(outputs), v[10], y);
        y = MulAdd(Spread<0>(outputs), v[11], y);
        y = Limit(y);
        y.Store(data + n);
        inputs = x;
        outputs = y;
    }
    const FusedHistory h{inputs.Lane(3),  inputs.Lane(2),  inputs.Lane(1),  inputs.Lane(0),
                         outputs.Lane(3), outputs.Lane(2), outputs.Lane(1), outputs.Lane(0)};
    h.Store(state);
}
} // namespace MFilterRunnersWide
} // namespace DRIFT_WIDE_NAMESPACE

// The family routines.

void DRIFT_WIDE_NAME(MFilterProcessSamplesDouble)(MFilter& filter, MFilterState& state, const double* in, double* out,
                                                  int count)
{
    DRIFT_WIDE_NAMESPACE::MFilterRunnersWide::RunSection(filter, state, in, out, count);
}

void DRIFT_WIDE_NAME(MFilterProcessSamplesBlock4)(MFilter& filter, MFilterState& state, double* in, double* out,
                                                  int count)
{
    DRIFT_WIDE_NAMESPACE::MFilterRunnersWide::RunBlocks(filter, state, in, out, count);
}

void DRIFT_WIDE_NAME(MFilterProcessSamplesFloat)(MFilter& filter, MFilterState& state, const float* in, float* out,
                                                 int count)
{
    DRIFT_WIDE_NAMESPACE::MFilterRunnersWide::RunSection(filter, state, in, out, count);
}

void DRIFT_WIDE_NAME(MFilterProcessSamplesFloatLines)(MFilter& filter, MFilterState* const* states, float* const* lines,
                                                      int lineCount, int count)
{
    MFilter* const f[1] = {&filter};
    MFilterState* const* const s[1] = {states};
    DRIFT_WIDE_NAMESPACE::MFilterRunnersWide::RunLines<1>(f, s, lines, lineCount, count);
}

void DRIFT_WIDE_NAME(MFilterProcessSamplesFloatLinesSeries)(MFilter& first, MFilter& second,
                                                            MFilterState* const* firstStates,
                                                            MFilterState* const* secondStates, float* const* lines,
                                                            int lineCount, int count)
{
    MFilter* const f[2] = {&first, &second};
    MFilterState* const* const s[2] = {firstStates, secondStates};
    DRIFT_WIDE_NAMESPACE::MFilterRunnersWide::RunLines<2>(f, s, lines, lineCount, count);
}

void DRIFT_WIDE_NAME(MFilterProcessSamplesFloatWithSaturation)(MFilter& filter, MFilterState& state, const float* in,
                                                               float* out, int count, double amount)
{
    DRIFT_WIDE_NAMESPACE::MFilterRunnersWide::RunSaturating(filter, state, in, out, count, amount);
}

double DRIFT_WIDE_NAME(MFilterOrder1ProcessSamples)(float* out, const float* in, int count, double gain,
                                                    double feedback, double state)
{
    return DRIFT_WIDE_NAMESPACE::MFilterRunnersWide::RunOrder1(out, in, count, gain, feedback, state);
}

void DRIFT_WIDE_NAME(MFilterOrder4ProcessSamplesBlock4)(MFilterOrder4& filter, MFilterOrder4State& state, double* data,
                                                        int count)
{
    DRIFT_WIDE_NAMESPACE::MFilterRunnersWide::RunFusedBlocks(filter, state, data, count);
}

void DRIFT_WIDE_NAME(MFilterOrder4Initialize)(MFilterOrder4& fused, const MFilter& first, const MFilter& second)
{
    DRIFT_WIDE_NAMESPACE::MFilterRunnersWide::FuseSections(fused, first, second);
}

void DRIFT_WIDE_NAME(MFilterUpdateArrays)(MFilter& filter)
{
    DRIFT_WIDE_NAMESPACE::MFilterRunnersWide::BuildSectionRows(filter);
}

void DRIFT_WIDE_NAME(MFilterOrder4UpdateArrays)(MFilterOrder4& fused)
{
    DRIFT_WIDE_NAMESPACE::MFilterRunnersWide::BuildFusedRows(fused);
}

void DRIFT_WIDE_NAME(MFilterMultiProcessSamples)(MFilter* sections, MFilterState* states, int sectionCount,
                                                 const float* in, float* out, int count, char pairing)
{
    using namespace DRIFT_WIDE_NAMESPACE::MFilterRunnersWide;
    RunCascade(Contiguous{sections, states}, sectionCount, in, out, count, pairing);
}

void DRIFT_WIDE_NAME(MFilterMultiProcessSamples_Pointers)(MFilter** sections, MFilterState** states, int sectionCount,
                                                          const float* in, float* out, int count, char pairing)
{
    using namespace DRIFT_WIDE_NAMESPACE::MFilterRunnersWide;
    RunCascade(Pointers{sections, states}, sectionCount, in, out, count, pairing);
}

void DRIFT_WIDE_NAME(MFilterMultiProcessSamplesDouble)(MFilter* sections, MFilterState* states, int sectionCount,
                                                       const double* in, double* out, int count, char pairing)
{
    using namespace DRIFT_WIDE_NAMESPACE::MFilterRunnersWide;
    RunCascade(Contiguous{sections, states}, sectionCount, in, out, count, pairing);
}

void DRIFT_WIDE_NAME(MFilterMultiProcessSamplesDouble_Pointers)(MFilter** sections, MFilterState** states,
                                                                int sectionCount, const double* in, double* out,
                                                                int count, char pairing)
{
    using namespace DRIFT_WIDE_NAMESPACE::MFilterRunnersWide;
    RunCascade(Pointers{sections, states}, sectionCount, in, out, count, pairing);
}
