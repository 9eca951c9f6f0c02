#pragma once

// The drivers of the wide builds: they apply a family's per-element
// operation, held by a processor, over arrays. A processor is a small value
// that the family routine builds on its stack for one call, with the call's
// constants and pointers; it offers the operation three times, as
// overloads of its call operator:
//   MVec8F operator()(MVec8F ...)   8-lane blocks  (doubles: MVec4D)
//   MVec4F operator()(MVec4F ...)   the half block (doubles: MVec2D)
//   float operator()(float ...)     single elements (doubles: double)
// The block forms evaluate transcendental functions in the lanes
// (MWideMath.h) and divide by the refined reciprocal estimate; single
// elements call the C library and divide exactly, so an element's last bits
// may depend on where the walk computes it.
//
// The walk over count elements, in ascending order: 8-lane blocks while at
// least 8 elements remain, then one 4-lane block if at least 4 remain, then
// 0 to 3 single elements (doubles: 4-lane blocks, one 2-lane block, at most
// one single element). A count of 0 or less reads and writes nothing. Each
// block loads all its inputs before it stores, and element i of the output
// depends only on the inputs of element i, so an output may be the very
// array of an input (in place). Nothing needs alignment; nothing allocates.
//
// Template parameters: T the lane element type (float or double), N the
// widest step an instance allows (16, or 8 for MVectorizeManualto1; never a
// limit for these vectors), the processor, and the input and output element
// types.

#include "kernels/wide/MWideVector.h"

#include <type_traits>

