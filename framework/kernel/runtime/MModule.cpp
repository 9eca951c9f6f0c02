#include "runtime/MModule.h"

#include <memory>

#include "text/MEncoding.h"
#include "runtime/MException.h"
#include "files/MFile.h"
#include "runtime/MGlobals.h"
#include "runtime/MLayerServices.h"
#include "MIpp.h"
#include "threads/MLock.h"
#include "files/MPathFormat.h"
#include "MPlatformBundle.h"
#include "resources/MResourceLibrary.h"
#include "memory/MTemp.h"

namespace
{
char const* const DefaultSoftwareName = "MFramework";

// Set while the registry's own destructor deletes the modules a host left
// behind at unload: the other units' static objects may be gone by then, so
// module tear-down releases only what the module holds itself.
bool Unloading = false;

// The registry object. Its destructor runs at unload, before MGlobalsInstance
// goes (it is constructed after it).
// The map only points at the modules; the registry deletes them itself.
struct ModuleRegistry
{
    MHashMapStringT<MModule, MItemType::Borrowed> map;
    ~ModuleRegistry()
    {
        Unloading = true;
        for (int b = 0; b < map.GetBucketCount(); ++b)
        {
            auto& bucket = map.GetBucket(b);
            for (int i = 0; i < bucket.GetCount(); ++i)
                delete bucket[i].GetValue();
        }
        map.Clear();
    }
};
} // namespace

static ModuleRegistry ModuleRegistryInstance MINIT_STAGE(MInitStageModules);
MHashMapStringT<MModule, MItemType::Borrowed>& ModuleInstances = ModuleRegistryInstance.map;

// ---------------------------------------------------------------------------
// Module object

MModule::MModule() : softwareName(DefaultSoftwareName)
{
    ippInit();
    MGlobalsInstance.Initialize();
    mainThread = MThreadCounter::GetCurrentThreadID();
    ippSetDenormAreZeros(1);
    ippSetFlushToZero(1, nullptr);
    try
    {
        if (MFontLayer* const fonts = MFontLayer::Installed.Get())
            fonts->Init();
    }
    MCATCHALL("InitMLibrarySubSystems")
}

MModule::~MModule()
{
    if (Unloading)
        return;
    try
    {
        if (MFontLayer* const fonts = MFontLayer::Installed.Get())
            fonts->Close();
        MTemp::Close();
        MEncoding::Clear();
        if (MTranslator::Translator != nullptr)
        {
            MTranslator* translator = MTranslator::Translator;
            MTranslator::Translator = nullptr;
            delete translator;
        }
    }
    MCATCHALL("MModule::~MModule")
}

void MModule::SetModuleID(MStringT<60> const& id)
{
    moduleID = id;
}

MStringT<60> MModule::GetOwnModulePath()
{
    // The address of this function lies in the shared object the framework
    // was linked into, whichever program loaded it.
    std::string object = MPlatformBundle::ObjectPathOf(reinterpret_cast<void const*>(&MModule::GetOwnModulePath));
    if (object.empty())
        return MStringT<60>();
    return MPathText::Decode(MPlatformBundle::BundleOf(object));
}

MStringT<60> MModule::GetFactoryPresetsPath() const
{
    return GetFactoryPresetsPath(modulePath.IsEmpty() ? GetOwnModulePath() : modulePath);
}

MStringT<60> MModule::GetFactoryPresetsPath(MStringT<60> const& module)
{
    if (module.IsEmpty())
        return MStringT<60>();
    if (MFile::IsDirectory(module))
        return MPathFormat<0>::AppendPath(module, MStringT<60>("Contents/Resources/Presets"));
    MStringT<60> folder(MPathFormat<0>::ExtractFileNameNoExt(module));
    folder << " Presets";
    return MPathFormat<0>::AppendPath(MPathFormat<0>::ExtractPath(module), folder);
}

