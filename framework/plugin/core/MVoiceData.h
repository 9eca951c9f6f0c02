#pragma once

#include <cstdint>

class MAudioPlugin;

// The base of per-voice data objects that a plug-in keeps for its voices:
// the plug-in that owns the voice, the schedule generation it was made
// under (a grid's voices are stale once the grid recompiled) and whether
// the voice sounds in its owner. Built in memory the voice code provides
// (AllocateVoice), released on the thread that ends the voice.
class MVoiceData
{
public:
    MVoiceData() = default;
    virtual ~MVoiceData();
    // Gives back what the voice holds; nothing here.
    virtual void Release();

    MAudioPlugin* owner = nullptr;
    std::int32_t generation = 0;
    std::uint8_t voiceActive = 0;
};
