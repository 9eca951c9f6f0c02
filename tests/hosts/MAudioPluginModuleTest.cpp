#include "MAudioPluginModule.h"

#include <gtest/gtest.h>

#include <optional>

#include "HostTestSupport.h"

#include "core/MControl.h"
#include "MPluginCreateParams.h"
#include "files/MPathFormat.h"
#include "runtime/MGlobals.h"
#include "runtime/MLayerServices.h"

namespace
{
bool Same(MStringT<60> const& a, char const* b)
{
    return MStringT<60>::CompareStrings(a, 0, MStringT<60>(b), 0, 0x7FFFFFFF) == 0;
}

// Counts the module objects the kernel makes through the product's factory.
int Creations = 0;
class CountingFactory final : public MModuleFactory
{
public:
    explicit CountingFactory(MModuleFactory* product) : product(product) {}
    MModule* CreateModuleInstance(MStringT<60> const& name) override
    {
        ++Creations;
        return product->CreateModuleInstance(name);
    }

private:
    MModuleFactory* product;
};

// Every test starts and ends without a module.
class ModuleProduct : public HostTest
{
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_EQ(nullptr, MGetModuleByID(MStringT<60>("Driftchamber")));
        counting.emplace(MModuleFactory::Installed.Get());
        installed.emplace(MModuleFactory::Installed, static_cast<MModuleFactory&>(*counting));
        Creations = 0;
    }
    void TearDown() override
    {
        installed.reset();
        counting.reset();
        if (MModule* module = MGetModuleByID(MStringT<60>("Driftchamber")))
        {
            MModuleAddRef(*module);
            MModuleDecRef(*module);
        }
        HostTest::TearDown();
    }

private:
    std::optional<CountingFactory> counting;
    std::optional<MScopedService<MModuleFactory>> installed;
};
} // namespace

// With the product's entry unit linked in, the first host entry builds the
// product's module class, and the last release tears it down again.
TEST_F(ModuleProduct, EntryBuildsTheProductModule)
{
    MDLLEXPORTENTER(MStringT<60>("Driftchamber"));
    MModule* module = MGetModuleByID(MStringT<60>("driftchamber"));
    ASSERT_NE(nullptr, module);
    EXPECT_NE(nullptr, dynamic_cast<MAudioPluginModule*>(module));
    EXPECT_TRUE(Same(module->GetSoftwareName(), "Ledgerfx"));
    EXPECT_TRUE(Same(module->GetModuleID(), "Driftchamber"));
    EXPECT_TRUE(MGlobalsInitialized);
    EXPECT_EQ(0, module->Main());

    MModuleAddRef(*module);
    MModuleDecRef(*module);
    EXPECT_EQ(nullptr, MGetModuleByID(MStringT<60>("Driftchamber")));
    EXPECT_FALSE(MGlobalsInitialized);
}

// Before any plug-in exists the product's settings are in place: the family
// name, style settings shared by the family and modal windows closing with
// the host window.
TEST_F(ModuleProduct, ProductSettingsAreInPlaceBeforeTheFirstPlugin)
{
    MControl::CloseModalWindowsOnDeactivation = false;
    MDLLEXPORTENTER(MStringT<60>("Driftchamber"));
    auto* module = dynamic_cast<MAudioPluginModule*>(MGetModuleByID(MStringT<60>("Driftchamber")));
    ASSERT_NE(nullptr, module);
    EXPECT_FALSE(module->IsPerModuleStyleSettings());
    EXPECT_TRUE(MControl::CloseModalWindowsOnDeactivation);
    EXPECT_EQ(0, MStringT<60>::CompareStrings(module->GetStyleSettingsPath(module->IsPerModuleStyleSettings()), 0,
                                              MPathFormat<0>::AppendPath(MModule::GetDataPath_User(MStringT<60>(), 0),
                                                                         MStringT<60>("StyleSettingsV13.cfg")),
                                              0, 0x7FFFFFFF));
}

TEST_F(ModuleProduct, SoftwareNameInitializationAnswersZeroForAnyArgument)
{
    MDLLEXPORTENTER(MStringT<60>("Driftchamber"));
    auto* module = dynamic_cast<MAudioPluginModule*>(MGetModuleByID(MStringT<60>("Driftchamber")));
    ASSERT_NE(nullptr, module);
    for (int argument : {0, 1, -7, 0x7FFFFFFF})
    {
        module->SetSoftwareName(MStringT<60>("Doc"));
        module->SetPerModuleStyleSettings(true);
        EXPECT_EQ(0, module->SoftwareNameInitialization(argument));
        EXPECT_TRUE(Same(module->GetSoftwareName(), "Ledgerfx"));
        EXPECT_FALSE(module->IsPerModuleStyleSettings());
    }
}

// A second entry finds the registered module: no second object, no second
// Initialize (which would set the family name again).
TEST_F(ModuleProduct, SecondEntryReusesTheModule)
{
    MDLLEXPORTENTER(MStringT<60>("Driftchamber"));
    MModule* first = MGetModuleByID(MStringT<60>("Driftchamber"));
    ASSERT_NE(nullptr, first);
    first->SetSoftwareName(MStringT<60>("Changed"));
    MDLLEXPORTENTER(MStringT<60>("DRIFTCHAMBER"));
    EXPECT_EQ(first, MGetModuleByID(MStringT<60>("Driftchamber")));
    EXPECT_EQ(1, Creations);
    EXPECT_TRUE(Same(first->GetSoftwareName(), "Changed"));
}

// Creation parameters take the module registered under their name, or none.
TEST_F(ModuleProduct, CreateParamsFindTheModuleOrNone)
{
    MPluginCreateParams before(MStringT<60>("Driftchamber"), MStringT<60>("Reverb"));
    EXPECT_EQ(nullptr, before.module);
    MDLLEXPORTENTER(MStringT<60>("Driftchamber"));
    MPluginCreateParams params(MStringT<60>("Driftchamber"), MStringT<60>("Reverb"));
    EXPECT_EQ(MGetModuleByID(MStringT<60>("Driftchamber")), params.module);
    EXPECT_TRUE(Same(params.name, "Driftchamber"));
    EXPECT_TRUE(Same(params.category, "Reverb"));
    MPluginCreateParams unknown(MStringT<60>("Unknown"), MStringT<60>("Reverb"));
    EXPECT_EQ(nullptr, unknown.module);
    EXPECT_TRUE(Same(unknown.name, "Unknown"));
}
