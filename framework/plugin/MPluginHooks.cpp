#include "MPluginHooks.h"

void (*MPluginHooks::ShowTextWindow)(MControl&, MStringT<60> const&, MStringT<60> const&) = nullptr;
void (*MPluginHooks::SetControlEnabled)(MControl&, bool) = nullptr;
void (*MPluginHooks::DeleteControl)(MControl*) = nullptr;
MControl* (*MPluginHooks::CreatePluginWindowObject)(MControl&, MStringT<60> const&, MAudioPlugin&) = nullptr;
void (*MPluginHooks::InitializeWindow)(MControl&) = nullptr;
void (*MPluginHooks::InvalidateControl)(MControl&) = nullptr;
void (*MPluginHooks::InitializeControl)(MControl&) = nullptr;
bool (*MPluginHooks::SecretFeaturesEnabled)() = nullptr;
void (*MPluginHooks::SetModuleName)(MModule&, MStringT<60> const&) = nullptr;
void (*MPluginHooks::GetPresetContent)(MPresetBase&, MXmlItem&, MContent&, MControl&) = nullptr;
bool (*MPluginHooks::SavePreset)(MPresetBase&, MXmlItem&, int, MControl&, char, MStringT<60> const&) = nullptr;
bool (*MPluginHooks::GetWindowGeometry)(MControl&, WindowGeometry&) = nullptr;
void (*MPluginHooks::SetRequestedClientSize)(MControl&, int, int) = nullptr;
