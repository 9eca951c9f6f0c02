// Complex division by Smith's method against closed forms and against the
// standard library's division, and its refusal of zero and undefined
// divisors.

#include "common/MComplex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

#include "runtime/MException.h"

namespace
{
using Complex = MComplexT<double>;

std::string Message(const MException& e)
{
    std::string out;
    for (int i = 0; i < e.GetMessage().GetLength(); ++i)
        out += static_cast<char>(e.GetMessage()[i]);
    return out;
}
} // namespace

TEST(ComplexDivision, QuotientsOfTheTable)
{
    struct
    {
        Complex a, b, quotient;
    } cases[] = {
        {{1, 0}, {0, 1}, {0, -1}},
        {{1, 0}, {2, 0}, {0.5, 0}},
        {{3, 4}, {1, 2}, {2.2, -0.4}},
        {{3, 4}, {2, 1}, {2.0, 1.0}},
        {{-1, 1}, {-1, -1}, {0, -1}},
        {{0, 0}, {5, -7}, {0, 0}},
        {{2, -3}, {2, -3}, {1, 0}},
        // Components whose squares overflow: the scaled form still divides.
        {{1e300, 1e300}, {1e300, 1e300}, {1, 0}},
        {{1e-300, 0}, {0, 1e-300}, {0, -1}},
    };
    for (const auto& c : cases)
    {
        Complex x = c.a;
        x /= c.b;
        EXPECT_NEAR(x.re, c.quotient.re, 1e-15) << c.a.re << "," << c.a.im << " / " << c.b.re << "," << c.b.im;
        EXPECT_NEAR(x.im, c.quotient.im, 1e-15) << c.a.re << "," << c.a.im << " / " << c.b.re << "," << c.b.im;
    }
    EXPECT_EQ(Complex(1, 0) / Complex(0, 1), Complex(0, -1));
}

// Over a grid of dividends and divisors, both branches of the method agree
// with std::complex to a few units in the last place.
TEST(ComplexDivision, AgreesWithTheStandardDivision)
{
    const double values[] = {-7.5, -1.0, -0.3, 0.0, 0.25, 1.0, 3.0, 1e5};
    for (double a : values)
        for (double b : values)
            for (double c : values)
                for (double d : values)
                {
                    if (c == 0.0 && d == 0.0)
                        continue;
                    Complex x(a, b);
                    x /= Complex(c, d);
                    const std::complex<double> y = std::complex<double>(a, b) / std::complex<double>(c, d);
                    const double scale = std::abs(y) + 1e-300;
                    EXPECT_LE(std::fabs(x.re - y.real()) / scale, 4e-16) << a << " " << b << " " << c << " " << d;
                    EXPECT_LE(std::fabs(x.im - y.imag()) / scale, 4e-16) << a << " " << b << " " << c << " " << d;
                }
}

// A zero or undefined divisor throws "Complex division by zero." and leaves
// the dividend as it was.
TEST(ComplexDivision, ZeroAndUndefinedDivisorsThrowAndLeaveTheDividend)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Complex divisors[] = {{0, 0}, {nan, 0}, {0, nan}, {nan, nan}, {1, nan}, {nan, 1}, {-0.0, 0.0}};
    for (const Complex& d : divisors)
    {
        Complex x(3, -4);
        try
        {
            x /= d;
            ADD_FAILURE() << d.re << "," << d.im << " divided";
        }
        catch (const MException& e)
        {
            EXPECT_EQ(Message(e), "Complex division by zero.");
        }
        EXPECT_EQ(x, Complex(3, -4));
    }
}

TEST(ComplexMultiplication, ProductOfTheParts)
{
    Complex x(1, 2);
    x *= Complex(3, -4);
    EXPECT_EQ(x, Complex(11, 2));
    EXPECT_EQ(Complex(0, 1) * Complex(0, 1), Complex(-1, 0));
}
