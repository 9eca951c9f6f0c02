/*
 * Keeps what one voice needs for modulation: a sample buffer and state per source, and the drift
 * states. Prepare builds them from the manager's sources at set-up. BeginBlock must then run
 * before each voice block, because it clears the marks that MModulationManager::GetStream tests
 * and rewinds the drift cursor. Drift states are told apart only by call order, so callers must
 * ask in the same order in every block to get their own state back.
 */
#include "modulation/MModulationManagerVoice.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/MVoiceInfo.h"
#include "modulation/MModulationManager.h"
#include "modulation/MModulationSource.h"

float* MModulationStream::Ensure(int count)
{
    if (count > largest)
    {
        largest = count;
        // A count of 100 makes room for 128; a later 120 only raises largest and keeps the buffer.
        // Growing drops the old samples and invalidates pointers returned earlier.
        int const wanted = count < 3 ? count : static_cast<int>(std::bit_ceil(static_cast<unsigned>(count)));
        if (wanted > capacity)
        {
            samples = std::make_unique<float[]>(static_cast<std::size_t>(wanted));
            capacity = wanted;
        }
    }
    return samples.get();
}

void MModulationManagerVoice::Prepare(MModulationManager& manager, int maximumBlock, int driftRoom)
{
    int const count = manager.GetSourceCount();
    streams.clear();
    streams.reserve(static_cast<std::size_t>(count));
    activeSources = 0;
    for (int i = 0; i < count; ++i)
    {
        auto stream = std::make_unique<MModulationStream>();
        stream->Ensure(maximumBlock);
        std::size_t const size = manager.GetSource(i)->GetVoiceStateSize();
        if (size > 0)
        {
            // The state is raw zeroed bytes on which no constructor runs, so a source must accept
            // all zeros as its starting state.
            stream->state = std::make_unique<unsigned char[]>(size);
            std::memset(stream->state.get(), 0, size);
            stream->hasState = true;
        }
        streams.push_back(std::move(stream));
        SetActive(i, true);
    }
    driftStates.clear();
    driftStates.reserve(static_cast<std::size_t>(std::max(16, driftRoom)));
    driftCursor = 0;
}

void MModulationManagerVoice::BeginBlock()
{
    for (auto& stream : streams)
        stream->generated = 0;
    driftCursor = 0;
    ++blockSerial;
}

MAnalogDriftState* MModulationManagerVoice::GetNextAnalogDriftState(MVoiceInfo const& voice)
{
    std::size_t const cursor = static_cast<std::size_t>(driftCursor++);
    if (cursor < driftStates.size())
        return &driftStates[cursor];
    // Past the room reserved at set-up the list grows to the next power of
    // two (beyond the first sixteen), as rarely as it can.
    if (driftStates.size() == driftStates.capacity())
        driftStates.reserve(std::max<std::size_t>(16, std::bit_ceil(driftStates.size() + 1)));
    MAnalogDriftState state;
    state.p0 = static_cast<float>(voice.DrawRandom());
    state.p1 = static_cast<float>(voice.DrawRandom());
    state.p2 = static_cast<float>(voice.DrawRandom());
    state.p3 = static_cast<float>(voice.DrawRandom());
    state.phase = 0.0;
    driftStates.push_back(state);
    // The pointer holds only until the list grows: with 16 states in room for 16, the next new
    // state moves them all.
    return &driftStates.back();
}
