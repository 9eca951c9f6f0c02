#include "core/MWindows.h"

#include "events/MEvent.h"
#include "runtime/MException.h"

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

void MWindows::OnTimer()
{
    MCatchAll("MWindows::OnTimer",
              []
              {
#if defined(__SSE__) || defined(__x86_64__)
                  // Flush-to-zero (bit 15) and denormals-are-zero (bit 6).
                  _mm_setcsr(_mm_getcsr() | 0x8040);
#endif
                  MEventProcessor::Global.ExecuteEvents();
              });
}

bool MWindows::EnableColorize = true;
bool MWindows::EnableColorizePanels = true;
bool MWindows::AllowWindowsBiggerThanScreen = false;

namespace MWindowsState
{
MWindowSystem* TheWindowSystem = nullptr;
} // namespace MWindowsState

MWindowSystem* MWindows::GetWindowSystem()
{
    return MWindowsState::TheWindowSystem;
}

void MWindows::SetWindowSystem(MWindowSystem* windowSystem)
{
    MWindowsState::TheWindowSystem = windowSystem;
}

MPointerList<MControl, 0>& MWindows::GetWindowList()
{
    static MPointerList<MControl, 0> windows;
    return windows;
}

void MWindows::NotifyDestroyControl(MControl&) {}
