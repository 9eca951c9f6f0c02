#include "MAudioPluginModule.h"

#include "runtime/MGlobals.h"

MAudioPluginModule::MAudioPluginModule()
{
    SoftwareNameInitialization(0);
}

MAudioPluginModule::~MAudioPluginModule() = default;

void MAudioPluginModule::Initialize()
{
    MModule::Initialize();
}

void MAudioPluginModule::SoftwareNameInitialization(int unused)
{
    (void)unused;
    SetSoftwareName("Ledgerfx");
}

MModule* MCreateModuleInstance(MStringT<60> name)
{
    MAudioPluginModule* module = new MAudioPluginModule();
    module->SetModuleID(name);
    return module;
}

namespace
{
MModule* CreateProductModule(MStringT<60> const& name)
{
    return MCreateModuleInstance(name);
}

// The kernel reads the factory only at the first host entry, after every
// static initialiser has run.
struct ProductModuleRegistration
{
    ProductModuleRegistration() { MLayerHooks::CreateModuleInstance = &CreateProductModule; }
} Registration;
}
