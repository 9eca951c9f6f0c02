#pragma once

#include "core/MCaptionButton.h"

// The caption switch "Enable": its state (usually bound to a variable of
// whoever shows it) enables or disables a target control. Mode 0 enables
// or disables the target itself; any other mode switches only the target's
// contents (MControl::SetContentsEnabled), so the target, its caption and
// this switch stay usable. A click applies the new state and initialises
// the target again; without a target a click only toggles the state. The
// target is borrowed. GUI thread.
class MCaptionButtonEnable : public MCaptionButton
{
public:
    MCaptionButtonEnable(MTypeStorage<char, char> state, MControl* target, char mode, MContent const& content);
    ~MCaptionButtonEnable() override;

    // Applies the state to the target again.
    void InitializeControl() override;
    void OnClickHandler(MOnItemParams<MCaptionButton*>& params);

    MControl* Target = nullptr;
    char Mode = 0;

private:
    void Apply();
};
