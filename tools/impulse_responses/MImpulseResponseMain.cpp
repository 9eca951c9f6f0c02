// drift_impulse_responses <folder>: writes the impulse-response library.
#include <cstdio>

#include "MImpulseResponseLibrary.h"
#include "files/MPathFormat.h"
#include "runtime/MException.h"

// Exit status 0 on success, 1 when writing raises an MException, 2 for a wrong argument count.
// Only MException is caught here, so an exception of another type leaves main.
int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: drift_impulse_responses <folder>\n");
        return 2;
    }
    try
    {
        MImpulseResponseLibrary::WriteAll(MStringT<60>(argv[1]));
    }
    catch (MException const& e)
    {
        std::fprintf(stderr, "drift_impulse_responses: %s\n", MPathText::Encode(e.GetMessage()).c_str());
        return 1;
    }
    return 0;
}
