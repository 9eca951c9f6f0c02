/*
 * Counts the requests for an Audio Unit view in a relaxed atomic and leaves the passed info
 * untouched.
 */
#include "plugin/MAudioUnitCocoaView.h"

#include <atomic>

namespace
{
std::atomic<int> requests{0};
}

void MCreateAudioUnitCocoaViewInfo(AudioUnitCocoaViewInfo&)
{
    requests.fetch_add(1, std::memory_order_relaxed);
}

int MAudioUnitCocoaViewInfoRequests()
{
    return requests.load(std::memory_order_relaxed);
}
