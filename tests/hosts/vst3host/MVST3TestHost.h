#pragma once

#include <string>

#include "pluginterfaces/base/ipluginbase.h"

// Our own small VST 3 host for tests: loads a module bundle the way hosts
// on Linux do (dlopen of <bundle>/Contents/x86_64-linux/<name>.so, then
// ModuleEntry and GetPluginFactory) and unloads it again (release of the
// factory, ModuleExit, dlclose). Built on the SDK's interfaces and hosting
// classes only, never on the framework, so it sees the module exactly as a
// host does. One thread.
class MVST3TestModule
{
public:
    MVST3TestModule() = default;
    ~MVST3TestModule() { Close(); }
    MVST3TestModule(MVST3TestModule const&) = delete;
    MVST3TestModule& operator=(MVST3TestModule const&) = delete;

    // The shared object inside a bundle folder ("X.vst3" holds
    // "Contents/x86_64-linux/X.so").
    static std::string SharedObjectOf(std::string const& bundle);

    // False with a reason when the file does not load, an entry is missing,
    // ModuleEntry answers false or there is no factory.
    bool Open(std::string const& bundle, std::string& error);
    // Releases the factory, calls ModuleExit and unloads; nothing when not
    // open. Answers ModuleExit's result (true when not open).
    bool Close();

    // Gives back the reference Open took (the module stays loaded).
    void ReleaseFactory();

    bool IsOpen() const { return handle != nullptr; }
    Steinberg::IPluginFactory* GetFactory() const { return factory; }
    // A symbol of the loaded file, or null.
    void* Find(char const* name) const;

private:
    void* handle = nullptr;
    Steinberg::IPluginFactory* factory = nullptr;
};

// JSON of what the factory tells a host: factory information, every class
// in its three forms (PClassInfo, PClassInfo2, PClassInfoW). Keys in a fixed
// order, so the text compares with golden files.
std::string MVST3DumpFactory(Steinberg::IPluginFactory& factory);

// JSON of one instance's life as a host drives it: creation, the
// interfaces it answers, initialize (twice), the buses, arrangements, set-up,
// activation, latency and tail, a silent block, state out and in (whole and
// in pieces, and a bad blob), deactivation, terminate and the final
// release. The factory's first class is used.
std::string MVST3DumpSession(Steinberg::IPluginFactory& factory);

// A JSON text value with the escapes JSON needs.
std::string MVST3JsonString(std::string const& text);
// UTF-16 units (zero-terminated, at most max) as UTF-8.
std::string MVST3Utf8(Steinberg::char16 const* units, int max);
