/*
 * Builds the product's module object and hooks its factory into the kernel during static
 * initialisation, so that a later host entry can ask for the module. Creation only sets the
 * identifier; the settings follow in Initialize.
 */
#include "MAudioPluginModule.h"

#include <memory>

#include "core/MControl.h"
#include "runtime/MGlobals.h"
#include "runtime/MLayerServices.h"

MAudioPluginModule::MAudioPluginModule() = default;

MAudioPluginModule::~MAudioPluginModule() = default;

void MAudioPluginModule::Initialize()
{
    SoftwareNameInitialization(0);
    MModule::Initialize();
}

int MAudioPluginModule::SoftwareNameInitialization(int unused)
{
    (void)unused;
    SetSoftwareName(MStringT<60>("Ledgerfx"));
    SetPerModuleStyleSettings(false);
    MControl::CloseModalWindowsOnDeactivation = true;
    return 0;
}

MModule* MCreateModuleInstance(MStringT<60> name)
{
    // Frees the module if SetModuleID throws; release then hands ownership to the caller.
    std::unique_ptr<MAudioPluginModule> module = std::make_unique<MAudioPluginModule>();
    module->SetModuleID(name);
    return module.release();
}

namespace
{
class ProductModuleFactory final : public MModuleFactory
{
public:
    MModule* CreateModuleInstance(MStringT<60> const& name) override { return MCreateModuleInstance(name); }
};

// The kernel reads the factory only at the first host entry, after every
// static initialiser has run.
struct ProductModuleRegistration
{
    // The object holds no data and exists only so that this constructor runs at load time.
    ProductModuleRegistration() { MModuleFactory::Installed.Install(&MProcessService<ProductModuleFactory>()); }
} Registration;
} // namespace
