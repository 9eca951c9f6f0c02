#pragma once

// The frame of the wide kernel builds. Every source of this folder is
// compiled for AVX2 with FMA (-mavx2 -mfma, on these files only) with
// DRIFT_WIDE_SUFFIX=_AVX2, bound on processors of level 8; the _AVX512
// build, bound at level 9, is the first instruction for instruction
// (256-bit registers, no 512-bit instruction) and differs only in its
// names, so it is made from the first build's objects by renaming them
// (copy_wide_build.py, see CMakeLists.txt): a source depends on its suffix
// through DRIFT_WIDE_NAME and DRIFT_WIDE_NAMESPACE alone, never through a
// test of DRIFT_WIDE_SUFFIX. Both are reached only through the family
// pointers (MKernelDispatch.h), never by name.
//
// Rules for the code of a wide source, because its machine code must never
// run on a processor below the build's level:
// - A family routine is defined as DRIFT_WIDE_NAME(<family>) at global
//   scope (MArray_Limit_Float_AVX2, ...); everything else, every helper,
//   processor, inline function and template, is inside
//   DRIFT_WIDE_NAMESPACE (MWide_AVX2, ...). An inline function or template
//   instance of a shared header (the standard library's, the framework's)
//   compiled here could be the copy the linker keeps for a portable caller:
//   call the C library (::expf, ::memcpy) and compiler builtins
//   (__builtin_fmaf) instead, and other families through their pointers
//   (MKernelPointer is always inlined). The WideBuild.ObjectsShareNoInlineCode
//   test checks the objects for shared copies.
// - No static initialiser: it would run while the module loads, on every
//   processor.
// - Every fused multiply-add is written as one (MulAdd and its kin, on
//   vectors and single elements alike): the whole project builds with
//   -ffp-contract=off, so both builds and every compiler give the same bits.
// - Single-precision lane division is the reciprocal estimate refined by
//   one Newton step (operator/ of MVec8F and MVec4F); single elements and
//   double lanes divide exactly.

#ifndef DRIFT_WIDE_SUFFIX
#error "a wide kernel source is compiled with DRIFT_WIDE_SUFFIX (_AVX2 or _AVX512), by kernels/wide/CMakeLists.txt"
#endif
#if !defined(__AVX2__) || !defined(__FMA__)
#error "a wide kernel source is compiled with -mavx2 -mfma"
#endif
#if defined(__AVX512F__)
#error "the wide builds use no 512-bit instruction"
#endif

#define DRIFT_WIDE_PASTE_(a, b) a##b
#define DRIFT_WIDE_PASTE(a, b) DRIFT_WIDE_PASTE_(a, b)

// <name> with the build's suffix: DRIFT_WIDE_NAME(MArray_Limit_Float) is
// MArray_Limit_Float_AVX2 in the one build and MArray_Limit_Float_AVX512 in
// the other.
#define DRIFT_WIDE_NAME(name) DRIFT_WIDE_PASTE(name, DRIFT_WIDE_SUFFIX)

// The build's own namespace.
#define DRIFT_WIDE_NAMESPACE DRIFT_WIDE_NAME(MWide)

// The mark of a family group's source (MWideGroups.h), once per group source.
#define DRIFT_WIDE_GROUP(group) extern const char DRIFT_WIDE_NAME(group##_Wide) = 0;
