/*
 * Loads a shared-object build of the kernel with dlopen and checks the life of its modules,
 * globals, resources and documentation from outside. LoadedModule looks up exported C functions by
 * name and calls them, and ModuleFolder makes copies of the file where a test needs a certain
 * path. The usual path is load, optional setup of resources or documentation, CreateInstance,
 * queries, DestroyInstance and unload. Setup comes before the first CreateInstance, since that
 * call builds the globals; the last DestroyInstance releases them. The counters read through Count
 * belong to the loaded file and start again with a fresh load.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <barrier>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "resources/MResourceTestSupport.h"
#include "DriftBuildPaths.h"

// The module tests drive a module file of their own (built from the kernel
// as a shared object) through its C entry points, so that its static
// initialisation, its globals and its teardown are its own, as in a host.

namespace
{
namespace fs = std::filesystem;

char const* const ModuleFile = DRIFT_TEST_MODULE_PATH;

// One load of the module file; unloads on destruction.
class LoadedModule
{
public:
    explicit LoadedModule(std::string const& path) : Path(path)
    {
        // RTLD_NOW resolves the symbols here, so a missing one fails the load instead of a later
        // call. RTLD_LOCAL keeps the module's symbols from being used to resolve those of
        // libraries loaded later.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        // The text has to be copied at once, because a later dl call may replace it.
        if (handle == nullptr)
            error = dlerror();
    }
    ~LoadedModule() { Unload(); }

    bool IsLoaded() const { return handle != nullptr; }

    // Unloads; true when the file is really gone from the process.
    bool Unload()
    {
        if (handle == nullptr)
            return true;
        dlclose(handle);
        handle = nullptr;
        // RTLD_NOLOAD loads nothing and gives a handle just when the file is still in the process.
        // Such a handle adds a reference of its own, which is why it is closed again before
        // returning false.
        void* again = dlopen(Path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (again == nullptr)
            return true;
        dlclose(again);
        return false;
    }

    template <class F>
    F* Get(char const* name) const
    {
        // The cast checks nothing: F must be the exact signature of the exported function. The
        // helpers below call the result directly, so the name must exist and the module must be
        // loaded.
        return reinterpret_cast<F*>(dlsym(handle, name));
    }

    int CreateInstance(char const* name) const { return Get<int(char const*)>("MTestCreateInstance")(name); }
    void Enter(char const* name) const { Get<void(char const*)>("MTestEnter")(name); }
    void DestroyInstance(char const* name) const { Get<void(char const*)>("MTestDestroyInstance")(name); }
    int Count(char const* function) const { return Get<int()>(function)(); }
    long long ResourceSize(char const* id) const { return Get<long long(char const*)>("MTestResourceSize")(id); }

    std::string ModuleText(char const* name, int which) const
    {
        char buffer[1024];
        int n = Get<int(char const*, int, char*, int)>("MTestModuleText")(name, which, buffer, sizeof buffer);
        return n < 0 ? std::string("<none>") : std::string(buffer, static_cast<std::size_t>(n));
    }

    std::string Path;
    std::string error;

private:
    // Null both after a failed load and after Unload, so the destructor can follow an explicit
    // Unload without closing twice.
    void* handle = nullptr;
};

// A test folder that can hold copies of the module file.
class ModuleFolder : public ResourceTest::TempFolder
{
public:
    // Copies the module file to relative (folders made as needed).
    std::string PlaceModule(std::string const& relative) const
    {
        fs::path target = Root / relative;
        fs::create_directories(target.parent_path());
        // A copy is a file of its own to the loader, so two copies loaded at once have separate
        // globals.
        fs::copy_file(ModuleFile, target, fs::copy_options::overwrite_existing);
        return target.string();
    }
};

// Builds a library holding one resource as long as data: LibraryWith("Hello", "hello") holds one
// of 5 bytes.
ResourceTest::Bytes LibraryWith(char const* id, std::string const& data)
{
    return ResourceTest::Library(ResourceTest::Definition({{id, 0, static_cast<int>(data.size()), -1}}), data);
}
} // namespace

TEST(Module, LoadEnterReleaseAndAgainTwiceInOneProcess)
{
    // The second round would find the first round's counters, such as two constructions, if the
    // file had stayed in the process.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        LoadedModule module(ModuleFile);
        ASSERT_TRUE(module.IsLoaded()) << module.error;

        // Fresh static state on every load, built in the declared order.
        EXPECT_EQ(1, module.Count("MTestGlobalsConstructedFirst"));
        EXPECT_EQ(0, module.Count("MTestConstructions"));
        EXPECT_EQ(0, module.Count("MTestModuleCount"));
        EXPECT_EQ(0, module.Count("MTestGlobalsInitialized"));
        EXPECT_EQ(0, module.Count("MTestEventLockAttached"));

        // The result is the number of references now held on the module: 1 here and 2 after the
        // second call below.
        EXPECT_EQ(1, module.CreateInstance("Driftchamber"));
        EXPECT_EQ(1, module.Count("MTestGlobalsInitialized"));
        EXPECT_EQ(1, module.Count("MTestEventLockAttached"));
        // Names that differ in ASCII case are the same module.
        EXPECT_EQ(2, module.CreateInstance("DRIFTCHAMBER"));
        // Entering takes no lasting reference: after two creations and this call, two
        // DestroyInstance calls are enough to delete the module.
        module.Enter("driftChamber");
        EXPECT_EQ(1, module.Count("MTestModuleCount"));
        EXPECT_EQ(1, module.Count("MTestConstructions"));
        // The module keeps the spelling it was first created with, although it is looked up here
        // in lower case.
        EXPECT_EQ("Driftchamber", module.ModuleText("driftchamber", 3));
        EXPECT_EQ("Ledgerfx", module.ModuleText("Driftchamber", 2));

        module.DestroyInstance("Driftchamber");
        EXPECT_EQ(1, module.Count("MTestModuleCount"));
        EXPECT_EQ(1, module.Count("MTestGlobalsInitialized"));
        module.DestroyInstance("Driftchamber");
        // The last reference went: module deleted, globals released.
        EXPECT_EQ(0, module.Count("MTestModuleCount"));
        EXPECT_EQ(1, module.Count("MTestDestructions"));
        EXPECT_EQ(0, module.Count("MTestGlobalsInitialized"));
        EXPECT_EQ(0, module.Count("MTestEventLockAttached"));

        // The next entry builds everything afresh.
        EXPECT_EQ(1, module.CreateInstance("Driftchamber"));
        // Constructions add up over the life of the load, so this reads 2 although one module
        // exists.
        EXPECT_EQ(2, module.Count("MTestConstructions"));
        EXPECT_EQ(1, module.Count("MTestGlobalsInitialized"));
        module.DestroyInstance("Driftchamber");
        EXPECT_EQ(2, module.Count("MTestDestructions"));
        EXPECT_EQ(0, module.Count("MTestModuleCount"));

        EXPECT_TRUE(module.Unload()) << "the module file stayed loaded";
    }
}

TEST(Module, UnloadDeletesModulesAHostLeftBehind)
{
    LoadedModule module(ModuleFile);
    ASSERT_TRUE(module.IsLoaded()) << module.error;
    EXPECT_EQ(1, module.CreateInstance("First"));
    EXPECT_EQ(1, module.CreateInstance("Second"));
    EXPECT_EQ(2, module.Count("MTestModuleCount"));
    EXPECT_EQ(2, module.Count("MTestConstructions"));
    // Releasing one of two modules keeps the globals.
    module.DestroyInstance("First");
    EXPECT_EQ(1, module.Count("MTestGlobalsInitialized"));
    // "Second" still holds its reference here, and the file must leave the process all the same.
    EXPECT_TRUE(module.Unload());
}

TEST(Module, PathComesFromTheModuleFileNotTheProgram)
{
    ModuleFolder folder;
    std::string plain = folder.PlaceModule("plain/Reverb.so");
    std::string bundled = folder.PlaceModule("bundles/Reverb.vst3/Contents/x86_64-linux/Reverb.so");

    // Both copies stay loaded together, so an answer taken from the program or from the other copy
    // would show up as a wrong path.
    LoadedModule a(plain);
    ASSERT_TRUE(a.IsLoaded()) << a.error;
    a.Enter("Driftchamber");
    EXPECT_EQ(plain, a.ModuleText("Driftchamber", 0));
    EXPECT_EQ("Reverb", a.ModuleText("Driftchamber", 1));

    LoadedModule b(bundled);
    ASSERT_TRUE(b.IsLoaded()) << b.error;
    b.Enter("Driftchamber");
    // For a bundle the path is the .vst3 folder, not the binary three levels further in. The name
    // is "Reverb" in both layouts.
    EXPECT_EQ((folder.Root / "bundles/Reverb.vst3").string(), b.ModuleText("Driftchamber", 0));
    EXPECT_EQ("Reverb", b.ModuleText("Driftchamber", 1));
}

TEST(Module, ResourceFileBesideTheModuleThenInsideTheBundle)
{
    ModuleFolder folder;
    // The rows place the resource file beside a bare module, beside the bundle and inside its
    // Contents/Resources folder. The last two have no file, and a file whose name differs from the
    // module's, which must not be picked up.
    struct Case
    {
        char const* module;
        char const* resourceFile; // null: none written
        long long expected;       // size of resource "Hello", -1 when not loaded
    } const cases[] = {
        {"a/Reverb.so", "a/Reverb.mrf", 5},
        {"b/Reverb.vst3/Contents/x86_64-linux/Reverb.so", "b/Reverb.mrf", 5},
        {"c/Reverb.vst3/Contents/x86_64-linux/Reverb.so", "c/Reverb.vst3/Contents/Resources/Reverb.mrf", 5},
        {"d/Reverb.so", nullptr, -1},
        {"e/Reverb.so", "e/Other.mrf", -1},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.module);
        std::string path = folder.PlaceModule(c.module);
        if (c.resourceFile != nullptr)
            folder.Write(c.resourceFile, LibraryWith("Hello", "hello"));
        LoadedModule module(path);
        ASSERT_TRUE(module.IsLoaded()) << module.error;
        EXPECT_EQ(1, module.CreateInstance("Driftchamber"));
        // Stored as "Hello" and asked for as "hello", so this also checks that case does not
        // matter in the lookup.
        EXPECT_EQ(c.expected, module.ResourceSize("hello"));
        // Resources read from a file do not count as borrowed; the embedded ones in the next test
        // do.
        EXPECT_EQ(0, module.Count("MTestResourcesBorrowed"));
        module.DestroyInstance("Driftchamber");
        // Released with the globals, found again on the next entry.
        EXPECT_EQ(-1, module.ResourceSize("hello"));
        EXPECT_EQ(1, module.CreateInstance("Driftchamber"));
        EXPECT_EQ(c.expected, module.ResourceSize("hello"));
        module.DestroyInstance("Driftchamber");
    }
}

TEST(Module, EmbeddedResourcesAreUsedInPlaceAndWinOverTheFile)
{
    ModuleFolder folder;
    std::string path = folder.PlaceModule("Reverb.so");
    folder.Write("Reverb.mrf", LibraryWith("FromFile", "file bytes"));
    // The module uses these bytes in place, so they must outlive it. Being declared before the
    // module, they are destroyed after it.
    ResourceTest::Bytes embedded = LibraryWith("Embedded", "embedded!");

    LoadedModule module(path);
    ASSERT_TRUE(module.IsLoaded()) << module.error;
    // Must come before CreateInstance, which builds the globals and settles where resources come
    // from.
    module.Get<void(unsigned char const*, int)>("MTestEmbedResources")(embedded.data(),
                                                                       static_cast<int>(embedded.size()));
    EXPECT_EQ(1, module.CreateInstance("Driftchamber"));
    EXPECT_EQ(9, module.ResourceSize("Embedded"));
    // The file beside the module is not a fallback either: with embedded data present, its
    // resource is not found at all.
    EXPECT_EQ(-1, module.ResourceSize("FromFile"));
    EXPECT_EQ(1, module.Count("MTestResourcesBorrowed"));
    module.DestroyInstance("Driftchamber");
}

TEST(Module, DocumentationPairsUpToTheFirstNullName)
{
    // Names sit at even positions with their texts after them. The null at position 6 ends the
    // list after three pairs, so "After" at position 8 is not reached. An empty text, as for
    // "Empty", does not end it.
    static char const* const pairs[] = {"Reverb", "Adds space.", "EQ",    "Shapes tone.", "Empty", "",
                                        nullptr,  "ignored",     "After", "never read",   nullptr};
    LoadedModule module(ModuleFile);
    ASSERT_TRUE(module.IsLoaded()) << module.error;
    module.Get<void(char const* const*)>("MTestSetDocumentation")(pairs);
    EXPECT_EQ(1, module.CreateInstance("Driftchamber"));
    EXPECT_EQ(3, module.Count("MTestDocumentationCount"));

    auto text = [&](char const* name)
    {
        char buffer[256];
        int n = module.Get<int(char const*, char*, int)>("MTestDocumentation")(name, buffer, sizeof buffer);
        return std::string(buffer, static_cast<std::size_t>(n));
    };
    EXPECT_EQ("Adds space.", text("reverb"));
    EXPECT_EQ("Shapes tone.", text("EQ"));
    EXPECT_EQ("", text("Empty"));
    // A name past the end and a name that does not exist both give an empty text, the same answer
    // as for "Empty"; the count above is what tells them apart.
    EXPECT_EQ("", text("After"));
    EXPECT_EQ("", text("Missing"));
    module.DestroyInstance("Driftchamber");
    EXPECT_EQ(0, module.Count("MTestDocumentationCount"));
}

// Hosts create and destroy instances on several threads at once; creation,
// release, teardown and the fresh builds must not race.
TEST(ModuleThreads, InstancesCreatedAndDestroyedOnSeveralThreads)
{
    LoadedModule module(ModuleFile);
    ASSERT_TRUE(module.IsLoaded()) << module.error;
    constexpr int Threads = 4;
    constexpr int Rounds = 200;
    // Releases the threads together, so that their first creations overlap instead of running one
    // after another.
    std::barrier start(Threads);
    // Sized before the threads start, and each thread writes just its own element, so no lock is
    // needed.
    std::vector<int> failures(Threads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                for (int i = 0; i < Rounds; ++i)
                {
                    // The caller's own reference is included in the result, so anything below 1
                    // means that the creation failed or was lost.
                    if (module.CreateInstance("Driftchamber") < 1)
                        ++failures[t];
                    module.DestroyInstance("Driftchamber");
                }
            });
    // Joining comes before the counters are read and before the module's destructor unloads code
    // that the threads still run.
    for (std::thread& thread : threads)
        thread.join();

    for (int f : failures)
        EXPECT_EQ(0, f);
    EXPECT_EQ(0, module.Count("MTestModuleCount"));
    EXPECT_EQ(0, module.Count("MTestGlobalsInitialized"));
    // How often the module is rebuilt depends on how the threads overlap, from once up to 800
    // times (4 threads by 200 rounds), so the test compares the two counters instead of expecting
    // a number.
    EXPECT_EQ(module.Count("MTestConstructions"), module.Count("MTestDestructions"));
    EXPECT_GE(module.Count("MTestConstructions"), 1);
}
