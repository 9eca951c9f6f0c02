/*
 * Wraps the x86 AVX2 and FMA intrinsics in small value types, one register each, so that a numeric
 * formula can be written once with ordinary operators and named functions. Three macros generate
 * the types, and each is expanded once per register width, so an edit in a macro body changes both
 * widths together. Data goes in through Load, Gather or a broadcast constant, through lane
 * arithmetic, through comparisons whose masks steer Select, and out through Store. The lane
 * functions are friends found by their argument's type; the overloads at the end carry the same
 * names for float and double, so a template reaches either set by the type it is given.
 */
#pragma once

// The vector types of the wide builds (only wide sources include this):
//   MVec8F  8 floats (256 bits), the main blocks of single-precision drivers
//   MVec4F  4 floats (128 bits), the one half block after them
//   MVec4D  4 doubles (256 bits), the main blocks of double-precision drivers
//   MVec2D  2 doubles (128 bits), their half block
// with MVec8I and MVec4I, the 32-bit integer lanes that conversions,
// gathers and bit patterns use (MVec4I also for the doubles' conversions).
// Each type names its next narrower type (Narrower; void for the narrowest)
// and its lane count. Loads and stores take any address.
//
// Operators are the IEEE lane operations, computed exactly as written (no
// contraction); MulAdd and its kin are the fused forms. Comparisons give
// masks of the same type (all ones or all zeros per lane) for Select, Any
// and All, and for the bitwise operators. Min(a, b) = a < b ? a : b and
// Max(a, b) = a > b ? a : b, so a NaN in either operand yields b. Truncate
// converts toward zero and gives 0x80000000 for NaN and out-of-range lanes.
//
// Everything is in the build's namespace; single-element twins of the lane
// operations (on float, double and int) are there too, so that a formula
// written once as a template serves both the lanes and the single elements.

#include "kernels/wide/MWideBuild.h"

#include <immintrin.h>

#include <cstdint>

