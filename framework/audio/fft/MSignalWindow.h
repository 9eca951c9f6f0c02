#pragma once

#include "containers/MList.h"
#include "text/MString.h"

// The window shapes of the short-time Fourier code, by number; Names holds
// their texts in value order (for reading and writing a type as text).
struct MSignalWindowType
{
    enum Enum
    {
        Rectangular = 0,
        Hamming = 1,
        Hann = 2,
        Blackman = 3,
        Cosine = 4,
        Lanczos = 5,
        Bartlett = 6,
        Gauss = 7,
        Kaiser = 8
    };
    static constexpr int Count = 9;
    static const char* const Names[Count];
    // The type named by text (case-insensitively); Hann for an empty or
    // unknown text.
    static Enum ParseString(MStringT<60> const& text);
};

template <class T>
class MSignalWindow;

// A window table of N values with its sum and sum of squares. The symmetric
// shapes are taken over M = N - 1 (a one-value window holds 1); the Kaiser
// shape is centred on N/2 and uses kaiserAttenuation (dB). With complement
// set, the first half is rebuilt as w[i] = 1 - w[i + N/2], so that windows
// shifted by half a frame sum to 1 exactly. Owned by one processor or
// analyser and used by one thread at a time; building allocates (set-up).
template <>
class MSignalWindow<float>
{
public:
    // Always rebuilds the table. Throws MException "Unknown signal window
    // type." for a type above 8 when size is at least 1.
    void Initialize(int size, MSignalWindowType::Enum type, char complement);
    // Rebuilds only when the size or the type differ from the stored ones.
    void Actualise(int size, MSignalWindowType::Enum type, char complement);

    const float* GetValues() const { return values.GetData(); }
    float operator[](int i) const { return values[i]; }
    int GetSize() const { return size; }
    MSignalWindowType::Enum GetType() const { return type; }
    float GetSum() const { return sum; }
    float GetSumOfSquares() const { return sumOfSquares; }

    double kaiserAttenuation = 170;

private:
    MStaticList<float, 0> values;
    MSignalWindowType::Enum type = MSignalWindowType::Hann;
    int size = 0;
    float sum = 0;
    float sumOfSquares = 0;
};
