#include "common/MRand.h"

#include <chrono>

#include "xml/MXmlItem.h"

namespace
{

unsigned int DrawGlobal()
{
    return MRandT<MRandBase, unsigned int>::Global.Get();
}

} // namespace

std::uint32_t MRandClockSeed()
{
    // The absolute clock counts from 2001-01-01 00:00:00 UTC, 978307200 s
    // after the Unix epoch.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count() - 978307200000LL;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

bool MPrivate::MRandSeedGlobal()
{
    MRandT<MRandBase, unsigned int>::Global.SetSeed(MRandClockSeed());
    MXmlItem::RandomDraw = &DrawGlobal;
    return true;
}
