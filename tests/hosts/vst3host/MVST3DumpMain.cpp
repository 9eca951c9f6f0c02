// The VST 3 test host as a program: loads a module bundle, writes what a
// host learns from it as JSON to standard output, and unloads it.
//
//     drift_vst3host <bundle.vst3>
#include <cstdio>
#include <string>

#include "MVST3TestHost.h"

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: drift_vst3host <bundle.vst3>\n");
        return 2;
    }
    MVST3TestModule module;
    std::string error;
    if (!module.Open(argv[1], error))
    {
        std::fprintf(stderr, "drift_vst3host: %s\n", error.c_str());
        return 1;
    }
    std::string const dump = MVST3DumpFactory(*module.GetFactory()) + MVST3DumpSession(*module.GetFactory());
    std::fwrite(dump.data(), 1, dump.size(), stdout);
    return module.Close() ? 0 : 1;
}
