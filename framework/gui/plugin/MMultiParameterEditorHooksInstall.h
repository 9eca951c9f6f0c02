#pragma once

// Sets the entries of MMultiParameterEditorHooks to the GUI library's
// controls. Called once, on the main thread, before any editor is built.
void InstallMultiParameterEditorHooks();
