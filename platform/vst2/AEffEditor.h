#pragma once

#include "Vst2Abi.h"

namespace Vst2
{
class AudioEffect;

// The editor side of an effect: the host asks it for the window size, opens
// it inside a view of the host's, closes it and drives it with idle calls.
// Owned by its effect (AudioEffect::setEditor), called on the host's main
// thread. The defaults have no window.
class AEffEditor
{
public:
    explicit AEffEditor(AudioEffect* owner = nullptr) : effect(owner) {}
    AEffEditor(AEffEditor const&) = delete;
    AEffEditor& operator=(AEffEditor const&) = delete;
    virtual ~AEffEditor() = default;

    virtual bool getRect(ERect** rect)
    {
        if (rect != nullptr)
            *rect = nullptr;
        return false;
    }
    virtual bool open(void* parent)
    {
        systemWindow = parent;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstKeyCode&) { return false; }
    virtual bool onKeyUp(VstKeyCode&) { return false; }

    AudioEffect* getEffect() const noexcept { return effect; }
    void* getSystemWindow() const noexcept { return systemWindow; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
} // namespace Vst2
