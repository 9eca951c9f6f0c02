// The portable builds of the delay-line kernels: plain loops, which the
// compiler vectorises four lanes wide with the operations as written (the
// tap sum and the comb series with the compiler's four-lane vector type).

#include "kernels/MDelayLineKernels.h"

namespace
{
template <bool Dense>
void FourLineStep(float* __restrict out, float* __restrict d0, float* __restrict d1, float* __restrict d2,
                  float* __restrict d3, const float* __restrict s0, const float* __restrict s1,
                  const float* __restrict s2, const float* __restrict s3, const float* __restrict in,
                  const float* __restrict k, int n, bool accumulate)
{
    const float o0 = k[0], o1 = k[1], o2 = k[2], o3 = k[3];
    const float a0 = k[4], a1 = k[5], a2 = k[6], a3 = k[7];
    const float g0 = k[8], g1 = k[9], g2 = k[10], g3 = k[11];
    if (accumulate)
        for (int i = 0; i < n; ++i)
            out[i] += (o0 * s0[i] + o1 * s1[i]) + (o2 * s2[i] + o3 * s3[i]);
    else
        for (int i = 0; i < n; ++i)
            out[i] = (o0 * s0[i] + o1 * s1[i]) + (o2 * s2[i] + o3 * s3[i]);
    for (int i = 0; i < n; ++i)
    {
        const float x = in[i];
        if constexpr (Dense)
        {
            const float t0 = g0 * s0[i], t1 = g1 * s1[i], t2 = g2 * s2[i], t3 = g3 * s3[i];
            d0[i] = (t1 - (t0 + t2 + t3)) + a0 * x;
            d1[i] = (t2 - (t0 + t1 + t3)) + a1 * x;
            d2[i] = (t3 - (t0 + t1 + t2)) + a2 * x;
            d3[i] = (t0 - (t1 + t2 + t3)) + a3 * x;
        }
        else
        {
            const float v0 = s0[i], v1 = s1[i], v2 = s2[i], v3 = s3[i];
            d0[i] = (g2 * v2 + g1 * v1) + a0 * x;
            d1[i] = (-(g3 * v3) - g0 * v0) + a1 * x;
            d2[i] = (-(g3 * v3) + g0 * v0) + a2 * x;
            d3[i] = (g1 * v1 - g2 * v2) + a3 * x;
        }
    }
}
} // namespace

void MDelayLines_FourLineStep_Float_Default(float* out, float* d0, float* d1, float* d2, float* d3, const float* s0,
                                            const float* s1, const float* s2, const float* s3, const float* in,
                                            const float* k, int n, char dense, char accumulate)
{
    if (n <= 0)
        return;
    if (dense)
        FourLineStep<true>(out, d0, d1, d2, d3, s0, s1, s2, s3, in, k, n, accumulate != 0);
    else
        FourLineStep<false>(out, d0, d1, d2, d3, s0, s1, s2, s3, in, k, n, accumulate != 0);
}

void MDelayLines_FourLineRing_Float_Default(float* out, const float* in, float** d, const float** s,
                                            const float* const* k, int blocks, int n, char dense, char accumulate)
{
    if (n <= 0)
        return;
    for (int b = 0; b < blocks; ++b)
    {
        float** const to = d + 4 * b;
        const float** const from = s + 4 * b;
        const bool add = b > 0 || accumulate != 0;
        if (dense)
            FourLineStep<true>(out, to[0], to[1], to[2], to[3], from[0], from[1], from[2], from[3], in, k[b], n, add);
        else
            FourLineStep<false>(out, to[0], to[1], to[2], to[3], from[0], from[1], from[2], from[3], in, k[b], n, add);
        for (int j = 0; j < 4; ++j)
        {
            to[j] += n;
            from[j] += n;
        }
    }
}