void MModule::Initialize()
{
    try
    {
        if (modulePath.IsEmpty())
            modulePath = GetOwnModulePath();
        if (moduleName.IsEmpty())
            moduleName = MPathFormat<0>::ExtractFileNameNoExt(modulePath);

        MResourceLibrary& resources = MGlobalsInstance.GetResourceLibrary();
        if (resources.HasResources() || modulePath.IsEmpty())
            return;

        // "X.mrf" beside the module, else inside the bundle's resources.
        MStringT<60> file = MPathFormat<0>::ChangeExtension(modulePath, MStringT<60>(MResourceLibrary::FileExt));
        if (!MFile::Exists(file))
        {
            MStringT<60> inside = modulePath;
            inside << "/Contents/Resources";
            file = MPathFormat<0>::AppendPath(inside, MPathFormat<0>::ExtractFileName(file));
        }
        if (MFile::Exists(file) && !MFile::IsDirectory(file))
            resources.Load(file);
    }
    MCATCHALL("MModule::Initialize")
}

int MModule::Main()
{
    return 0;
}

// ---------------------------------------------------------------------------
// Entry and registry

namespace
{
// Removes the entry that holds module, whatever identifier it now carries.
void RemoveModule(MModule& module)
{
    for (int b = 0; b < ModuleInstances.GetBucketCount(); ++b)
    {
        auto& bucket = ModuleInstances.GetBucket(b);
        for (int i = 0; i < bucket.GetCount(); ++i)
            if (bucket[i].GetValue() == &module)
            {
                MStringT<60> key = bucket[i].GetKey();
                ModuleInstances.Delete(key);
                delete &module;
                return;
            }
    }
}
} // namespace

void MDLLEXPORTENTER(MStringT<60> const& name)
{
    MCreateModule(name);
}

MModule* MCreateModule(MStringT<60> const& name)
{
    MLockerT<1> lock(MGlobalsInstance.moduleLock, true, 1);
    if (MModule* found = MGetModuleByID(name))
        return found;
    if (ModuleInstances.GetCount() == 0)
        ippInit();

    std::unique_ptr<MModule> created;
    if (MModuleFactory* const factory = MModuleFactory::Installed.Get())
        created.reset(factory->CreateModuleInstance(name));
    else
    {
        created.reset(new MModule());
        created->SetModuleID(name);
    }
    MModule* module = created.get();
    ModuleInstances.Add(name, created.release());
    module->Initialize();
    return module;
}

MModule* MGetModuleByID(MStringT<60> const& name)
{
    // The lock is recursive: MCreateModule calls this while holding it.
    MLockerT<1> lock(MGlobalsInstance.moduleLock, true, 1);
    return ModuleInstances.Get(name);
}

void MModuleAddRef(MModule& module)
{
    module.ReferenceCount.fetch_add(1, std::memory_order_acq_rel);
}

void MModuleDecRef(MModule& module)
{
    try
    {
        // Hosts destroy instances on several threads: the count, the registry
        // and the globals change together, under the module lock, so a
        // module being created on one thread is never torn down on another.
        MLockerT<1> lock(MGlobalsInstance.moduleLock, true, 1);
        if (module.ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1 > 0)
            return;
        // Deleted through its virtual destructor.
        RemoveModule(module);
        if (ModuleInstances.GetCount() == 0)
            MGlobalsInstance.Destroy();
    }
    MCATCHALL("MModuleDecRef")
}

MStringT<60> MModule::GetDataPath_User(MStringT<60> sub, char fallback)
{
    return MFile::GetDataPath_User(sub, fallback);
}

MStringT<60> MModule::GetDataPath_Global(MStringT<60> sub)
{
    return MFile::GetDataPath_Global(sub);
}

MStringT<60> MModule::GetDataPath_File_User(MStringT<60> name) const
{
    return MFile::GetDataPath_File_User(moduleName, name);
}

MStringT<60> MModule::GetDataPath_File_Global(MStringT<60> name) const
{
    return MFile::GetDataPath_File_Global(moduleName, name);
}

MStringT<60> MModule::GetDataPath_File_User_RootLevel(MStringT<60> name)
{
    return MFile::GetDataPath_File_User_RootLevel(name);
}

MStringT<60> MModule::GetDataPath_File_Global_RootLevel(MStringT<60> name)
{
    return MFile::GetDataPath_File_Global_RootLevel(name);
}
