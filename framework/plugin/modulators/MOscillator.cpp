#include "modulators/MOscillator.h"

#include <algorithm>

const char* const MOscillator::StepSequencerTypeNames[StepShapeCount] = {
    "Default",         "Linear up",        "Linear down",       "Sqr up",          "Sqr down",        "4th up",
    "4th down",        "SqrRoot up",       "SqrRoot down",      "1/4th up",        "1/4th down",      "Sine up",
    "Sine down",       "Step left smooth", "Step right smooth", "Step left",       "Step right",      "Saw",
    "Saw down",        "Sine saw",         "Sine saw down",     "Wobble 1",        "Wobble 2",        "Wobble 3",
    "Wobble 4",        "Wobble 1",         "Wobble 2",          "Wobble 3",        "Wobble 4",        "Wobble 1 mirror",
    "Wobble 2 mirror", "Wobble 3 mirror",  "Wobble 4 mirror",   "Wobble 1 mirror", "Wobble 2 mirror", "Wobble 3 mirror",
    "Wobble 4 mirror"};

MOscillator::SettingsNormal::SettingsNormal()
{
    std::fill(stepTypes.begin(), stepTypes.end(), 0);
}

MOscillator::ParameterSetNormal::ParameterSetNormal()
{
    std::fill(harmonicLevels.begin(), harmonicLevels.end(), 0.0);
    std::fill(harmonicPhases.begin(), harmonicPhases.end(), 0.0);
    for (int i = 0; i < MaxStepCount; ++i)
        stepValues[i] = i % 2 == 0 ? 1.0 : -1.0;
}

MOscillator::ParameterSetHarmonics::ParameterSetHarmonics()
{
    std::fill(magnitudes.begin(), magnitudes.end(), 0.0f);
    std::fill(phases.begin(), phases.end(), 0.0f);
    magnitudes[0] = 1.0f;
}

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
    processingNormal = editedNormal;
    processingHarmonics = editedHarmonics;
}

MStringT<60> MOscillator::GetText(double position)
{
    MStringT<60> text;
    text.InitializeFloat(std::clamp(position, 0.0, 15.0), char(2));
    return text;
}