void MDelayLines_CubicVibrato_Float_Default(float* out, const float* in, float* ring, int length, int writeIndex,
                                            const double* positions, double offset, int n)
{
    const int mask = length - 1;
    int w = writeIndex;
    for (int j = 0; j < n; ++j)
    {
        // The input first: out may be in.
        const float x = in[j];
        const double a = positions[j] + offset;
        const int k = static_cast<int>(a);
        const float t = static_cast<float>(a - k);
        const int i = w + length + k;
        const float p0 = ring[(i - 1) & mask];
        const float p1 = ring[i & mask];
        const float p2 = ring[(i + 1) & mask];
        const float p3 = ring[(i + 2) & mask];
        const float c1 = 0.5f * (p2 - p0);
        const float c2 = p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3;
        const float c3 = 0.5f * (p3 - p0) + 1.5f * (p1 - p2);
        out[j] = ((c3 * t + c2) * t + c1) * t + p1;
        ring[w] = x;
        w = (w + 1) & mask;
    }
}

void MDelayLines_Stretch_Float_Default(float* p, int oldLength, int newLength)
{
    if (newLength < 2 || oldLength == newLength || oldLength <= 0)
        return;
    const int m = newLength - 1;
    if (oldLength == 1)
    {
        for (int i = 1; i < newLength; ++i)
            p[i] = p[0];
        return;
    }
    const double inverse = 1.0 / static_cast<double>(m);
    const double span = static_cast<double>(oldLength - 1);
    auto at = [&](int i)
    {
        const double a = static_cast<double>(i) * span * inverse;
        const int k = static_cast<int>(a);
        const double lower = static_cast<double>(p[k]);
        return static_cast<float>(lower + (static_cast<double>(p[k + 1]) - lower) * (a - static_cast<double>(k)));
    };
    if (oldLength > newLength)
    {
        // Squeezing reads ahead of what it writes: ascending order.
        for (int i = 1; i < m; ++i)
            p[i] = at(i);
        p[m] = p[oldLength - 1];
    }
    else
    {
        // Stretching reads behind what it writes: descending order.
        p[m] = p[oldLength - 1];
        for (int i = newLength - 2; i >= 1; --i)
            p[i] = at(i);
    }
}

