#pragma once

#include "au/MAUEntry.h"

class MAudioPluginAUAdapter;

// The editor view an Audio Unit host asks for. On X11 the view handed out
// is the editor's own X11 view (its window id as a pointer), made without
// a panel of its own, shown and marked displayed, its event side knowing
// the plug-in. Null without an adapter, a plug-in or an editor. Main
// thread.
void* MAUCreateCocoaGUIImplementation(MAudioPluginAUAdapter* adapter);
// Finds the unit's adapter through its private property (8 bytes, global
// scope, element 0); null when the property cannot be read.
MAU_EXPORT void* MAUDispatchCreateCocoaGUI(AudioUnit unit);
// Tells the editor that the host let go of the view handed out above: the
// window is marked not displayed (hidden, taken out of the host's window,
// its system window destroyed; the window object stays for the next view).
// A Cocoa view would do this as it is deallocated; an X11 view is a bare
// window id, so the host side calls this when it drops the view, with the
// adapter's address read from the private property. Nothing unless the
// address is a live adapter whose plug-in has an editor window. Main
// thread.
MAU_EXPORT void MAUReleaseCocoaGUI(void* adapter);

// The view class the view information names, as a plain class: the view
// it makes is the dispatch's, whatever size the host prefers.
class DriftchamberCocoaView
{
public:
    static char const* description() { return " Cocoa View"; }
    static unsigned interfaceVersion() { return 0; }
    void* uiViewForAudioUnit(AudioUnit unit, double preferredWidth, double preferredHeight);

    void* Adapter = nullptr;
};
