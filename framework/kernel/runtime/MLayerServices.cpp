/*
 * Defines the layers' slots, constant-initialised empty so that no later constructor overwrites an
 * early install.
 */
#include "runtime/MLayerServices.h"

constinit MServiceSlot<MModuleFactory> MModuleFactory::Installed;
constinit MServiceSlot<MFontLayer> MFontLayer::Installed;
constinit MServiceSlot<MControlXmlLoaderFactory> MControlXmlLoaderFactory::Installed;
