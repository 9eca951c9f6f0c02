#pragma once

#include <vector>

// What the module tests of every effect share: setting a parameter with or
// without a ramp, and channel buffers with their pointer table.
namespace ModuleTestHelpers
{
// Sets a continuous parameter (edited, processing and previous value), so
// that the next block does not ramp.
template <class P>
void SetValue(P& parameter, double value)
{
    parameter.value.SetValue(value);
    parameter.InitializeByEdited();
}

// Sets the processing value only: the next block ramps from the previous one.
template <class P>
void MoveValue(P& parameter, double value)
{
    parameter.SetParameterProcessing(parameter.value.ValueToRatio(value));
}

// Channel buffers with their pointer table.
class Channels
{
public:
    Channels(int channels, int samples) : data(channels, std::vector<float>(samples, 0.0f)), pointers(channels)
    {
        for (int c = 0; c < channels; ++c)
            pointers[c] = data[c].data();
    }
    float** Get() { return pointers.data(); }
    std::vector<float>& operator[](int c) { return data[c]; }

    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};
} // namespace ModuleTestHelpers
