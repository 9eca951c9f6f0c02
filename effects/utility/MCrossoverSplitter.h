#pragma once

#include <memory>
#include <vector>

#include "crossovers/MCrossoverFIRFFT.h"
#include "crossovers/MCrossoverGeneralized.h"
#include "crossovers/MCrossoverSpectral.h"
#include "utility/MCrossoverPlugin.h"

// One built splitter of the crossover module: the design of one of the
// types that design filters or size buffers ("Analog", "Analog LP",
// "Linear-phase", "Hybrid", "Spectrum", "Tonal/Transient") with the
// per-channel states it runs with, made for the module's request. Built in
// set-up or by the module's pool task; once taken over it belongs to the
// audio thread, which runs it, retunes a spectral band rule in place and
// lends its filter memories to the design that replaces it.
struct MCrossoverPlugin::Splitter
{
    Request request;
    int mode = 0;
    int latency = 0;
    MCrossoverGeneralized iir;
    std::vector<MCrossoverGeneralized::StateOptimized<float>> iirStates;
    std::unique_ptr<MCrossoverFIRFFT<float>> fir;
    std::vector<std::unique_ptr<MCrossoverFIRFFT<float>::State>> firStates;
    std::unique_ptr<MCrossoverSpectral> spectral;

    bool IsFIR() const noexcept { return mode >= 1 && mode <= 3; }
    // Whether other's filter memories run with this design: the same
    // channels and bands, and for the FIR types every band of the same
    // length and transform size.
    bool CanTakeStatesOf(Splitter const& other) const noexcept;
};
