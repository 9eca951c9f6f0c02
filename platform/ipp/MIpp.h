#pragma once

// The start-up calls of the signal-processing kit that the module entry
// makes. This build has no such kit: processor-specific code is chosen by the
// kernel dispatchers themselves, so only the denormal modes carry meaning.
// What callers rely on is that after ippSetDenormAreZeros(1) and
// ippSetFlushToZero(1, ...) denormal inputs and results are treated as zero on
// the calling thread (the modes are per thread; other threads keep theirs).
//
// Every call returns 0 for success; a processor without these modes returns a
// negative status and changes nothing. Any thread may call.
//
// Below them, the signal primitives (ipps) that the signal-processing code
// calls, with the kit's documented meaning and status codes: 0 on success,
// ippStsNullPtrErr for a missing array, ippStsSizeErr for a length of 0 or
// less (nothing is written then). Arrays are dense; none allocates.

typedef float Ipp32f;
typedef double Ipp64f;
typedef int IppStatus;
struct Ipp32fc
{
    Ipp32f re;
    Ipp32f im;
};

enum : IppStatus
{
    ippStsNoErr = 0,
    ippStsSizeErr = -6,
    ippStsNullPtrErr = -8
};

extern "C"
{
    // Selects the kit's processor-specific code; nothing to select here.
    int ippInit(void);

    // value != 0: denormal inputs are read as zero (DAZ); 0 switches that off.
    int ippSetDenormAreZeros(int value);

    // value != 0: denormal results are written as zero (FTZ); 0 switches that off.
    // When underflowMask is given it receives 1 when underflow exceptions were
    // masked before the call, else 0.
    int ippSetFlushToZero(int value, unsigned int* underflowMask);

    // pDst[n] = pSrc[n]; the arrays must not overlap (ippsMove_32f may).
    IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
    IppStatus ippsCopy_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len);
    IppStatus ippsMove_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len);
    // pSrcDst[n] = pSrcDst[n] * pSrc[n]
    IppStatus ippsMul_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);
    // pSrcDst[n] = pSrcDst[n] - pSrc[n]
    IppStatus ippsSub_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);
    // Values below level (ippsThreshold_LT) or above it (ippsThreshold_GT) become level.
    IppStatus ippsThreshold_LT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level);
    IppStatus ippsThreshold_GT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level);
    // pSrcDst[n] = min(pSrc[n], pSrcDst[n])
    IppStatus ippsMinEvery_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len);
    // Smallest and largest element.
    IppStatus ippsMinMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin, Ipp32f* pMax);
    // Complex: pDst[n] = pSrc1[n] * pSrc2[n]; pSrcDst[n] += pSrc1[n] * pSrc2[n];
    // pDst[n] = |pSrc[n]|.
    IppStatus ippsMul_32fc(const Ipp32fc* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pDst, int len);
    IppStatus ippsAddProduct_32fc(const Ipp32fc* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pSrcDst, int len);
    IppStatus ippsMagnitude_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len);
}
