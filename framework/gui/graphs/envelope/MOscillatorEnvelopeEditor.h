#pragma once

#include "graphs/axes/MAxisRenderer.h"
#include "graphs/envelope/MEnvelopeEditor.h"

class MOscillator;

// The signal generator's custom-shape window: an envelope editor window
// over the oscillator's custom shape with presets of their own
// ("MOscillatorCustomShape") and, unless the oscillator runs at audio
// rates, a musical X axis over four bars read as 1 .. 5. Main thread.
class MOscillatorEnvelopeEditor : public MEnvelopeEditor
{
public:
    MOscillatorEnvelopeEditor(MControl& parent, MOscillator& oscillator);
    ~MOscillatorEnvelopeEditor() override;

    MOscillator& GetOscillator() const { return oscillator; }

private:
    MOscillator& oscillator;
    MAxisRendererMusical musicalAxis;
};
