/*
 * Opens an envelope editor over the oscillator's own custom shape, gives it presets of its own
 * and, for an oscillator not marked for high-frequency use, a musical X axis.
 */
#include "graphs/envelope/MOscillatorEnvelopeEditor.h"

#include "graphs/MGraphEditor.h"
#include "modulators/MOscillator.h"

MOscillatorEnvelopeEditor::MOscillatorEnvelopeEditor(MControl& parent, MOscillator& theOscillator)
    : MEnvelopeEditor(parent, MStringT<60>("SignalGenerator_EnvelopeEditor"), MStringT<60>("Edit the signal shape"),
                      theOscillator.settingsNormal.customShape),
      oscillator(theOscillator)
{
    Help = MStringT<60>("<name>Signal generator custom shape editor</name> controls the custom shape. "
                        "Draw any shape you like here; the signal generator can then blend it with its "
                        "standard shapes and with the step sequencer.");
    // Custom shapes keep a database of their own, read at its first use.
    presetManager.MPresetManager::Initialize(*graph, MStringT<60>("MOscillatorCustomShape"), this, MStringT<60>());
    if (oscillator.highFrequencyUse == 0)
    {
        // The axis is a member of this window and the editor only points to it. The range 1 to 5
        // spans four bars, so bar 3 begins in the middle of the shape.
        graphEditor->xAxis = &musicalAxis;
        graphEditor->xUnitCallback = &MGraphEditor::NumberUnitNameCallback;
        graphEditor->rangeMinX = 1;
        graphEditor->rangeMaxX = 5;
    }
}

MOscillatorEnvelopeEditor::~MOscillatorEnvelopeEditor() = default;
