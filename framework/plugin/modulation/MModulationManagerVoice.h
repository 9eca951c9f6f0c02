#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class MModulationManager;
struct MVoiceInfo;

// One analog-drift generator of a voice: four control values of a
// Catmull-Rom curve (each 0..1) and the position between the middle two.
struct MAnalogDriftState
{
    float p0 = 0.0f;
    float p1 = 0.0f;
    float p2 = 0.0f;
    float p3 = 0.0f;
    double phase = 0.0;
};

// A voice's generated stream of one modulation source: the samples of the
// current block, generated at most once per block (unless the source depends
// on the asking parameter), and the source's own per-voice state.
struct MModulationStream
{
    std::unique_ptr<float[]> samples;
    std::int32_t capacity = 0;
    // The largest count ever asked for.
    std::int32_t largest = 0;
    // Samples generated in this block; 0 = not yet.
    std::int16_t generated = 0;
    bool hasState = false;
    std::unique_ptr<unsigned char[]> state;

    void* State() { return hasState ? state.get() : nullptr; }
    // Makes room for count samples: the largest count grows to count, and
    // the room to count below 3, else to the next power of two at or above
    // it. Never shrinks; allocates only for a count above every earlier one.
    float* Ensure(int count);
};

// The modulation part of a voice: one stream per source of the manager, the
// bits of the sources that produce values for the voice (a clear bit gives
// zeros), and the voice's analog-drift states, handed out in call order
// within a block. Belongs to the voice being processed (audio thread); set
// up on the main thread.
class MModulationManagerVoice
{
public:
    MModulationManagerVoice() = default;
    MModulationManagerVoice(MModulationManagerVoice const&) = delete;
    MModulationManagerVoice& operator=(MModulationManagerVoice const&) = delete;

    // One stream per source of the manager, each with room for maximumBlock
    // samples and the source's per-voice state; every source active; room
    // for driftStates drift states. Main thread.
    void Prepare(MModulationManager& manager, int maximumBlock, int driftStates = 16);
    // The start of a voice block: every stream not generated, the drift
    // cursor at the first state, the block serial advanced. Audio thread.
    void BeginBlock();

    // The state at the cursor, or a new one with four fresh draws of the
    // voice's random state and phase 0; the cursor advances either way.
    MAnalogDriftState* GetNextAnalogDriftState(MVoiceInfo const& voice);

    bool IsActive(int source) const { return source >= 0 && source < 64 && (activeSources >> source & 1u) != 0; }
    void SetActive(int source, bool on)
    {
        if (source < 0 || source >= 64)
            return;
        activeSources =
            on ? (activeSources | (std::uint64_t(1) << source)) : (activeSources & ~(std::uint64_t(1) << source));
    }

    std::vector<std::unique_ptr<MModulationStream>> streams;
    std::uint64_t activeSources = 0;
    std::vector<MAnalogDriftState> driftStates;
    std::int32_t driftCursor = 0;
    // Counts voice blocks (BeginBlock); tells a processor's per-block
    // result of one block from the next.
    std::uint32_t blockSerial = 0;
};
