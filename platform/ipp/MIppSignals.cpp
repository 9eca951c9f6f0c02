/*
 * Portable loops over dense arrays, each guarded by an argument check whose failure leaves the
 * arrays untouched. The functions keep no state and call no each other, so they may be used in any
 * order and from several threads on separate arrays. The in-place ones read and write their last
 * array argument or their only one.
 */
#include "MIpp.h"

#include <cmath>
#include <cstring>

namespace
{
// Null is tested before length, so a null array with length 0 gives ippStsNullPtrErr, not
// ippStsSizeErr. Success also means len is positive, which makes the casts to size_t in the copies
// exact.
inline IppStatus Check(const void* a, const void* b, int len)
{
    if (a == nullptr || b == nullptr)
        return ippStsNullPtrErr;
    return len <= 0 ? ippStsSizeErr : ippStsNoErr;
}
} // namespace

extern "C"
{
    IppStatus ippsCopy_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
    {
        const IppStatus s = Check(pSrc, pDst, len);
        if (s == ippStsNoErr)
            std::memcpy(pDst, pSrc, sizeof(Ipp32f) * static_cast<size_t>(len));
        return s;
    }

    IppStatus ippsCopy_64f(const Ipp64f* pSrc, Ipp64f* pDst, int len)
    {
        const IppStatus s = Check(pSrc, pDst, len);
        if (s == ippStsNoErr)
            std::memcpy(pDst, pSrc, sizeof(Ipp64f) * static_cast<size_t>(len));
        return s;
    }

    IppStatus ippsMove_32f(const Ipp32f* pSrc, Ipp32f* pDst, int len)
    {
        const IppStatus s = Check(pSrc, pDst, len);
        // Overlapping arrays are allowed here, so memmove is required; memcpy would be undefined
        // for them.
        if (s == ippStsNoErr)
            std::memmove(pDst, pSrc, sizeof(Ipp32f) * static_cast<size_t>(len));
        return s;
    }

    IppStatus ippsMul_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
    {
        const IppStatus s = Check(pSrc, pSrcDst, len);
        if (s == ippStsNoErr)
            for (int i = 0; i < len; ++i)
                pSrcDst[i] *= pSrc[i];
        return s;
    }

    IppStatus ippsSub_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
    {
        const IppStatus s = Check(pSrc, pSrcDst, len);
        if (s == ippStsNoErr)
            for (int i = 0; i < len; ++i)
                pSrcDst[i] -= pSrc[i];
        return s;
    }

    IppStatus ippsThreshold_LT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level)
    {
        // There is one array, so it fills both pointer slots of the check.
        const IppStatus s = Check(pSrcDst, pSrcDst, len);
        if (s == ippStsNoErr)
            // Every element is written (the kept ones with themselves), so
            // the loop vectorises; a not-a-number stays.
            for (int i = 0; i < len; ++i)
                pSrcDst[i] = pSrcDst[i] < level ? level : pSrcDst[i];
        return s;
    }

    IppStatus ippsThreshold_GT_32f_I(Ipp32f* pSrcDst, int len, Ipp32f level)
    {
        const IppStatus s = Check(pSrcDst, pSrcDst, len);
        // With level 1, the value 3 becomes 1 and 0.5 stays. A not-a-number compares false and is
        // kept.
        if (s == ippStsNoErr)
            for (int i = 0; i < len; ++i)
                pSrcDst[i] = pSrcDst[i] > level ? level : pSrcDst[i];
        return s;
    }

    IppStatus ippsMinEvery_32f_I(const Ipp32f* pSrc, Ipp32f* pSrcDst, int len)
    {
        const IppStatus s = Check(pSrc, pSrcDst, len);
        // A comparison with a not-a-number is false, so such a value on either side leaves
        // pSrcDst[i] as it was.
        if (s == ippStsNoErr)
            for (int i = 0; i < len; ++i)
                if (pSrc[i] < pSrcDst[i])
                    pSrcDst[i] = pSrc[i];
        return s;
    }

    IppStatus ippsMinMax_32f(const Ipp32f* pSrc, int len, Ipp32f* pMin, Ipp32f* pMax)
    {
        if (pSrc == nullptr || pMin == nullptr || pMax == nullptr)
            return ippStsNullPtrErr;
        if (len <= 0)
            return ippStsSizeErr;
        // Both results start from the first element, which is why the length must be checked first
        // and the loop begins at 1. One element gives equal minimum and maximum.
        Ipp32f lo = pSrc[0];
        Ipp32f hi = pSrc[0];
        for (int i = 1; i < len; ++i)
        {
            if (pSrc[i] < lo)
                lo = pSrc[i];
            if (pSrc[i] > hi)
                hi = pSrc[i];
        }
        *pMin = lo;
        *pMax = hi;
        return ippStsNoErr;
    }

    IppStatus ippsMul_32fc(const Ipp32fc* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pDst, int len)
    {
        IppStatus s = Check(pSrc1, pSrc2, len);
        if (s == ippStsNoErr && pDst == nullptr)
            s = ippStsNullPtrErr;
        if (s == ippStsNoErr)
            for (int i = 0; i < len; ++i)
            {
                // Both factors are copied before the write, so pDst may be the same array as a
                // source. Example: (1+2i)(3+4i) gives re 3-8 = -5 and im 4+6 = 10.
                const Ipp32fc a = pSrc1[i];
                const Ipp32fc b = pSrc2[i];
                pDst[i] = {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
            }
        return s;
    }

    IppStatus ippsAddProduct_32fc(const Ipp32fc* pSrc1, const Ipp32fc* pSrc2, Ipp32fc* pSrcDst, int len)
    {
        IppStatus s = Check(pSrc1, pSrc2, len);
        if (s == ippStsNoErr && pSrcDst == nullptr)
            s = ippStsNullPtrErr;
        if (s == ippStsNoErr)
            for (int i = 0; i < len; ++i)
            {
                // The copies keep the imaginary sum from seeing a real part already updated,
                // should pSrcDst also be a source.
                const Ipp32fc a = pSrc1[i];
                const Ipp32fc b = pSrc2[i];
                pSrcDst[i].re += a.re * b.re - a.im * b.im;
                pSrcDst[i].im += a.re * b.im + a.im * b.re;
            }
        return s;
    }

    IppStatus ippsMagnitude_32fc(const Ipp32fc* pSrc, Ipp32f* pDst, int len)
    {
        const IppStatus s = Check(pSrc, pDst, len);
        // For re 3 and im 4 the result is sqrt(9 + 16) = 5.
        if (s == ippStsNoErr)
            for (int i = 0; i < len; ++i)
                pDst[i] = std::sqrt(pSrc[i].re * pSrc[i].re + pSrc[i].im * pSrc[i].im);
        return s;
    }
}
