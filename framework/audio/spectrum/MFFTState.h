#pragma once

class MXmlStore;

// One spectrum on the analyzer's logarithmic frequency axis: Count values
// of T, point 0 at the lowest frequency, the last point at the highest.
// What the values are (linear magnitudes, natural logarithms, decibels or
// display ratios) depends on the stage of processing; the type does not
// record it. FloordB is the lowest level the decibel conversion gives. A
// plain value; any thread, one at a time. Instances exist for
// <1024, float, -200>.
template <int Count, class T, int FloordB>
class MFFTState
{
public:
    static constexpr int Size = Count;

    // The magnitude of the floor (1e-10 for -200 dB).
    static T GetNoiseLevel();

    // Magnitudes to decibels in place: 20 log10 of each value, the value
    // raised to the noise level first.
    void ConvertTodB();
    // Saves the values as the element's binary value (4-byte little-endian
    // IEEE singles) or loads them: a value of Count floats is read as it is,
    // one of another whole number of floats (at least one) is resampled to
    // Count, and a missing or shorter value leaves the values unchanged.
    void Store(MXmlStore& store);

    T& operator[](int i) { return values[i]; }
    T const& operator[](int i) const { return values[i]; }
    T* GetData() { return values; }
    T const* GetData() const { return values; }

    T values[Count] = {};
};

extern template class MFFTState<1024, float, -200>;