namespace DRIFT_WIDE_NAMESPACE
{

// The tag that MVectorizeManualto1 passes to a processor's three forms: the
// lane type of the step (MVec8F, MVec4F or float).
template <typename V>
struct MWideStep
{
};

namespace MWideDriverDetail
{
inline int SecondIndex(int offset, int shift, int i)
{
    return static_cast<int>(static_cast<unsigned>(offset) + static_cast<unsigned>(i)) >> shift;
}

// The second input of the elements first .. first + lanes - 1 of a block:
// in2[(offset + i) >> shift], the index a signed 32-bit integer shifted
// arithmetically (shift by its low 5 bits); contiguous lanes at shift 0.
// Otherwise built from loads, never a gather instruction (the kernel
// objects carry none): one broadcast where the block's elements share an
// index, else lane by lane.
template <typename V>
inline V SecondInput(const typename V::Element* in2, int offset, int shift, int first)
{
    if (shift == 0)
        return V::Load(in2 + static_cast<int>(static_cast<unsigned>(offset) + static_cast<unsigned>(first)));
    const int low = SecondIndex(offset, shift, first);
    if (low == SecondIndex(offset, shift, first + V::lanes - 1))
        return V(in2[low]);
    alignas(32) typename V::Element lanes[V::lanes];
    for (int k = 0; k < V::lanes; ++k)
        lanes[k] = in2[SecondIndex(offset, shift, first + k)];
    return V::Load(lanes);
}
} // namespace MWideDriverDetail

// out[i] = op(in[i]).
template <typename T, int N, typename Processor, typename TIn, typename TOut>
inline void MVectorize1to1(Processor& processor, TOut* out, const TIn* in, int count)
{
    using Block = typename MWideLanes<T>::Block;
    using Half = typename Block::Narrower;
    static_assert(N >= Block::lanes);
    int i = 0;
    for (; count - i >= Block::lanes; i += Block::lanes)
        processor(Block::Load(in + i)).Store(out + i);
    if (count - i >= Half::lanes)
    {
        processor(Half::Load(in + i)).Store(out + i);
        i += Half::lanes;
    }
    for (; i < count; ++i)
        out[i] = processor(in[i]);
}

// out[i] = op(in1[i], in2[i]).
template <typename T, int N, typename Processor, typename TIn, typename TOut>
inline void MVectorize2to1(Processor& processor, TOut* out, const TIn* in1, const TIn* in2, int count)
{
    using Block = typename MWideLanes<T>::Block;
    using Half = typename Block::Narrower;
    static_assert(N >= Block::lanes);
    int i = 0;
    for (; count - i >= Block::lanes; i += Block::lanes)
        processor(Block::Load(in1 + i), Block::Load(in2 + i)).Store(out + i);
    if (count - i >= Half::lanes)
    {
        processor(Half::Load(in1 + i), Half::Load(in2 + i)).Store(out + i);
        i += Half::lanes;
    }
    for (; i < count; ++i)
        out[i] = processor(in1[i], in2[i]);
}

// out[i] = op(in1[i], in2[(offset + i) >> shift]): the second input at a
// reduced rate, one value serving 2^shift consecutive elements; shift counts
// by its low 5 bits (30 with offset 0: in2[0] for the whole call); offset
// keeps the decimation aligned when a caller walks its arrays in chunks, and
// offset + i stays non-negative. Shift 0 reads in2 contiguously; the results
// of both ways are the same.
template <typename T, int N, typename Processor, typename TIn, typename TOut>
inline void MVectorize2Sto1(Processor& processor, TOut* out, const TIn* in1, const TIn* in2, int offset, int shift,
                            int count)
{
    using Block = typename MWideLanes<T>::Block;
    using Half = typename Block::Narrower;
    static_assert(N >= Block::lanes);
    const int bits = shift & 31;
    int i = 0;
    for (; count - i >= Block::lanes; i += Block::lanes)
        processor(Block::Load(in1 + i), MWideDriverDetail::SecondInput<Block>(in2, offset, bits, i)).Store(out + i);
    if (count - i >= Half::lanes)
    {
        processor(Half::Load(in1 + i), MWideDriverDetail::SecondInput<Half>(in2, offset, bits, i)).Store(out + i);
        i += Half::lanes;
    }
    for (; i < count; ++i)
        out[i] = processor(in1[i], in2[MWideDriverDetail::SecondIndex(offset, bits, i)]);
}

// The blocks of MVectorize2Sto1 of the lane type V and the narrower ones,
// from position on, for a caller that computes the single elements itself:
// blocks of V while count - position >= V::lanes, storing the advanced
// position after each, then the same with the next narrower type. On return
// position is the first element not computed. There is no instance for a
// void V (a width the build does not have).
template <typename V, typename TIn, typename TOut, typename Processor>
requires(!std::is_void_v<V>) inline void MVectorize2Sto1_(Processor& processor, TOut* out, const TIn* in1,
                                                          const TIn* in2, int offset, int shift, int& position,
                                                          int count)
{
    const int bits = shift & 31;
    while (count - position >= V::lanes)
    {
        const int i = position;
        processor(V::Load(in1 + i), MWideDriverDetail::SecondInput<V>(in2, offset, bits, i)).Store(out + i);
        position = i + V::lanes;
    }
    if constexpr (!std::is_void_v<typename V::Narrower>)
        MVectorize2Sto1_<typename V::Narrower, TIn, TOut, Processor>(processor, out, in1, in2, offset, shift, position,
                                                                     count);
}

// out[i] = op(the record of element i): two TIn values at in + 2 * i (for
// the cubic resampler a 32.32 fixed-point position, fraction word first).
// The processor reads the records itself; its forms receive the step's lane
// type as a tag and the first record of the step:
//   MVec8F operator()(MWideStep<MVec8F>, const TIn* records)
//   MVec4F operator()(MWideStep<MVec4F>, const TIn* records)
//   float operator()(MWideStep<float>, const TIn* record)
template <typename T, int N, typename Processor, typename TIn, typename TOut>
inline void MVectorizeManualto1(Processor& processor, TOut* out, const TIn* in, int count)
{
    using Block = typename MWideLanes<T>::Block;
    using Half = typename Block::Narrower;
    static_assert(N >= Block::lanes);
    int i = 0;
    for (; count - i >= Block::lanes; i += Block::lanes)
        processor(MWideStep<Block>{}, in + 2 * static_cast<long>(i)).Store(out + i);
    if (count - i >= Half::lanes)
    {
        processor(MWideStep<Half>{}, in + 2 * static_cast<long>(i)).Store(out + i);
        i += Half::lanes;
    }
    for (; i < count; ++i)
        out[i] = processor(MWideStep<T>{}, in + 2 * static_cast<long>(i));
}

// The records of MVectorizeManualto1 as lanes: the first words (word 0,
// for the resampler the fractions) or the second words (word 1, the
// indices) of 8 or 4 consecutive records, from contiguous loads.
inline MVec8I MWideRecordWords(const std::int32_t* records, int word, MWideStep<MVec8F>)
{
    const __m256 low = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(records)));
    const __m256 high = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(records + 8)));
    // Per 128-bit half: words of records 0, 1 of low, 0, 1 of high; then the halves in order.
    const __m256 words = word == 0 ? _mm256_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0))
                                   : _mm256_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    return _mm256_permute4x64_epi64(_mm256_castps_si256(words), _MM_SHUFFLE(3, 1, 2, 0));
}
inline MVec4I MWideRecordWords(const std::int32_t* records, int word, MWideStep<MVec4F>)
{
    const __m128 low = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(records)));
    const __m128 high = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(records + 4)));
    const __m128 words = word == 0 ? _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0))
                                   : _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1));
    return _mm_castps_si128(words);
}

} // namespace DRIFT_WIDE_NAMESPACE
