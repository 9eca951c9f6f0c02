#pragma once

#include "controls/MColorButton.h"

// A colour button whose click opens a colour editor in a modal window
// titled "Select a color" with Ok and Cancel (blocking stand-alone,
// modeless inside a host: MModalRun). The button follows every edit at
// once (each fires its change event); Ok keeps the edited colour, any
// other end brings back the colour it had before the click, when the
// window closes. Either way its change event fires once more. Main thread.
class MColorSelectButton : public MColorButton
{
public:
    using MColorButton::MColorButton;
    ~MColorSelectButton() override;

    void Click(MVector2DT<int> const& position) override;
    // The sending editor's component values become the button's colour
    // (repainted when it changed); the change event fires in every case.
    void OnEditorChange(MOnNotifyParams& params);
};
