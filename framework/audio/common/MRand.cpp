#include "common/MRand.h"

#include <chrono>

#include "xml/MXmlItem.h"

namespace
{

// The documents' random merge draws from the shared generator.
struct GlobalSource final : MXmlRandomSource
{
    unsigned int Draw() override { return MRandT<MRandBase, unsigned int>::Global.Get(); }
};

} // namespace

std::uint32_t MRandClockSeed()
{
    // The absolute clock counts from 2001-01-01 00:00:00 UTC, 978307200 s
    // after the Unix epoch.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double seconds = std::chrono::duration<double>(now).count() - 978307200.0;
    return MRandSeedFromAbsoluteTime(seconds);
}

std::uint32_t MRandSeedFromAbsoluteTime(double seconds)
{
    const double ms = seconds * 1000.0;
    // Outside the 64-bit range (never for a clock) the seed is 0 rather than
    // an undefined conversion.
    if (!(ms > -9.2e18 && ms < 9.2e18))
        return 0;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<long long>(ms)));
}

bool MPrivate::MRandSeedGlobal()
{
    MRandT<MRandBase, unsigned int>::Global.SetSeed(MRandClockSeed());
    MXmlRandomSource::Installed.Install(&MProcessService<GlobalSource>());
    return true;
}
