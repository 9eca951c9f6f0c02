// Fuzz target: a signal generator loading its element from a document of
// outside origin (counts, step types, warps, harmonics, FLAC and raw custom
// samples), rendering it, then saving and loading the saved form again. Any
// read or write outside the tables is caught by the sanitizers.
#include "FuzzInput.h"
#include "modulators/MOscillator.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::Input input(data, size);
    MXmlItem document;
    try
    {
        document.Load(input.stream);
    }
    catch (MException const&)
    {
        return 0;
    }
    static MOscillator* oscillator = new MOscillator();
    MOscillator& osc = *oscillator;
    try
    {
        MXmlStore store(document, false);
        osc.Store(store);
    }
    catch (MException const&)
    {
        return 0;
    }
    if (osc.settingsNormal.stepCount < 1 || osc.settingsNormal.stepCount > MOscillator::MaxStepCount ||
        osc.harmonicCount < 0 || osc.harmonicCount > MOscillator::HarmonicCount)
        __builtin_trap();
    float edited[MOscillator::TableSize];
    osc.RenderEdited(edited);
    MXmlItem saved;
    {
        MXmlStore store(saved, true);
        osc.Store(store);
    }
    MXmlStore reading(saved, false);
    osc.Store(reading);
    return 0;
}
