#include "runtime/MGlobals.h"
#include "runtime/MLayerServices.h"

#include <climits>

#include "text/MEncoding.h"
#include "runtime/MException.h"
#include "memory/MMemoryPool.h"
#include "xml/MXmlItem.h"
#include "streams/MMemoryStream.h"

// Constant-initialised: valid before any constructor runs, so a product unit
// may set them from its own static initialisation in any order.
unsigned char const* MModuleResourceBuffer = nullptr;
int MModuleResourceBufferSize = 0;
unsigned char const* MModuleTranslationBuffer = nullptr;
int MModuleTranslationBufferSize = 0;
char const* const* MModuleDocumentation = nullptr;
int MGlobalCounter = 0;
bool MGlobalsInitialized = false;

MTranslator* MTranslator::Translator = nullptr;

MGlobals MGlobalsInstance MINIT_STAGE(MInitStageGlobals);

void MGlobalRemovalProtection()
{
    ++MGlobalCounter;
}

namespace
{
// Gives a process-wide pool's blocks back to the heap and leaves it empty and
// usable.
template <class Pool>
void ReturnPoolBlocks()
{
    Pool& pool = Pool::Global();
    pool.~Pool();
    ::new (static_cast<void*>(&pool)) Pool();
}
} // namespace

MGlobals::MGlobals() : constructed(true) {}

MGlobals::~MGlobals()
{
    // The other units' static objects may be gone already: release only what
    // this object holds itself.
    Release(true);
    constructed = false;
    // This object is constructed first and destroyed last, so no pooled
    // element, attribute or buffer of a static object outlives it. A module
    // file that is unloaded and loaded again must not leave its blocks
    // behind.
    ReturnPoolBlocks<MMemoryPoolT<MXmlItem, (char)1, 1048576>>();
    ReturnPoolBlocks<MMemoryPoolT<MAttribute, (char)1, 1048576>>();
    ReturnPoolBlocks<MMemoryPoolT<MBuffer, (char)1, 4096>>();
}

void MGlobals::Initialize()
{
    if (MGlobalsInitialized)
        return;
    if (MModuleResourceBuffer != nullptr && MModuleResourceBufferSize > 0)
    {
        // The embedded bytes live as long as the module file: used in place.
        MMemoryStream embedded;
        embedded.Attach(const_cast<unsigned char*>(MModuleResourceBuffer), MModuleResourceBufferSize);
        resourceLibrary.Load(embedded);
    }
    if (MModuleTranslationBuffer != nullptr && MModuleTranslationBufferSize > 0)
    {
        translationStream.Clear();
        translationStream.Attach(const_cast<unsigned char*>(MModuleTranslationBuffer), MModuleTranslationBufferSize);
    }
    if (MModuleDocumentation != nullptr)
    {
        for (long long pair = 0; pair < INT_MAX; ++pair)
        {
            char const* name = MModuleDocumentation[2 * pair];
            if (name == nullptr)
                break;
            char const* text = MModuleDocumentation[2 * pair + 1];
            documentation.Add(MStringT<60>(name), MStringT<60>(text != nullptr ? text : ""));
        }
    }
    MGlobalsInitialized = true;
    ++generation;
    MEventSynchronizer::AttachEventLock(&eventLock);
}

void MGlobals::Destroy()
{
    Release(false);
}

void MGlobals::Release(bool unloading)
{
    MGlobalsInitialized = false;
    MEventSynchronizer::AttachEventLock(nullptr);

    // Stops the workers first, so that none takes a task while the queues
    // are emptied. The tasks still queued belong to their owners (objects of
    // the module, gone or going now): the pool forgets them.
    threadPool.DestroyThreads();
    threadPool.ClearQueues();

    DestroyMWindows();
    DestroyMWindowsAfterModules();

    // At unloading the GUI layer's objects may be gone: the loader is left as
    // it is, still held here, and goes with the process.
    MControlXmlLoaderFactory* const loaders = MControlXmlLoaderFactory::Installed.Get();
    if (controlXmlLoader != nullptr && loaders != nullptr && !unloading)
    {
        void* loader = controlXmlLoader;
        controlXmlLoader = nullptr;
        loaders->DeleteControlXmlLoader(loader);
    }

    resourceLibrary.ClearLibrary();
    translationStream.Clear();
    if (!unloading)
        MEncoding::Clear();
    documentation.Clear();
}

void MGlobals::CreateControlXmlLoader()
{
    if (controlXmlLoader == nullptr)
        if (MControlXmlLoaderFactory* const loaders = MControlXmlLoaderFactory::Installed.Get())
            controlXmlLoader = loaders->CreateControlXmlLoader();
}

MStringT<60> MGlobals::LoadDocumentation(MStringT<60> const& name) const
{
    MStringT<60> const* text = documentation.Get(name);
    return text != nullptr ? *text : MStringT<60>();
}

void MGlobals::DestroyMWindows() {}

void MGlobals::DestroyMWindowsAfterModules() {}

MTranslator::MTranslator() = default;
MTranslator::~MTranslator() = default;
