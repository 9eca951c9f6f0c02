#pragma once

#include "reverb_network/MRSSettings.h"
#include "text/MString.h"

// The processing values of one late generator's parameters that compiling
// and generating its network read: what the change path compares. A plain
// record copied by value (the text shares its storage with the parameter's,
// so a copy allocates nothing). Defaults are those of a fresh generator.
struct MLateGeneratorValues
{
    bool enabled = false; // the "Late reflections" group switch
    MStringT<60> algorithm = "reverb";
    int complexity = 8;
    double parameters[3] = {1.0, 1.0, 1.0};
    int panic = 12345678;
    int seed = 12345678;
    double length = 2.0;
    double size = 0.5;
    double delayMin = 0.05;
    double delayMax = 0.5;
    double pitchShift = 0.0;
    // Delays, inputs, outputs: the focus controls as the user sets them
    // (the generator settings hold them negated).
    double focus[3] = {-1.0, 4.0, 4.0};
    double width[3] = {0.2, 0.0, 0.0};
    int order[3] = {0, 0, 0};
    // Index 0 low, 1 high dampening; frequencies in Hz.
    bool dampEnabled[2] = {true, true};
    double dampGain[2] = {-3.0, -3.0};
    double dampFrequency[2] = {200.0, 8000.0};
    double dampQ[2] = {0.4, 0.4};
    int dampSparse[2] = {4, 2};
    bool channelsUnrelated = false;
    bool channelSeedsUnrelated = false;

    // The values from the processing values of a generator's parameters,
    // indexed by the rows of MLateParameterTable (on/off values from 0.5
    // on count as on; integers rounded), and its algorithm text.
    static MLateGeneratorValues FromRows(double const* rows, MStringT<60> const& algorithm);

    // The compile inputs: the text ignoring case and diacritics, Complexity
    // exactly, the user parameters within 1e-10.
    bool SameCompileInputs(MLateGeneratorValues const& other) const noexcept;
};

// The generator settings built from fresh settings and the values: the
// module's rate and channel count, the focus controls negated, the
// dampening fields only for a switched-on dampening group.
MRS::GeneratorSettings MakeGeneratorSettings(MLateGeneratorValues const& values, double sampleRate, int channels);

// Whether two generator settings give the same delay lengths and node
// structure, so that going from one to the other only changes gains and
// coefficients: every field but the decay length, the dampening filters
// (switches, gain, frequency, Q and spacing), the input and output focus,
// width and order, and the pitch shift are the same, for as many channels.
bool KeepsDelays(MRS::GeneratorSettings const& a, MRS::GeneratorSettings const& b) noexcept;
