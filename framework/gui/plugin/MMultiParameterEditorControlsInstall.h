#pragma once

// Installs the GUI library's controls as the multiparameters' editor
// controls. Called once, on the main thread, before any editor is built.
void InstallMultiParameterEditorControls();
