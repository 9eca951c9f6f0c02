/*
 * Describes the registered classes to the host and creates their instances. The three class info
 * calls look an entry up by index through ClassAt and differ in the form they fill in, while
 * createInstance searches by identifier and calls the entry's creation function. A host context
 * stored by setHostContext is held until it is replaced or the factory dies, and GetHostRunLoop
 * asks that context for a run loop through the static Instance.
 */
#include "vst3/MVST3PluginFactory.h"

#include <cstring>

#include "pluginterfaces/base/ustring.h"

using namespace Steinberg;

MVST3PluginFactory* MVST3PluginFactory::Instance = nullptr;

namespace
{
// The 8-bit class texts widened for the Unicode form; none of them is
// longer than its field.
template <int N>
void Widen(char16 (&target)[N], char8 const* source)
{
    UString(target, N).fromAscii(source);
}
} // namespace

MVST3PluginFactory::MVST3PluginFactory(PFactoryInfo const& info) : factoryInfo(info) {}

MVST3PluginFactory::~MVST3PluginFactory()
{
    if (hostContext != nullptr)
        hostContext->release();
    // Destroying a factory that is not the published one leaves Instance alone.
    if (Instance == this)
        Instance = nullptr;
}

bool MVST3PluginFactory::RegisterClass(PClassInfo2 const& info, CreateFunction create, void* context)
{
    // A null creation function is refused as well, so createInstance can call an entry's function
    // unchecked.
    if (create == nullptr || IsClassRegistered(FUID::fromTUID(info.cid)))
        return false;
    classes.push_back(ClassEntry{info, create, context});
    return true;
}

bool MVST3PluginFactory::IsClassRegistered(FUID const& cid) const
{
    for (ClassEntry const& entry : classes)
        if (FUID::fromTUID(entry.info.cid) == cid)
            return true;
    return false;
}

tresult PLUGIN_API MVST3PluginFactory::queryInterface(TUID const iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    // The factory interfaces derive from one another in a single line, so one pointer serves all
    // four identifiers.
    if (FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) ||
        FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
    {
        addRef();
        *obj = static_cast<IPluginFactory3*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API MVST3PluginFactory::addRef()
{
    return references.fetch_add(1, std::memory_order_acq_rel) + 1;
}

uint32 PLUGIN_API MVST3PluginFactory::release()
{
    // fetch_sub returns the count before the subtraction: 1 gives left 0 and the factory goes. The
    // result stays in a local because no member may be read after the delete.
    uint32 const left = references.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0)
        delete this;
    return left;
}

tresult PLUGIN_API MVST3PluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 PLUGIN_API MVST3PluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

PClassInfo2 const* MVST3PluginFactory::ClassAt(int32 index) const
{
    // With one class registered, index 0 is valid, while -1 and 1 both give null, which the
    // callers turn into kInvalidArgument.
    if (index < 0 || index >= static_cast<int32>(classes.size()))
        return nullptr;
    return &classes[static_cast<std::size_t>(index)].info;
}

namespace
{
// The fields every class form starts with.
template <class Info>
void CopyIdentity(PClassInfo2 const& source, Info& info)
{
    // Clears the whole target first, so fields the caller does not fill in afterwards reach the
    // host as zeros rather than leftovers.
    std::memset(static_cast<void*>(&info), 0, sizeof(info));
    std::memcpy(info.cid, source.cid, sizeof(TUID));
    info.cardinality = source.cardinality;
    std::memcpy(info.category, source.category, sizeof(info.category));
}
} // namespace

tresult PLUGIN_API MVST3PluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    PClassInfo2 const* source = ClassAt(index);
    if (info == nullptr || source == nullptr)
        return kInvalidArgument;
    CopyIdentity(*source, *info);
    std::memcpy(info->name, source->name, sizeof(info->name));
    return kResultOk;
}

tresult PLUGIN_API MVST3PluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    PClassInfo2 const* source = ClassAt(index);
    if (info == nullptr || source == nullptr)
        return kInvalidArgument;
    *info = *source;
    return kResultOk;
}

tresult PLUGIN_API MVST3PluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    PClassInfo2 const* source = ClassAt(index);
    if (info == nullptr || source == nullptr)
        return kInvalidArgument;
    CopyIdentity(*source, *info);
    Widen(info->name, source->name);
    info->classFlags = source->classFlags;
    // The subcategories remain 8-bit text even in the Unicode form, so they are copied and not
    // widened.
    std::memcpy(info->subCategories, source->subCategories, sizeof(info->subCategories));
    Widen(info->vendor, source->vendor);
    Widen(info->version, source->version);
    Widen(info->sdkVersion, source->sdkVersion);
    return kResultOk;
}

tresult PLUGIN_API MVST3PluginFactory::createInstance(FIDString cid, FIDString iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (cid == nullptr || iid == nullptr)
        return kInvalidArgument;
    for (ClassEntry const& entry : classes)
    {
        // Here cid is the 16 raw bytes of an identifier passed as a string pointer, not readable
        // text; the same goes for iid below.
        if (!FUnknownPrivate::iidEqual(entry.info.cid, cid))
            continue;
        FUnknown* instance = entry.create(entry.context);
        if (instance == nullptr)
            return kOutOfMemory;
        // A new object comes with a count of 1: a successful query makes it 2 and the release
        // below 1 again. After a failed query the release takes it to 0 and the object is gone.
        tresult const result = instance->queryInterface(iid, obj);
        // The host keeps the reference its query took, or none.
        instance->release();
        if (result != kResultOk)
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return kResultOk;
    }
    return kNoInterface;
}

tresult PLUGIN_API MVST3PluginFactory::setHostContext(FUnknown* context)
{
    // The new context gains its reference before the old one loses its own. Setting the same
    // context again therefore cannot drop its last reference in between.
    if (context != nullptr)
        context->addRef();
    if (hostContext != nullptr)
        hostContext->release();
    hostContext = context;
    return kResultOk;
}

Linux::IRunLoop* MVST3PluginFactory::GetHostRunLoop()
{
    if (Instance == nullptr || Instance->hostContext == nullptr)
        return nullptr;
    Linux::IRunLoop* loop = nullptr;
    if (Instance->hostContext->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&loop)) != kResultOk)
        return nullptr;
    // The context keeps the loop alive; the caller holds no reference.
    if (loop != nullptr)
        loop->release();
    return loop;
}
