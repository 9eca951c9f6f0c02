#pragma once

// A complex number of two components, real part first. The filter response
// curves and the equalizer's filter fitting evaluate transfer functions with
// it. A plain value; any thread. Instantiated for double (MComplex.cpp).
template <class T>
class MComplexT
{
public:
    constexpr MComplexT() = default;
    constexpr MComplexT(T theRe, T theIm) : re(theRe), im(theIm) {}

    MComplexT& operator*=(MComplexT const& other)
    {
        const T r = re * other.re - im * other.im;
        im = re * other.im + im * other.re;
        re = r;
        return *this;
    }
    friend MComplexT operator*(MComplexT a, MComplexT const& b) { return a *= b; }

    // Divides in place by Smith's method, which scales by the larger
    // component of the divisor so that no intermediate square overflows.
    // Throws MException "Complex division by zero." when that component or
    // the scaled denominator is zero or not a number; this number is left
    // unchanged then.
    MComplexT& operator/=(MComplexT const& divisor);
    // The quotient, or the same exception.
    friend MComplexT operator/(MComplexT a, MComplexT const& b) { return a /= b; }

    friend constexpr bool operator==(MComplexT const&, MComplexT const&) = default;

    T re = T();
    T im = T();
};

extern template class MComplexT<double>;