namespace DRIFT_WIDE_NAMESPACE
{

// The widest types and their halves, for the drivers.
struct MVec8F;
// The narrowest float type: its Narrower is void, so code that steps down from MVec8F through
// Narrower ends here and finishes with plain floats.
struct MVec4F;
// Four doubles convert to exactly four 32-bit integers, so this 256-bit type is paired with the
// 128-bit MVec4I and not with MVec8I.
struct MVec4D;
// Its two doubles match only lanes 0 and 1 of an MVec4I. Truncate leaves lanes 2 and 3 zero, and
// FromInt, Gather and Mask read just the lower two, so nothing should be expected from the upper
// ones.
struct MVec2D;

// Integer lanes (32 bits each).
#define DRIFT_WIDE_INT_VECTOR(Type, LANES, MM, BITS)                                                                   \
    struct Type                                                                                                        \
    {                                                                                                                  \
        using Register = __m##BITS##i;                                                                                 \
        static constexpr int lanes = LANES;                                                                            \
        Register v;                                                                                                    \
                                                                                                                       \
        Type() = default;                                                                                              \
        Type(Register value) : v(value) {}                                                                             \
        Type(std::int32_t value) : v(MM##_set1_epi32(value)) {}                                                        \
                                                                                                                       \
        static Type Load(const std::int32_t* p) { return MM##_loadu_si##BITS(reinterpret_cast<const Register*>(p)); }  \
        void Store(std::int32_t* p) const { MM##_storeu_si##BITS(reinterpret_cast<Register*>(p), v); }                 \
        std::int32_t Lane(int k) const                                                                                 \
        {                                                                                                              \
            alignas(32) std::int32_t values[LANES];                                                                    \
            Store(values);                                                                                             \
            return values[k];                                                                                          \
        }                                                                                                              \
                                                                                                                       \
        friend Type operator+(Type a, Type b) { return MM##_add_epi32(a.v, b.v); }                                     \
        friend Type operator-(Type a, Type b) { return MM##_sub_epi32(a.v, b.v); }                                     \
        friend Type operator&(Type a, Type b) { return MM##_and_si##BITS(a.v, b.v); }                                  \
        friend Type operator|(Type a, Type b) { return MM##_or_si##BITS(a.v, b.v); }                                   \
        friend Type operator^(Type a, Type b) { return MM##_xor_si##BITS(a.v, b.v); }                                  \
        /* a & ~b */                                                                                                   \
        friend Type AndNot(Type a, Type b) { return MM##_andnot_si##BITS(b.v, a.v); }                                  \
        /* Masks: all ones where true. */                                                                              \
        friend Type Equal(Type a, Type b) { return MM##_cmpeq_epi32(a.v, b.v); }                                       \
        friend Type Greater(Type a, Type b) { return MM##_cmpgt_epi32(a.v, b.v); }                                     \
        /* Shifts by a constant, and by a LANES that only its low 5 BITS give */                                       \
        /* (AVX2's own shifts by a register LANES). */                                                                 \
        template <int n>                                                                                               \
        friend Type ShiftLeft(Type a)                                                                                  \
        {                                                                                                              \
            return MM##_slli_epi32(a.v, n);                                                                            \
        }                                                                                                              \
        template <int n>                                                                                               \
        friend Type ShiftRightLogical(Type a)                                                                          \
        {                                                                                                              \
            return MM##_srli_epi32(a.v, n);                                                                            \
        }                                                                                                              \
        template <int n>                                                                                               \
        friend Type ShiftRightArithmetic(Type a)                                                                       \
        {                                                                                                              \
            return MM##_srai_epi32(a.v, n);                                                                            \
        }                                                                                                              \
        friend Type ShiftRightArithmetic(Type a, int shift)                                                            \
        {                                                                                                              \
            return MM##_sra_epi32(a.v, _mm_cvtsi32_si128(shift & 31));                                                 \
        }                                                                                                              \
        /* first, first + 1, ... */                                                                                    \
        static Type Ramp(std::int32_t first);                                                                          \
    };

// MM and BITS are pasted into the intrinsic names, so _mm256 with 256 gives _mm256_loadu_si256 and
// __m256i. Sums and differences wrap modulo 2^32, and Greater compares as signed. AndNot passes
// its operands swapped because the intrinsic inverts its first one. The shift by a run-time count
// masks it with 31, since the instruction would fill a lane with its sign for 32 or more: a shift
// of 33 moves by 1, so -8 becomes -4. A default-constructed value is uninitialized, and Lane needs
// k from 0 to one less than the lane count.
DRIFT_WIDE_INT_VECTOR(MVec8I, 8, _mm256, 256)
DRIFT_WIDE_INT_VECTOR(MVec4I, 4, _mm, 128)
#undef DRIFT_WIDE_INT_VECTOR

inline MVec8I MVec8I::Ramp(std::int32_t first)
{
    // The setr form lists lane 0 first, so the lowest element in memory order gets the lowest
    // index: first = 8 gives 8, 9, ... 15. The set form takes the highest lane first and would
    // reverse the ramp. The sum wraps if first + 7 passes the largest 32-bit integer.
    return _mm256_add_epi32(_mm256_set1_epi32(first), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
// Ramp is declared in the macro but defined per type, because its list of offsets needs one entry
// for each lane and so differs in length between the two widths.
inline MVec4I MVec4I::Ramp(std::int32_t first)
{
    // With first = 12 the lanes hold 12, 13, 14, 15, so a half block that follows elements 0 to 11
    // continues their numbering without a gap.
    return _mm_add_epi32(_mm_set1_epi32(first), _mm_setr_epi32(0, 1, 2, 3));
}

// Single-precision lanes.
#define DRIFT_WIDE_FLOAT_VECTOR(Type, IntType, NarrowerType, LANES, MM, BITS)                                          \
    struct Type                                                                                                        \
    {                                                                                                                  \
        using Element = float;                                                                                         \
        using Int = IntType;                                                                                           \
        using Narrower = NarrowerType;                                                                                 \
        using Register = __m##BITS;                                                                                    \
        static constexpr int lanes = LANES;                                                                            \
        Register v;                                                                                                    \
                                                                                                                       \
        Type() = default;                                                                                              \
        Type(Register value) : v(value) {}                                                                             \
        /* A scalar broadcast to every lane, so that formulas mix vectors and constants. */                            \
        Type(float value) : v(MM##_set1_ps(value)) {}                                                                  \
                                                                                                                       \
        static Type Load(const float* p) { return MM##_loadu_ps(p); }                                                  \
        void Store(float* p) const { MM##_storeu_ps(p, v); }                                                           \
        static Type Broadcast(float value) { return MM##_set1_ps(value); }                                             \
        /* base[indices[k]] in lane k. */                                                                              \
        static Type Gather(const float* base, Int indices) { return MM##_i32gather_ps(base, indices.v, 4); }           \
        static Type FromBits(Int pattern) { return MM##_castsi##BITS##_ps(pattern.v); }                                \
        Int Bits() const { return MM##_castps_si##BITS(v); }                                                           \
        float Lane(int k) const                                                                                        \
        {                                                                                                              \
            alignas(32) float values[LANES];                                                                           \
            Store(values);                                                                                             \
            return values[k];                                                                                          \
        }                                                                                                              \
                                                                                                                       \
        friend Type operator+(Type a, Type b) { return MM##_add_ps(a.v, b.v); }                                        \
        friend Type operator-(Type a, Type b) { return MM##_sub_ps(a.v, b.v); }                                        \
        friend Type operator*(Type a, Type b) { return MM##_mul_ps(a.v, b.v); }                                        \
        /* The sign bit flipped (NaNs keep their payload). */                                                          \
        friend Type operator-(Type a) { return MM##_xor_ps(a.v, MM##_set1_ps(-0.0f)); }                                \
        /* Packed division: the reciprocal estimate r of d refined once, */                                            \
        /* q0 = n * r, q = q0 - r * (d * q0 - n). Where the estimate cannot */                                         \
        /* work, the lane takes the exact quotient instead: a divisor of 0, */                                         \
        /* subnormal, infinite or NaN, or of magnitude 2^126 or more (whose */                                         \
        /* reciprocal estimate is flushed to 0), and an infinite or NaN */                                             \
        /* quotient (products of 0 and infinity in the Newton step). */                                                \
        friend Type operator/(Type n, Type d)                                                                          \
        {                                                                                                              \
            const Register r = MM##_rcp_ps(d.v);                                                                       \
            const Register q0 = MM##_mul_ps(n.v, r);                                                                   \
            const Register q = MM##_fnmadd_ps(r, MM##_fmsub_ps(d.v, q0, n.v), q0);                                     \
            const Register sign = MM##_set1_ps(-0.0f);                                                                 \
            const Register divisor = MM##_andnot_ps(sign, d.v);                                                        \
            const Register fine =                                                                                      \
                MM##_and_ps(MM##_and_ps(MM##_cmp_ps(divisor, MM##_set1_ps(1.17549435e-38f), _CMP_GE_OQ),               \
                                        MM##_cmp_ps(divisor, MM##_set1_ps(0x1p126f), _CMP_LT_OQ)),                     \
                            MM##_cmp_ps(MM##_andnot_ps(sign, q), MM##_set1_ps(__builtin_inff()), _CMP_LT_OQ));         \
            if (MM##_movemask_ps(fine) == (1 << LANES) - 1)                                                            \
                return q;                                                                                              \
            return MM##_blendv_ps(MM##_div_ps(n.v, d.v), q, fine);                                                     \
        }                                                                                                              \
        friend Type operator&(Type a, Type b) { return MM##_and_ps(a.v, b.v); }                                        \
        friend Type operator|(Type a, Type b) { return MM##_or_ps(a.v, b.v); }                                         \
        friend Type operator^(Type a, Type b) { return MM##_xor_ps(a.v, b.v); }                                        \
        /* a & ~b */                                                                                                   \
        friend Type AndNot(Type a, Type b) { return MM##_andnot_ps(b.v, a.v); }                                        \
                                                                                                                       \
        /* a * b + c, a * b - c and c - a * b, each with one rounding. */                                              \
        friend Type MulAdd(Type a, Type b, Type c) { return MM##_fmadd_ps(a.v, b.v, c.v); }                            \
        friend Type MulSub(Type a, Type b, Type c) { return MM##_fmsub_ps(a.v, b.v, c.v); }                            \
        friend Type NegMulAdd(Type a, Type b, Type c) { return MM##_fnmadd_ps(a.v, b.v, c.v); }                        \
        friend Type Min(Type a, Type b) { return MM##_min_ps(a.v, b.v); }                                              \
        friend Type Max(Type a, Type b) { return MM##_max_ps(a.v, b.v); }                                              \
        friend Type Abs(Type a) { return MM##_andnot_ps(MM##_set1_ps(-0.0f), a.v); }                                   \
        /* The magnitude of a with the sign of s. */                                                                   \
        friend Type CopySign(Type a, Type s)                                                                           \
        {                                                                                                              \
            const Register sign = MM##_set1_ps(-0.0f);                                                                 \
            return MM##_or_ps(MM##_andnot_ps(sign, a.v), MM##_and_ps(sign, s.v));                                      \
        }                                                                                                              \
        friend Type Sqrt(Type a) { return MM##_sqrt_ps(a.v); }                                                         \
        /* Nearest integer, ties to even, as a float. */                                                               \
        friend Type RoundEven(Type a) { return MM##_round_ps(a.v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }    \
        friend Type Floor(Type a) { return MM##_round_ps(a.v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }            \
        /* Toward zero to a 32-bit integer; 0x80000000 for NaN and out-of-range lanes. */                              \
        friend Int Truncate(Type a) { return MM##_cvttps_epi32(a.v); }                                                 \
        static Type FromInt(Int a) { return MM##_cvtepi32_ps(a.v); }                                                   \
                                                                                                                       \
        /* Masks. */                                                                                                   \
        friend Type Less(Type a, Type b) { return MM##_cmp_ps(a.v, b.v, _CMP_LT_OQ); }                                 \
        friend Type LessEqual(Type a, Type b) { return MM##_cmp_ps(a.v, b.v, _CMP_LE_OQ); }                            \
        friend Type Greater(Type a, Type b) { return MM##_cmp_ps(a.v, b.v, _CMP_GT_OQ); }                              \
        friend Type GreaterEqual(Type a, Type b) { return MM##_cmp_ps(a.v, b.v, _CMP_GE_OQ); }                         \
        friend Type Equal(Type a, Type b) { return MM##_cmp_ps(a.v, b.v, _CMP_EQ_OQ); }                                \
        friend Type NotEqual(Type a, Type b) { return MM##_cmp_ps(a.v, b.v, _CMP_NEQ_UQ); }                            \
        friend Type IsNaN(Type a) { return MM##_cmp_ps(a.v, a.v, _CMP_UNORD_Q); }                                      \
        /* Neither infinite nor NaN. */                                                                                \
        friend Type IsFinite(Type a) { return Less(Abs(a), Type(__builtin_inff())); }                                  \
        /* Lane-wise a where the mask is set, else b. */                                                               \
        friend Type Select(Type mask, Type a, Type b) { return MM##_blendv_ps(b.v, a.v, mask.v); }                     \
        friend bool Any(Type mask) { return MM##_movemask_ps(mask.v) != 0; }                                           \
        friend bool All(Type mask) { return MM##_movemask_ps(mask.v) == (1 << LANES) - 1; }                            \
        /* An integer mask as lanes of this type. */                                                                   \
        static Type Mask(Int mask) { return FromBits(mask); }                                                          \
    };

// Float division trades the last bit for speed: a refined lane may differ slightly from the div_ps
// quotient. Taking n = 6, d = 3 and an estimate r = 0.3334, q0 is 2.0004, the residual d * q0 - n
// is 0.0012, and q becomes 2.0004 - 0.3334 * 0.0012 = 1.99999992, so one step roughly squares the
// relative error. The residual must be fused, or rounding of d * q0 would swamp it. The early
// return only saves the division; a lane marked fine yields q on both paths, whatever its
// neighbours hold.
DRIFT_WIDE_FLOAT_VECTOR(MVec4F, MVec4I, void, 4, _mm, 128)
DRIFT_WIDE_FLOAT_VECTOR(MVec8F, MVec8I, MVec4F, 8, _mm256, 256)
#undef DRIFT_WIDE_FLOAT_VECTOR

// Double-precision lanes; their integer companion is MVec4I (MVec2D uses its
// lanes 0 and 1).
#define DRIFT_WIDE_DOUBLE_VECTOR(Type, NarrowerType, LANES, MM, BITS)                                                  \
    struct Type                                                                                                        \
    {                                                                                                                  \
        using Element = double;                                                                                        \
        using Int = MVec4I;                                                                                            \
        using Narrower = NarrowerType;                                                                                 \
        using Register = __m##BITS##d;                                                                                 \
        static constexpr int lanes = LANES;                                                                            \
        Register v;                                                                                                    \
                                                                                                                       \
        Type() = default;                                                                                              \
        Type(Register value) : v(value) {}                                                                             \
        Type(double value) : v(MM##_set1_pd(value)) {}                                                                 \
                                                                                                                       \
        static Type Load(const double* p) { return MM##_loadu_pd(p); }                                                 \
        void Store(double* p) const { MM##_storeu_pd(p, v); }                                                          \
        static Type Broadcast(double value) { return MM##_set1_pd(value); }                                            \
        /* base[indices[k]] in lane k, k < lanes. */                                                                   \
        static Type Gather(const double* base, Int indices) { return MM##_i32gather_pd(base, indices.v, 8); }          \
        double Lane(int k) const                                                                                       \
        {                                                                                                              \
            alignas(32) double values[LANES];                                                                          \
            Store(values);                                                                                             \
            return values[k];                                                                                          \
        }                                                                                                              \
                                                                                                                       \
        friend Type operator+(Type a, Type b) { return MM##_add_pd(a.v, b.v); }                                        \
        friend Type operator-(Type a, Type b) { return MM##_sub_pd(a.v, b.v); }                                        \
        friend Type operator*(Type a, Type b) { return MM##_mul_pd(a.v, b.v); }                                        \
        friend Type operator-(Type a) { return MM##_xor_pd(a.v, MM##_set1_pd(-0.0)); }                                 \
        /* Double lanes divide exactly. */                                                                             \
        friend Type operator/(Type n, Type d) { return MM##_div_pd(n.v, d.v); }                                        \
        friend Type operator&(Type a, Type b) { return MM##_and_pd(a.v, b.v); }                                        \
        friend Type operator|(Type a, Type b) { return MM##_or_pd(a.v, b.v); }                                         \
        friend Type operator^(Type a, Type b) { return MM##_xor_pd(a.v, b.v); }                                        \
        friend Type AndNot(Type a, Type b) { return MM##_andnot_pd(b.v, a.v); }                                        \
                                                                                                                       \
        friend Type MulAdd(Type a, Type b, Type c) { return MM##_fmadd_pd(a.v, b.v, c.v); }                            \
        friend Type MulSub(Type a, Type b, Type c) { return MM##_fmsub_pd(a.v, b.v, c.v); }                            \
        friend Type NegMulAdd(Type a, Type b, Type c) { return MM##_fnmadd_pd(a.v, b.v, c.v); }                        \
        friend Type Min(Type a, Type b) { return MM##_min_pd(a.v, b.v); }                                              \
        friend Type Max(Type a, Type b) { return MM##_max_pd(a.v, b.v); }                                              \
        friend Type Abs(Type a) { return MM##_andnot_pd(MM##_set1_pd(-0.0), a.v); }                                    \
        friend Type CopySign(Type a, Type s)                                                                           \
        {                                                                                                              \
            const Register sign = MM##_set1_pd(-0.0);                                                                  \
            return MM##_or_pd(MM##_andnot_pd(sign, a.v), MM##_and_pd(sign, s.v));                                      \
        }                                                                                                              \
        friend Type Sqrt(Type a) { return MM##_sqrt_pd(a.v); }                                                         \
        friend Type RoundEven(Type a) { return MM##_round_pd(a.v, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC); }    \
        friend Type Floor(Type a) { return MM##_round_pd(a.v, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC); }            \
        /* Toward zero to 32-bit integers in the first lanes of an MVec4I; */                                          \
        /* 0x80000000 for NaN and out-of-range lanes. */                                                               \
        friend Int Truncate(Type a) { return MM##_cvttpd_epi32(a.v); }                                                 \
        static Type FromInt(Int a) { return MM##_cvtepi32_pd(a.v); }                                                   \
                                                                                                                       \
        friend Type Less(Type a, Type b) { return MM##_cmp_pd(a.v, b.v, _CMP_LT_OQ); }                                 \
        friend Type LessEqual(Type a, Type b) { return MM##_cmp_pd(a.v, b.v, _CMP_LE_OQ); }                            \
        friend Type Greater(Type a, Type b) { return MM##_cmp_pd(a.v, b.v, _CMP_GT_OQ); }                              \
        friend Type GreaterEqual(Type a, Type b) { return MM##_cmp_pd(a.v, b.v, _CMP_GE_OQ); }                         \
        friend Type Equal(Type a, Type b) { return MM##_cmp_pd(a.v, b.v, _CMP_EQ_OQ); }                                \
        friend Type NotEqual(Type a, Type b) { return MM##_cmp_pd(a.v, b.v, _CMP_NEQ_UQ); }                            \
        friend Type IsNaN(Type a) { return MM##_cmp_pd(a.v, a.v, _CMP_UNORD_Q); }                                      \
        friend Type IsFinite(Type a) { return Less(Abs(a), Type(__builtin_inf())); }                                   \
        friend Type Select(Type mask, Type a, Type b) { return MM##_blendv_pd(b.v, a.v, mask.v); }                     \
        friend bool Any(Type mask) { return MM##_movemask_pd(mask.v) != 0; }                                           \
        friend bool All(Type mask) { return MM##_movemask_pd(mask.v) == (1 << LANES) - 1; }                            \
        /* Lanes 0 .. LANES - 1 of a 32-bit integer mask, widened to this type's lanes. */                             \
        static Type Mask(Int mask) { return MM##_castsi##BITS##_pd(MM##_cvtepi32_epi64(mask.v)); }                     \
    };

DRIFT_WIDE_DOUBLE_VECTOR(MVec2D, void, 2, _mm, 128)
DRIFT_WIDE_DOUBLE_VECTOR(MVec4D, MVec2D, 4, _mm256, 256)
#undef DRIFT_WIDE_DOUBLE_VECTOR

// The lane types of an element type: the main block and its half.
template <typename T>
struct MWideLanes;
// The primary template is declared without a body, so asking for the lanes of another element type
// stops at compile time. From Block the half block follows as Block::Narrower, here MVec4F, and
// the element as Block::Element.
template <>
struct MWideLanes<float>
{
    using Block = MVec8F;
};
// A double block has 4 lanes against 8 for float, so code that walks an array must take its stride
// from Block::lanes and not from a fixed number. Its Narrower is MVec2D.
template <>
struct MWideLanes<double>
{
    using Block = MVec4D;
};

// Single-element twins, with the same rules as the lanes.
inline float MulAdd(float a, float b, float c)
{
    // The builtin rounds once, after the exact product and sum. With a = b = 1 + 2^-12 and c = -(1
    // + 2^-11) it returns 2^-24, whereas a * b + c rounded in two steps returns 0, because the
    // product's last term is lost. Replacing it by the plain expression would make single elements
    // disagree with the lanes.
    return __builtin_fmaf(a, b, c);
}
// Computes a * b - c with the arguments in the order of the formula, like the lanes' fmsub.
inline float MulSub(float a, float b, float c)
{
    // Negating c only flips its sign bit and so adds no rounding; the result is still rounded
    // once, as in the packed form.
    return __builtin_fmaf(a, b, -c);
}
// Computes c - a * b, with the product's factors first and the minuend last: NegMulAdd(2, 3, 10)
// is 4. Mixing up this order compiles without complaint, since all three arguments have the same
// type.
inline float NegMulAdd(float a, float b, float c)
{
    // The minus sign goes on a factor, not on the finished result. For a = 2, b = 3, c = 6 this
    // gives +0, as the lanes' fnmadd does, while negating a * b - c would give -0.
    return __builtin_fmaf(-a, b, c);
}
// Between this overload and the float one, a call that mixes two floats and a double is ambiguous
// and does not compile. Constants in a shared template are best written in the template's own
// type, since a lane type would accept either literal by conversion.
inline double MulAdd(double a, double b, double c)
{
    // The same single rounding at 53 bits: a = b = 1 + 2^-27 with c = -(1 + 2^-26) gives 2^-54,
    // where a separate product and sum give 0.
    return __builtin_fma(a, b, c);
}
// Suited to measuring how far a rounded quotient is off, because the product is not rounded before
// the subtraction cancels its leading digits.
inline double MulSub(double a, double b, double c)
{
    // With a = 3, b = 1.0 / 3.0 and c = 1 the result is -2^-54, the true error of the rounded
    // third. In two steps the product rounds to exactly 1 and the error vanishes.
    return __builtin_fma(a, b, -c);
}
// The double form of c - a * b, the usual last step of a Newton correction: the old value goes in
// as c and the scaled residual as the product.
inline double NegMulAdd(double a, double b, double c)
{
    // When c equals the exact product the result is +0 in the default rounding mode, matching the
    // packed fnmadd.
    return __builtin_fma(-a, b, c);
}
// The operands are not interchangeable. Min(Max(x, lo), hi) with lo below hi turns a NaN x into
// lo, because x stands first in the inner call; Min(hi, x) would let the NaN through.
inline float Min(float a, float b)
{
    // Written as this exact comparison to mirror minps, which returns its second operand when the
    // comparison fails. The C library's fminf returns the number whichever side the NaN is on, so
    // using it would make tail elements differ from the blocks before them.
    return a < b ? a : b;
}
// Zeros of opposite sign compare equal, so the second operand is returned: Max(0.0f, -0.0f) is
// -0.0f. This matters where the result is later divided by or its sign is copied.
inline float Max(float a, float b)
{
    // Turning the test into b > a ? b : a looks equivalent but would return a for NaN and equal
    // zeros, unlike maxps.
    return a > b ? a : b;
}
// Follows minpd in the same way, so operand order carries the same meaning in both precisions.
inline double Min(double a, double b)
{
    // For example a = NaN, b = 1 fails the test and gives 1, while a = 1, b = NaN fails it too and
    // gives NaN.
    return a < b ? a : b;
}
// To put a floor under a value and also replace NaN by that floor, the value has to be a and the
// floor b.
inline double Max(double a, double b)
{
    // A strict comparison: at a == b the second operand is returned, which can be told apart only
    // for zeros of different sign.
    return a > b ? a : b;
}
// Drops the sign bit and nothing else, like the lanes' andnot with -0.0f, so a NaN stays a NaN and
// infinity stays infinite.
inline float Abs(float a)
{
    // The builtin also turns -0 into +0. A test such as a < 0 ? -a : a would leave -0 unchanged,
    // because -0 is not less than 0.
    return __builtin_fabsf(a);
}
// With just this overload and the float one, an int argument converts equally well to both and the
// call is ambiguous, so an integer has to be cast to the wanted precision first.
inline double Abs(double a)
{
    // No rounding takes place at any magnitude; -2.5 gives 2.5 and the smallest subnormal keeps
    // its value.
    return __builtin_fabs(a);
}
// Takes the magnitude from a and discards a's own sign: CopySign(-3, 1) is 3, not -3. It does not
// multiply the two signs.
inline float CopySign(float a, float s)
{
    // Only the sign bit of s is looked at, so s = -0.0f makes 2.5f into -2.5f. A comparison of s
    // with 0 would miss that case and part from the lanes, which take the bit itself.
    return __builtin_copysignf(a, s);
}
// Pairs with Abs for odd functions: a formula evaluated on Abs(x) gets the sign of x back here,
// and a zero input keeps its sign as well.
inline double CopySign(double a, double s)
{
    // The value of s is otherwise irrelevant; an infinite or NaN s still contributes just its sign
    // bit.
    return __builtin_copysign(a, s);
}
// Rounds toward negative infinity, so it parts from Truncate below zero: -1.5 gives -2 here and -1
// there. For nonnegative values inside the integer range the two agree.
inline float Floor(float a)
{
    // The result remains a float and has no integer range to leave: 3e9f comes back unchanged,
    // where Truncate would give -2^31. Infinities and NaN pass through.
    return __builtin_floorf(a);
}
// Code that takes a - Floor(a) as a fraction should allow for a result of exactly 1: for a =
// -1e-20 the floor is -1, and the difference rounds up to 1.0.
inline double Floor(double a)
{
    // From 2^52 upward in magnitude every double is already an integer and is returned as it is.
    return __builtin_floor(a);
}
// Serves templates whose comparison yields a bool for single elements. A lane mask does not
// convert to bool, so vector calls cannot land here and go to the friend of the vector type. Both
// a and b deduce the same T, so a float paired with a double literal fails to compile.
template <typename T>
inline T Select(bool mask, T a, T b)
{
    // Both values have been computed before the call, as in the lanes, so a choice here does not
    // keep a division by zero from being carried out; it only discards its result. The packed form
    // blends on the top bit of each mask lane, which is why masks there must be all ones or all
    // zeros.
    return mask ? a : b;
}

// Toward zero to a 32-bit integer, guarded: NaN and values outside the
// integer range give 0x80000000 (-2^31), as the lanes' conversion does,
// instead of a conversion that C++ leaves undefined.
inline std::int32_t Truncate(float a)
{
    // Both limits are exact floats. The upper one is exclusive because the largest 32-bit integer
    // has no float of its own: 2147483647 rounds to 2^31, so a <= test against it would admit a
    // value that does not fit. The largest float accepted is 2147483520. A NaN fails both
    // comparisons and falls through.
    if (a >= -2147483648.0f && a < 2147483648.0f)
        return static_cast<std::int32_t>(a);
    // This value is also the proper answer for an input of exactly -2^31, so a caller cannot tell
    // that input from a failed conversion. Its low bit is 0, so TruncatesToOdd reports false for
    // it, and TruncateToReal turns it into -2147483648.
    return INT32_MIN;
}
// Drops the fraction toward zero: -3.7 gives -3, whose lowest bit in two's complement is 1, so the
// oddness test by & 1 holds for negative values too.
inline std::int32_t Truncate(double a)
{
    // The lower limit is one further out than the float version's and exclusive, since doubles
    // exist between -2^31 - 1 and -2^31: -2147483648.5 truncates to -2147483648, which fits. At
    // the top 2147483647.9 is accepted and gives 2147483647. Floats are 256 apart just below -2^31
    // and have no such values in between.
    if (a > -2147483649.0 && a < 2147483648.0)
        return static_cast<std::int32_t>(a);
    // Reached for NaN, for 2147483648.0 and above, and for -2147483649.0 and below, matching
    // cvttpd lane for lane, so an element gets the same integer whether it falls in a block or in
    // the tail.
    return INT32_MIN;
}

} // namespace DRIFT_WIDE_NAMESPACE
