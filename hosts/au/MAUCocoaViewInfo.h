#pragma once

#include <string>

struct AudioUnitCocoaViewInfo;

// The description of the editor view an Audio Unit host asks for: the
// bundle that holds this module (a folder URL) and the view class
// "DriftchamberCocoaView", each with one reference for the host. Without a
// bundle both stay null and the answer is false. Every request is counted
// (tests read the count).
bool MCreateAudioUnitCocoaViewInfo(AudioUnitCocoaViewInfo& info);
int MAudioUnitCocoaViewInfoRequests();

// The bundle of a module file, three path components up
// ("X.component/Contents/MacOS/X" gives "X.component"); empty when the path
// has no three components above the file, or only the root is left.
std::string MAUBundleOfModuleFile(std::string const& file);
