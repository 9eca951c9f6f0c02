#include "runtime/MLayerHooks.h"

MModule* (*MLayerHooks::CreateModuleInstance)(MStringT<60> const& name) = nullptr;
void (*MLayerHooks::FontInit)() = nullptr;
void (*MLayerHooks::FontClose)() = nullptr;
void (*MLayerHooks::ReleaseGraphics)() = nullptr;
void* (*MLayerHooks::CreateControlXmlLoader)() = nullptr;
void (*MLayerHooks::DeleteControlXmlLoader)(void* loader) = nullptr;
