// The VST 3 test host as a program: loads a module bundle, writes what a
// host learns from it as JSON to standard output, and unloads it; with
// --conformance it runs the conformance checks instead and prints one line
// per check (exit status 1 when one fails).
//
//     drift_vst3host [--conformance [--shared] [--only <check>]] <bundle.vst3>
#include <cstdio>
#include <cstring>
#include <string>

#include "MVST3Conformance.h"
#include "MVST3TestHost.h"

int main(int argc, char** argv)
{
    bool conformance = false;
    bool shared = false;
    std::string only;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg)
    {
        if (std::strcmp(argv[arg], "--conformance") == 0)
            conformance = true;
        else if (std::strcmp(argv[arg], "--shared") == 0)
            shared = true;
        else if (std::strcmp(argv[arg], "--only") == 0 && arg + 1 < argc)
            only = argv[++arg];
        else
            break;
    }
    if (arg != argc - 1)
    {
        std::fprintf(stderr, "usage: drift_vst3host [--conformance [--shared] [--only <check>]] <bundle.vst3>\n");
        return 2;
    }
    MVST3TestModule module;
    std::string error;
    if (!module.Open(argv[arg], error))
    {
        std::fprintf(stderr, "drift_vst3host: %s\n", error.c_str());
        return 1;
    }
    if (conformance)
    {
        std::vector<MVST3CheckOutcome> const outcomes = MVST3RunConformance(*module.GetFactory(), shared, only);
        std::string const report = MVST3ConformanceReport(outcomes);
        std::fwrite(report.data(), 1, report.size(), stdout);
        bool failed = false;
        for (MVST3CheckOutcome const& o : outcomes)
            failed = failed || o.result == MVST3CheckOutcome::Failed;
        return module.Close() && !failed ? 0 : 1;
    }
    std::string const dump = MVST3DumpFactory(*module.GetFactory()) + MVST3DumpSession(*module.GetFactory());
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    return module.Close() ? 0 : 1;
}
