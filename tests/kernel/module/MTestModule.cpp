// A stand-in for a plug-in module file: the kernel linked into a shared
// object of its own, with C entry points that play the host adapter's part.
// The module tests load it with dlopen, several times in one process.

#include <cstring>

#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "runtime/MLayerServices.h"
#include "threads/MLock.h"
#include "runtime/MModule.h"
#include "resources/MResourceLibrary.h"

#define MTEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace
{
int Constructions = 0;
int Destructions = 0;

// The product's module class as the upper layers will provide it.
class MTestProductModule : public MModule
{
public:
    MTestProductModule() { ++Constructions; }
    ~MTestProductModule() override { ++Destructions; }
    void Initialize() override
    {
        SetSoftwareName("Ledgerfx");
        MModule::Initialize();
    }
};

class TestModuleFactory final : public MModuleFactory
{
public:
    MModule* CreateModuleInstance(MStringT<60> const& name) override
    {
        MModule* module = new MTestProductModule();
        module->SetModuleID(name);
        return module;
    }
};

// Runs in this unit's own static initialisation, which the linker places
// before the kernel's units: the globals and the registry must be there
// already.
struct StartCheck
{
    bool globalsFirst;
    StartCheck() : globalsFirst(MGlobalsInstance.IsConstructed())
    {
        MModuleFactory::Installed.Install(&MProcessService<TestModuleFactory>());
    }
};
StartCheck Start;

MStringT<60> Text(char const* text)
{
    return MStringT<60>(text);
}

int CopyOut(MStringT<60> const& text, char* out, int size)
{
    char buffer[1024];
    int n = text.GetASCII(buffer, 0);
    if (n >= size || n >= static_cast<int>(sizeof buffer))
        return -1;
    std::memcpy(out, buffer, static_cast<std::size_t>(n));
    out[n] = 0;
    return n;
}
} // namespace

// A host entry that creates an instance: enters the module and takes the
// instance's reference inside the module lock, as an adapter binding a
// plug-in does. Returns the reference count afterwards, -1 on failure.
MTEST_EXPORT int MTestCreateInstance(char const* name)
{
    try
    {
        MLockerT<1> lock(MGlobalsInstance.moduleLock, true, 1);
        MDLLEXPORTENTER(Text(name));
        MModule* module = MGetModuleByID(Text(name));
        if (module == nullptr)
            return -1;
        MModuleAddRef(*module);
        return module->GetReferenceCount();
    }
    catch (...)
    {
        return -1;
    }
}

// A host entry that only enters (a factory query): no reference is taken.
MTEST_EXPORT void MTestEnter(char const* name)
{
    MDLLEXPORTENTER(Text(name));
}

// The destruction of an instance's binding.
MTEST_EXPORT void MTestDestroyInstance(char const* name)
{
    MModule* module = MGetModuleByID(Text(name));
    if (module != nullptr)
        MModuleDecRef(*module);
}

MTEST_EXPORT int MTestModuleCount()
{
    return ModuleInstances.GetCount();
}

MTEST_EXPORT int MTestGlobalsInitialized()
{
    return MGlobalsInitialized ? 1 : 0;
}

MTEST_EXPORT int MTestConstructions()
{
    return Constructions;
}

MTEST_EXPORT int MTestDestructions()
{
    return Destructions;
}

MTEST_EXPORT int MTestGlobalsConstructedFirst()
{
    return Start.globalsFirst ? 1 : 0;
}

MTEST_EXPORT int MTestEventLockAttached()
{
    return MEventSynchronizer::GetEventLock() == &MGlobalsInstance.eventLock ? 1 : 0;
}

// Texts of a module: 0 path, 1 name, 2 software name, 3 identifier.
MTEST_EXPORT int MTestModuleText(char const* name, int which, char* out, int size)
{
    MModule* module = MGetModuleByID(Text(name));
    if (module == nullptr)
        return -1;
    switch (which)
    {
    case 0:
        return CopyOut(module->GetModulePath(), out, size);
    case 1:
        return CopyOut(module->GetModuleName(), out, size);
    case 2:
        return CopyOut(module->GetSoftwareName(), out, size);
    default:
        return CopyOut(module->GetModuleID(), out, size);
    }
}

// The size of a resource of the process-wide library, -1 when absent.
MTEST_EXPORT long long MTestResourceSize(char const* id)
{
    MResourceLibrary& library = MGlobalsInstance.GetResourceLibrary();
    if (!library.Exists(Text(id)))
        return -1;
    return library.Get(Text(id)).GetStoredSize();
}

// Whether the process-wide library borrows its data (embedded resources).
MTEST_EXPORT int MTestResourcesBorrowed()
{
    return MGlobalsInstance.GetResourceLibrary().GetData().IsAttached() ? 1 : 0;
}

// What the product's resources unit does before any host call.
MTEST_EXPORT void MTestEmbedResources(unsigned char const* bytes, int size)
{
    MModuleResourceBuffer = bytes;
    MModuleResourceBufferSize = size;
    MGlobalRemovalProtection();
}

MTEST_EXPORT void MTestSetDocumentation(char const* const* pairs)
{
    MModuleDocumentation = pairs;
}

MTEST_EXPORT int MTestDocumentation(char const* name, char* out, int size)
{
    return CopyOut(MGlobalsInstance.LoadDocumentation(Text(name)), out, size);
}

MTEST_EXPORT int MTestDocumentationCount()
{
    return MGlobalsInstance.GetDocumentationCount();
}