// Helpers of the tap sum and the comb series (a name of their own, for
// unity batches).
namespace MDelayLineTapDetail
{
// Four lanes of plain IEEE single-precision operations: the same operations
// on a vector of them give to the bit what they give sample by sample.
using Lanes4 = float __attribute__((vector_size(16)));

inline Lanes4 Load4(const float* p) noexcept
{
    Lanes4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

inline void Store4(float* p, Lanes4 v) noexcept
{
    __builtin_memcpy(p, &v, sizeof v);
}

inline Lanes4 Splat4(float v) noexcept
{
    return Lanes4{v, v, v, v};
}

// The samples the loops take at a time, every tap or stage in turn over
// one tile: the tile's sums stay in registers across the taps, and each
// ring is read (and written) once per tile.
constexpr int Tile = 32;
constexpr int TileLanes = Tile / 4;

// The group of four samples from at (< d) on, wrapping.
inline Lanes4 LoadGroup(const float* ring, int d, int at) noexcept
{
    if (at + 4 <= d)
        return Load4(ring + at);
    Lanes4 v;
    for (int i = 0; i < 4; ++i)
        v[i] = ring[at + i < d ? at + i : at + i - d];
    return v;
}

inline void StoreGroup(float* ring, int d, int at, Lanes4 v) noexcept
{
    if (at + 4 <= d)
    {
        Store4(ring + at, v);
        return;
    }
    for (int i = 0; i < 4; ++i)
        ring[at + i < d ? at + i : at + i - d] = v[i];
}

// The m samples of a ring of length d from index on (m <= d, so they wrap
// at most once): where they lie in the ring when they do not wrap, else a
// copy of them in order in scratch. The copy calls no library function,
// so that the caller's sums stay in registers around it.
template <class Sample>
Sample* Window(Sample* ring, int d, int index, int m, float* scratch) noexcept
{
    if (d - index >= m) [[likely]]
        return ring + index;
    for (int i = 0; i < m; ++i)
    {
        const int at = index + i;
        scratch[i] = ring[at < d ? at : at - d];
    }
    return scratch;
}

// Stores a window that Window copied back to where it came from.
inline void StoreWindow(float* ring, int d, int index, int m, const float* window, const float* scratch) noexcept
{
    if (window != scratch) [[likely]]
        return;
    for (int i = 0; i < m; ++i)
    {
        const int at = index + i;
        ring[at < d ? at : at - d] = scratch[i];
    }
}

// Window and StoreWindow for a whole tile, four samples at a time.
template <class Sample>
Sample* TileWindow(Sample* ring, int d, int index, float* scratch) noexcept
{
    if (d - index >= Tile) [[likely]]
        return ring + index;
    for (int i = 0; i < Tile; i += 4)
    {
        const int at = index + i;
        Store4(scratch + i, LoadGroup(ring, d, at < d ? at : at - d));
    }
    return scratch;
}

inline void StoreTileWindow(float* ring, int d, int index, const float* window, const float* scratch) noexcept
{
    if (window != scratch) [[likely]]
        return;
    for (int i = 0; i < Tile; i += 4)
    {
        const int at = index + i;
        StoreGroup(ring, d, at < d ? at : at - d, Load4(scratch + i));
    }
}

// The index m samples further on in a ring of length d (m <= d).
inline int Advance(int index, int m, int d) noexcept
{
    index += m;
    return index >= d ? index - d : index;
}

// The tap sum for a ring shorter than a tile: in pieces within which no
// tap wraps, each summed sample by sample in the same order.
void SumTapsInPieces(const float* ring, int d, int taps, const int* start, const float* gains, float* out,
                     int count) noexcept
{
    constexpr int Lane = 16;
    const float* from[MDelayLines_TapLimit];
    for (int at = 0; at < count;)
    {
        // A piece within which no tap wraps (a line shorter than the block
        // wraps more than once).
        int end = count;
        for (int k = 0; k < taps; ++k)
        {
            long long index = static_cast<long long>(start[k]) + at;
            if (index >= d)
                index %= d;
            const long long left = at + (d - index);
            end = left < end ? static_cast<int>(left) : end;
            from[k] = ring + index;
        }
        const int length = end - at;
        float* const to = out + at;
        int i = 0;
        for (; i + Lane <= length; i += Lane)
        {
            float sum[Lane];
            const float g0 = gains[0];
            for (int j = 0; j < Lane; ++j)
                sum[j] = from[0][i + j] * g0;
            for (int k = 1; k < taps; ++k)
            {
                const float gk = gains[k];
                const float* const f = from[k] + i;
                for (int j = 0; j < Lane; ++j)
                    sum[j] += f[j] * gk;
            }
            for (int j = 0; j < Lane; ++j)
                to[i + j] = sum[j];
        }
        for (; i < length; ++i)
        {
            float sum = from[0][i] * gains[0];
            for (int k = 1; k < taps; ++k)
                sum += from[k][i] * gains[k];
            to[i] = sum;
        }
        at = end;
    }
}

// One comb of the series as the tiles run it: its ring (length samples),
// where its next tile starts and the samples left before the ring wraps,
// its feedback a and output gain c (on every lane).
struct CombStage
{
    float* ring;
    int length;
    int left;
    float* next;
    Lanes4 a;
    Lanes4 c;

    // The index of the oldest sample, where the next tile starts.
    int Index() const noexcept { return left > 0 ? length - left : 0; }
};

// The samples of a stage's next tile (m of them, m <= length): where they
// lie in the ring, or their copy in scratch where the ring wraps within
// them; index says where they start. Moves the stage on by m and fetches
// ahead the tile after, where it lies within the ring: the stages' rings
// are read in turn, too many at once for the processor to see where each
// goes next.
inline float* NextTile(CombStage& s, int m, float* scratch, int& index) noexcept
{
    float* const at = s.next;
    if (s.left >= Tile && m == Tile) [[likely]]
    {
        index = static_cast<int>(at - s.ring);
        s.next = at + Tile;
        s.left -= Tile;
        if (s.left >= Tile)
        {
            __builtin_prefetch(at + Tile, 1);
            __builtin_prefetch(at + Tile + 16, 1);
        }
        return at;
    }
    index = s.Index();
    const int after = Advance(index, m, s.length);
    s.next = s.ring + after;
    s.left = s.length - after;
    return m == Tile ? TileWindow(s.ring, s.length, index, scratch) : Window(s.ring, s.length, index, m, scratch);
}

// The series over the block, every stage in turn over a tile, so that a
// tile's values stay in registers from stage to stage. No ring is shorter
// than a tile, so every sample a tile reads was written before the tile:
// each sample goes through the same operations in the same order as when
// each stage runs over the whole block before the next. The first stage's
// output is scaled by c0.
void CombTiles(CombStage* stages, int taps, float c0, const float* x, float* y, int n) noexcept
{
    float scratch[Tile];
    int index = 0;
    int at = 0;
    for (; at + Tile <= n; at += Tile)
    {
        Lanes4 v[TileLanes];
        {
            CombStage& s = stages[0];
            float* const w = NextTile(s, Tile, scratch, index);
            const Lanes4 c = Splat4(c0);
            for (int j = 0; j < TileLanes; ++j)
            {
                const Lanes4 t = s.a * Load4(w + 4 * j);
                Store4(w + 4 * j, Load4(x + at + 4 * j) + t);
                v[j] = t * c;
            }
            StoreTileWindow(s.ring, s.length, index, w, scratch);
        }
        for (int k = 1; k < taps; ++k)
        {
            CombStage& s = stages[k];
            float* const w = NextTile(s, Tile, scratch, index);
            for (int j = 0; j < TileLanes; ++j)
            {
                const Lanes4 u = s.a * Load4(w + 4 * j) + v[j];
                Store4(w + 4 * j, u);
                v[j] = u * s.c;
            }
            StoreTileWindow(s.ring, s.length, index, w, scratch);
        }
        for (int j = 0; j < TileLanes; ++j)
            Store4(y + at + 4 * j, v[j]);
    }
    if (at == n)
        return;
    const int m = n - at;
    float v[Tile];
    for (int k = 0; k < taps; ++k)
    {
        CombStage& s = stages[k];
        float* const w = NextTile(s, m, scratch, index);
        const float a = s.a[0];
        if (k == 0)
            for (int i = 0; i < m; ++i)
            {
                const float t = a * w[i];
                w[i] = x[at + i] + t;
                v[i] = t * c0;
            }
        else
        {
            const float c = s.c[0];
            for (int i = 0; i < m; ++i)
            {
                const float u = a * w[i] + v[i];
                w[i] = u;
                v[i] = u * c;
            }
        }
        StoreWindow(s.ring, s.length, index, m, w, scratch);
    }
    for (int i = 0; i < m; ++i)
        y[at + i] = v[i];
}

// The series stage after stage over the block, sample by sample (a ring
// shorter than a tile): the same values, since a stage reads only its own
// ring and the stage before's value of the same sample.
void CombStages(float* out, const float* in, float* const* rings, const int* lengths, int* positions,
                const float* feedbacks, const float* gains, int stages, float firstGain, int n) noexcept
{
    for (int k = 0; k < stages; ++k)
    {
        float* const ring = rings[k];
        const int d = lengths[k];
        int p = positions[k];
        const float a = feedbacks[k];
        const float c = gains[k];
        for (int i = 0; i < n; ++i)
        {
            const float w = ring[p];
            if (k == 0)
            {
                const float t = a * w;
                ring[p] = in[i] + t;
                out[i] = t * firstGain;
            }
            else
            {
                const float u = a * w + out[i];
                ring[p] = u;
                out[i] = u * c;
            }
            p = p + 1 == d ? 0 : p + 1;
        }
        positions[k] = p;
    }
}
} // namespace MDelayLineTapDetail

void MDelayLines_TapSum_Float_Default(float* out, const float* ring, int length, int position, const int* delays,
                                      const float* gains, int taps, int n)
{
    using namespace MDelayLineTapDetail;
    if (n <= 0)
        return;
    const int d = length;
    if (taps <= 0 || d <= 0 || ring == nullptr)
    {
        for (int i = 0; i < n; ++i)
            out[i] = 0.0f;
        return;
    }
    taps = taps < MDelayLines_TapLimit ? taps : MDelayLines_TapLimit;
    // Where each tap starts in the ring, and the samples it reads before
    // the ring wraps.
    struct Read
    {
        const float* from;
        int left;
    };
    Read reads[MDelayLines_TapLimit];
    int index[MDelayLines_TapLimit];
    for (int k = 0; k < taps; ++k)
    {
        long long at = static_cast<long long>(position) - delays[k] - n;
        if (at < 0)
            at += d;
        if (at < 0 || at >= d)
        {
            at %= d;
            if (at < 0)
                at += d;
        }
        index[k] = static_cast<int>(at);
        reads[k] = {ring + at, d - index[k]};
    }
    if (d < Tile)
    {
        SumTapsInPieces(ring, d, taps, index, gains, out, n);
        return;
    }
    // The tile's samples of a tap, its read moved on by a tile.
    float scratch[Tile];
    auto next = [&](Read& read) -> const float*
    {
        const float* const from = read.from;
        if (read.left >= Tile) [[likely]]
        {
            read.from = from + Tile;
            read.left -= Tile;
            return from;
        }
        const int at = read.left > 0 ? d - read.left : 0;
        const int after = Advance(at, Tile, d);
        read = {ring + after, d - after};
        return TileWindow(ring, d, at, scratch);
    };
    int at = 0;
    for (; at + Tile <= n; at += Tile)
    {
        Lanes4 sum[TileLanes];
        {
            const float* const f = next(reads[0]);
            const Lanes4 g0 = Splat4(gains[0]);
            for (int j = 0; j < TileLanes; ++j)
                sum[j] = Load4(f + 4 * j) * g0;
        }
        for (int k = 1; k < taps; ++k)
        {
            const float* const f = next(reads[k]);
            const Lanes4 gk = Splat4(gains[k]);
            for (int j = 0; j < TileLanes; ++j)
                sum[j] += Load4(f + 4 * j) * gk;
        }
        for (int j = 0; j < TileLanes; ++j)
            Store4(out + at + 4 * j, sum[j]);
    }
    if (at < n)
    {
        const int m = n - at;
        auto start = [&](int k)
        {
            return reads[k].left > 0 ? d - reads[k].left : 0;
        };
        float sum[Tile];
        const float* f = Window(ring, d, start(0), m, scratch);
        for (int i = 0; i < m; ++i)
            sum[i] = f[i] * gains[0];
        for (int k = 1; k < taps; ++k)
        {
            f = Window(ring, d, start(k), m, scratch);
            const float gk = gains[k];
            for (int i = 0; i < m; ++i)
                sum[i] += f[i] * gk;
        }
        for (int i = 0; i < m; ++i)
            out[at + i] = sum[i];
    }
}

void MDelayLines_CombSeries_Float_Default(float* out, const float* in, float* const* rings, const int* lengths,
                                          int* positions, const float* feedbacks, const float* gains, int stages,
                                          float firstGain, int n)
{
    using namespace MDelayLineTapDetail;
    if (n <= 0)
        return;
    if (stages <= 0)
    {
        for (int i = 0; i < n; ++i)
            out[i] = 0.0f;
        return;
    }
    stages = stages < MDelayLines_TapLimit ? stages : MDelayLines_TapLimit;
    bool tiled = true;
    for (int k = 0; k < stages; ++k)
        tiled = tiled && lengths[k] >= Tile;
    if (!tiled)
    {
        CombStages(out, in, rings, lengths, positions, feedbacks, gains, stages, firstGain, n);
        return;
    }
    CombStage s[MDelayLines_TapLimit];
    for (int k = 0; k < stages; ++k)
        s[k] = {rings[k],        lengths[k], lengths[k] - positions[k], rings[k] + positions[k], Splat4(feedbacks[k]),
                Splat4(gains[k])};
    CombTiles(s, stages, firstGain, in, out, n);
    for (int k = 0; k < stages; ++k)
        positions[k] = s[k].Index();
}
