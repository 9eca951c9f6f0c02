#include "resources/MModuleResources.h"

#include "runtime/MGlobals.h"

void MModuleResources::Install()
{
    MModuleResourceBuffer = MModuleResourceLibraryData;
    MModuleResourceBufferSize = MModuleResourceLibraryDataSize;
}

namespace
{
// Runs at load, before any host entry can create the module.
struct ResourceInstallation
{
    ResourceInstallation() { MModuleResources::Install(); }
} Installation;
} // namespace
