#pragma once

// Adds harmonics 2 to N of a signal through Chebyshev polynomials of the
// first kind, each with its weight, after an input gain: with a = gain * x
// and c = a held to [-1, 1], the result is
//   w1 a + w2 (T2(c) + 1) + w3 T3(c) + w4 (T4(c) - 1) + w5 T5(c) ...,
// the even terms shifted so that every added term is 0 at c = 0. Only orders
// up to the highest weight above 1e-8 in magnitude are evaluated; with none,
// the block becomes silence. No state; processing runs on the audio thread,
// in place, without allocating (work arrays on the stack).
template <int N>
class MHarmonicGenerator
{
public:
    static_assert(N >= 2, "at least the second harmonic");

    // The gain and the weights of orders 1 to N, in this order.
    struct Settings
    {
        double gain = 1.0;
        double weights[N] = {1.0};
    };

    template <class T>
    static void Process(const Settings& settings, T* data, int n);
};

extern template class MHarmonicGenerator<5>;
