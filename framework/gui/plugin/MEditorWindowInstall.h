#pragma once

// Sets the plug-in core's entries that the plug-in editor needs of the
// control tree: the editor window's set-up, system window and visibility
// steps, the parameter-to-control links of MParameter::RegisterEditor and
// how a parameter's state shows on its control. Called once, on the main
// thread, before the first plug-in window is made; calling it again sets
// the same entries.
void InstallEditorWindowServices();
