#pragma once

#include <atomic>
#include <cstdint>

#include "events/MEvent.h"
#include "containers/MHashMap.h"
#include "streams/MFileStream.h"
#include "streams/MStream.h"
#include "text/MString.h"

// One loaded plug-in module, registered under the name its host entry gives
// (ASCII case ignored). The first entry creates it (MCreateModule), each
// plug-in bound to a host adapter holds a reference, and the release of the
// last reference deletes it; when no module is left the process globals
// release their content, and a later entry builds everything afresh.
//
// Construction, registration, release and deletion happen under the module
// lock, so hosts may create and destroy instances on several threads. The
// product's module class derives from this one (through the GUI layer) and
// overrides Initialize, calling this one at its end.
class MModule : public MEventTarget
{
public:
    MModule();
    ~MModule() override;
    MModule(MModule const&) = delete;
    MModule& operator=(MModule const&) = delete;

    virtual void SetModuleID(MStringT<60> const& id);
    // Completes the module's path and name from its own file and, when no
    // resources are embedded, loads the resource file found beside it.
    virtual void Initialize();
    // A hook the framework never calls.
    virtual int Main();

    MStringT<60> const& GetModuleID() const { return moduleID; }
    // The module file, or for a VST3 bundle the bundle's folder.
    MStringT<60> const& GetModulePath() const { return modulePath; }
    void SetModulePath(MStringT<60> const& path) { modulePath = path; }
    // The file name of the module path without its extension.
    MStringT<60> const& GetModuleName() const { return moduleName; }
    MStringT<60> const& GetSoftwareName() const { return softwareName; }
    void SetSoftwareName(MStringT<60> const& name) { softwareName = name; }
    std::uint32_t GetMainThread() const { return mainThread; }

    // The module's data folders and files: the user's folder first (created
    // on demand; a missing user file is copied from the global one), then the
    // global folder. The folder of a module's files is named after the module.
    static MStringT<60> GetDataPath_User(MStringT<60> sub, char fallback);
    static MStringT<60> GetDataPath_Global(MStringT<60> sub);
    MStringT<60> GetDataPath_File_User(MStringT<60> name) const;
    MStringT<60> GetDataPath_File_Global(MStringT<60> name) const;
    static MStringT<60> GetDataPath_File_User_RootLevel(MStringT<60> name);
    static MStringT<60> GetDataPath_File_Global_RootLevel(MStringT<60> name);
    // The factory presets that ship with a module: "Contents/Resources/
    // Presets" inside a VST 3 bundle, the folder "<file name> Presets"
    // beside a bare module file (a VST 2 host's folder holds other
    // plug-ins too); "" without a module path. Whether it exists is the
    // caller's question. The member form takes the module's path, or the
    // framework's own shared object before the module knows its path.
    MStringT<60> GetFactoryPresetsPath() const;
    static MStringT<60> GetFactoryPresetsPath(MStringT<60> const& module);
    MConsoleStream& GetConsole() { return console; }
    int GetReferenceCount() const { return ReferenceCount.load(std::memory_order_acquire); }

    // The path of the shared object that holds the framework's code, and the
    // bundle around it; "" when the loader cannot tell.
    static MStringT<60> GetOwnModulePath();

private:
    friend void MModuleAddRef(MModule& module);
    friend void MModuleDecRef(MModule& module);

    std::atomic<int> ReferenceCount{0};

protected:
    MStringT<60> moduleID;
    MStringT<60> modulePath;
    MStringT<60> moduleName;
    std::uint32_t mainThread = 0;
    MConsoleStream console;
    MStringT<60> softwareName;
};

// The registry of live modules: name (ASCII case ignored) to module. The
// registry owns the modules (it deletes them on removal and at unload); the
// map itself only points at them, because modules are not copyable. Changed
// only under the module lock (MGlobalsInstance.moduleLock).
extern MHashMapStringT<MModule, MItemType::Borrowed>& ModuleInstances;

// The first call of every host entry point: finds or creates the module.
void MDLLEXPORTENTER(MStringT<60> const& name);
// Finds or creates the module registered under name; never null. What module
// construction throws passes to the caller.
MModule* MCreateModule(MStringT<60> const& name);
// The registered module or null.
MModule* MGetModuleByID(MStringT<60> const& name);
// Adds one reference (atomically).
void MModuleAddRef(MModule& module);
// Drops one reference; at 0 the module is removed and deleted, and with no
// module left the globals release their content. Any thread.
void MModuleDecRef(MModule& module);
