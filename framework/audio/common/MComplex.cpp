/*
 * Implements complex division, choosing the formula by the larger divisor component.
 */
#include "common/MComplex.h"

#include <cmath>

#include "runtime/MException.h"

namespace
{

// The tested divisor parts: zero or not a number ends the division.
bool Unusable(double x)
{
    return x == 0.0 || std::isnan(x);
}

[[noreturn]] void ThrowDivisionByZero()
{
    throw MException(MStringT<60>("Complex division by zero."));
}

} // namespace

template <class T>
MComplexT<T>& MComplexT<T>::operator/=(MComplexT const& divisor)
{
    // Copied first, so that dividing a number by itself does not read parts already overwritten.
    const T a = re;
    const T b = im;
    const T c = divisor.re;
    const T d = divisor.im;
    if (std::fabs(c) <= std::fabs(d))
    {
        if (Unusable(d))
            ThrowDivisionByZero();
        const T r = c / d;
        const T n = c * r + d;
        if (Unusable(n))
            ThrowDivisionByZero();
        // For (1+2i)/(3+4i), r is 0.75 and n is 6.25, giving 0.44+0.08i. Both checks precede the
        // first write.
        re = (a * r + b) / n;
        im = (b * r - a) / n;
    }
    else
    {
        if (Unusable(c))
            ThrowDivisionByZero();
        const T r = d / c;
        const T n = d * r + c;
        if (Unusable(n))
            ThrowDivisionByZero();
        re = (b * r + a) / n;
        im = (b - a * r) / n;
    }
    return *this;
}

template class MComplexT<double>;
