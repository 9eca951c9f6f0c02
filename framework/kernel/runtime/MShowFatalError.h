#pragma once

#include "text/MString.h"

// Shows a failure the user must know about (a plug-in that could not be
// created) in a message box and returns when the box is closed. Goes through
// MLayerHooks::ShowMessageBox; without a GUI layer nothing is shown. Never
// throws; the thread of the failing call.
void MShowFatalError(MStringT<60> const& text) noexcept;
