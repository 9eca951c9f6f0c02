#pragma once

// Main-thread work of the GUI where the host offers no run loop (VST 2
// hosts, and VST 3 hosts before an editor is attached): the X events are
// read and dispatched, then every started timer that is due fires once.
// Nothing while some run loop is current (it runs them itself).
namespace MHostPump
{
void RunDue();
} // namespace MHostPump
