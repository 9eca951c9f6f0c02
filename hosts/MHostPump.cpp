/*
 * Does one round of event and timer work, with both steps inside MCatchAll.
 */
#include "MHostPump.h"

#include "core/MWindows.h"
#include "linux/MRunLoop.h"
#include "runtime/MException.h"
#include "windowsystem/MWindowSystemX11.h"

void MHostPump::RunDue()
{
    if (MRunLoop::GetCurrent() != nullptr)
        return;
    MCatchAll("MHostPump::RunDue",
              []
              {
                  // Null for another window system or none; the timers still run.
                  if (auto* const x11 = dynamic_cast<MWindowSystemX11*>(MWindows::GetWindowSystem()))
                      x11->Pump();
                  MRunLoopTimer::RunAllDue();
              });
}
