#pragma once

// The base of per-voice data objects that a plug-in keeps for its voices.
// Owned by the voice code that allocates them; released on the thread that
// ends the voice.
class MVoiceData
{
public:
    MVoiceData() = default;
    virtual ~MVoiceData();
    // Gives back what the voice holds; nothing here.
    virtual void Release();
};
