#include "MAudioPluginModule.h"

#include <gtest/gtest.h>

#include "runtime/MGlobals.h"

// With the product's entry unit linked in, the first host entry builds the
// product's module class, and the last release tears it down again.
TEST(ModuleProduct, EntryBuildsTheProductModule)
{
    MDLLEXPORTENTER(MStringT<60>("Driftchamber"));
    MModule* module = MGetModuleByID(MStringT<60>("driftchamber"));
    ASSERT_NE(nullptr, module);
    EXPECT_NE(nullptr, dynamic_cast<MAudioPluginModule*>(module));
    EXPECT_TRUE(MStringT<60>::CompareStrings(module->GetSoftwareName(), 0, MStringT<60>("Ledgerfx"), 0, 100) == 0);
    EXPECT_TRUE(MGlobalsInitialized);

    MModuleAddRef(*module);
    MModuleDecRef(*module);
    EXPECT_EQ(nullptr, MGetModuleByID(MStringT<60>("Driftchamber")));
    EXPECT_FALSE(MGlobalsInitialized);
}
