#pragma once

// The per-parameter modulation processor, as far as the modulation depth
// value reads it: the "Circular" setting, which makes the depth text wrap the
// reached position into 0..1 instead of limiting it. Off after construction.
// Settings, routes and processing come with the modulation subsystem. Main
// thread.
class MModulationProcessor
{
public:
    MModulationProcessor() = default;
    MModulationProcessor(MModulationProcessor const&) = delete;
    MModulationProcessor& operator=(MModulationProcessor const&) = delete;

    bool IsCircular() const { return circular; }
    void SetCircular(bool on) { circular = on; }

private:
    bool circular = false;
};
