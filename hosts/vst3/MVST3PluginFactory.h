#pragma once

#include <atomic>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/gui/iplugview.h"

// The module's VST 3 class factory (IPluginFactory3): the factory
// information and a list of registered classes, each with the creation
// function that makes its instances. createInstance asks the new object for
// the interface the host wants and drops the creation reference, so the
// host ends up holding exactly one. Reference counted; the release of the
// last reference destroys the factory and clears Instance, so that the next
// GetPluginFactory builds a new one. Any thread; the class list is filled
// before the factory is handed out and only read afterwards.
class MVST3PluginFactory : public Steinberg::IPluginFactory3
{
public:
    using CreateFunction = Steinberg::FUnknown* (*)(void* context);

    explicit MVST3PluginFactory(Steinberg::PFactoryInfo const& info);
    virtual ~MVST3PluginFactory();
    MVST3PluginFactory(MVST3PluginFactory const&) = delete;
    MVST3PluginFactory& operator=(MVST3PluginFactory const&) = delete;

    // Adds a class; false when one with the same identifier exists.
    bool RegisterClass(Steinberg::PClassInfo2 const& info, CreateFunction create, void* context);
    bool IsClassRegistered(Steinberg::FUID const& cid) const;

    // FUnknown
    Steinberg::tresult PLUGIN_API queryInterface(Steinberg::TUID const iid, void** obj) override;
    Steinberg::uint32 PLUGIN_API addRef() override;
    Steinberg::uint32 PLUGIN_API release() override;

    // IPluginFactory
    Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
    Steinberg::int32 PLUGIN_API countClasses() override;
    Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index, Steinberg::PClassInfo* info) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                                 void** obj) override;
    // IPluginFactory2
    Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index, Steinberg::PClassInfo2* info) override;
    // IPluginFactory3
    Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index, Steinberg::PClassInfoW* info) override;
    // Keeps the host's context (one reference, the previous one released)
    // for the run loop it may offer. Main thread.
    Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;
    Steinberg::FUnknown* GetHostContext() const { return hostContext; }
    // The run loop the host's context offers (Linux::IRunLoop), borrowed,
    // or null without a factory, a context or a loop.
    static Steinberg::Linux::IRunLoop* GetHostRunLoop();

    // The process-wide factory while any reference to it is held, else null.
    static MVST3PluginFactory* Instance;

private:
    struct ClassEntry
    {
        Steinberg::PClassInfo2 info;
        CreateFunction create;
        void* context;
    };

    // The class at index, or null.
    Steinberg::PClassInfo2 const* ClassAt(Steinberg::int32 index) const;

    Steinberg::PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
    std::atomic<Steinberg::uint32> references{1};
    Steinberg::FUnknown* hostContext = nullptr; // one reference held
};
