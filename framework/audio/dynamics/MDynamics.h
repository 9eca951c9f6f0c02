#pragma once

// The dynamics engine's building blocks that signal code outside it uses.
namespace MDynamics
{
struct EnvelopeDetector
{
    // One detector's running values: the held power and the smoothed
    // magnitude. Plain data, zero when created.
    struct State
    {
        double held = 0.0;
        double envelope = 0.0;
    };
};
} // namespace MDynamics
