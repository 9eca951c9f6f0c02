#include "modulators/MOscillator.h"

MOscillator::MOscillator() : reinitialize(onReinitialize, MOnNotifyParams(nullptr, nullptr)) {}

MOscillator::~MOscillator() = default;

void MOscillator::SetChanged()
{
    changed = 1;
    regenerateHarmonics = 0;
    reinitialize.QueueOnce();
}

void MOscillator::SetChangedHarmonicGenerator()
{
    changed = 1;
    regenerateHarmonics = 1;
    reinitialize.QueueOnce();
}

void MOscillator::HarmonicGenerator(ParameterSetHarmonics&) {}

void MOscillator::InitializeByEdited()
{
    processingHarmonics = editedHarmonics;
}
