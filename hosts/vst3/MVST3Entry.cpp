/*
 * Hands the host the factory through which it creates the plug-in. The first request builds it,
 * publishes it in Instance and registers its single class; later requests get the same object
 * while references to it remain. Creation then runs from the factory through MVST3CreateInstance
 * to the adapter's dispatcher.
 */
#include "vst3/MVST3Entry.h"

#include <cstring>

#include "MProductIdentity.h"
#include "files/MFile.h"
#include "runtime/MException.h"
#include "vst3/MAudioPluginVST3Adapter.h"
#include "vst3/MVST3PluginFactory.h"

using namespace Steinberg;

namespace
{
// Filled once per process (the run time guards the first fill).
PFactoryInfo const& FactoryInfo()
{
    static PFactoryInfo const info(MCompany, MCompanyWWW, MCompanyEmail, PFactoryInfo::kUnicode);
    return info;
}

PClassInfo2 const& ClassInfo()
{
    static PClassInfo2 const info = []
    {
        TUID cid;
        // The identifier array has 17 chars, but sizeof(TUID) is 16, so its terminating null is
        // left out.
        std::memcpy(cid, MVST3ClassIdentity::ClassID, sizeof(TUID));
        // The vendor stays empty: hosts take the factory's.
        return PClassInfo2(cid, PClassInfo::kManyInstances, MVST3ClassIdentity::Category, MVST3ClassIdentity::Name, 0,
                           MVST3ClassIdentity::SubCategories, "", MVersion, MVST3ClassIdentity::SDKVersion);
    }();
    return info;
}
} // namespace

IPluginFactory* PLUGIN_API GetPluginFactory()
{
    if (MVST3PluginFactory::Instance != nullptr)
    {
        MVST3PluginFactory::Instance->addRef();
        return MVST3PluginFactory::Instance;
    }
    PFactoryInfo const& info = FactoryInfo();
    auto* factory = new MVST3PluginFactory(info);
    // The factory starts with a count of 1, which is the caller's reference, so this path adds
    // none.
    MVST3PluginFactory::Instance = factory;
    factory->RegisterClass(ClassInfo(), &MVST3CreateInstance, nullptr);
    return factory;
}

bool ModuleEntry(void*)
{
    return true;
}

bool ModuleExit()
{
    return true;
}

bool bundleEntry(void*)
{
    return true;
}

bool bundleExit()
{
    return true;
}

FUnknown* MVST3CreateInstance(void* context)
{
    return MVST3DispatchCreateInstance(context, MVST3ClassIdentity::Name, MVST3ClassIdentity::ProductCategory);
}
