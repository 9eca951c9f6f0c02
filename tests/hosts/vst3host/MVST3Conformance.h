#pragma once

#include <string>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"

// A conformance run over a module's first audio class, the way hosts and
// validators we did not write treat a VST 3 plug-in: every check of the
// public test suite's list (buses, parameters, units, programs, MIDI
// mapping, state transitions, the processing checks in each sample size),
// and the host-side rules it leaves out (state round trips with empty and
// foreign streams, controller values after setParamNormalized and after a
// state load, restarts only on change, outputs written, inputs untouched).
// Built on the SDK's interfaces and our test host only. One thread, apart
// from the check that processes from a thread of its own.

// What one check found.
struct MVST3CheckOutcome
{
    enum Result
    {
        Passed,
        Failed,
        NotApplicable,
        // Passed, with a finding the format allows but a host may not expect.
        Doubtful
    };
    std::string name;
    Result result = Passed;
    // Why it failed or does not apply, and what the plug-in answered.
    std::vector<std::string> notes;
};

// Runs every check (or those whose name begins with only). With
// sharedInstance the checks run one after the other on one instance, as the
// SDK's validator does by default; otherwise each check gets an instance of
// its own.
std::vector<MVST3CheckOutcome> MVST3RunConformance(Steinberg::IPluginFactory& factory, bool sharedInstance,
                                                   std::string const& only = std::string());

// The names of the checks, in the order they run.
std::vector<std::string> MVST3ConformanceCheckNames();

// One line per check ("passed", "FAILED", "n/a" or "doubt", the name, the
// notes).
std::string MVST3ConformanceReport(std::vector<MVST3CheckOutcome> const& outcomes);
