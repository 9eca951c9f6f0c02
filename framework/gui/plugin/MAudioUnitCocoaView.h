#pragma once

struct AudioUnitCocoaViewInfo;

// The description of the editor view an Audio Unit host asks for. The
// editor window of this platform is the plug-in's own, so no view class is
// named; the request is counted (tests read the count).
void MCreateAudioUnitCocoaViewInfo(AudioUnitCocoaViewInfo& info);
int MAudioUnitCocoaViewInfoRequests();
