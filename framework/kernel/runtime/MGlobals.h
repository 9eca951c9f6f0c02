#pragma once

#include "containers/MHashMap.h"
#include "containers/MList.h"
#include "threads/MLock.h"
#include "resources/MResourceLibrary.h"
#include "streams/MStream.h"
#include "streams/MMemoryStream.h"
#include "text/MString.h"
#include "threads/MThreadPool.h"

class MModule;
class MOpenGLTexture;

// Construction order of the framework's process-wide objects inside one
// shared object (or program): lower stages are constructed first and
// destroyed last, before and after every object without a stage, whatever
// the order in which the linker placed the units.
//
//     MGlobals MGlobalsInstance MINIT_STAGE(MInitStageGlobals);
#define MINIT_STAGE(stage) __attribute__((init_priority(stage)))
enum MInitStage
{
    MInitStageGlobals = 1000, // MGlobalsInstance
    MInitStageModules = 1010  // the module registry
};

// The process-wide services every module shares: the module and event locks,
// the shared thread pool, the embedded resource library, the translation
// table and the documentation texts. Exactly one object exists,
// MGlobalsInstance, alive as long as the module file is loaded. Initialize
// runs in the first module's construction, Destroy when the last module has
// gone (both under the module lock); afterwards the object can be
// initialised again. The members are used by any thread under their own
// locks; the resource library is read-only after Initialize.
class MGlobals
{
public:
    MGlobals();
    ~MGlobals();
    MGlobals(MGlobals const&) = delete;
    MGlobals& operator=(MGlobals const&) = delete;

    // Loads the embedded resources, attaches the translation table, fills the
    // documentation table and attaches the event lock; nothing when done.
    void Initialize();
    // Detaches the event lock, stops the pool's workers, forgets the tasks
    // still queued and releases the content; the object stays usable.
    void Destroy();

    // The documentation text stored under name (ASCII case ignored), or "".
    MStringT<60> LoadDocumentation(MStringT<60> const& name) const;

    // The window system's share of Destroy; both empty in this build.
    static void DestroyMWindows();
    static void DestroyMWindowsAfterModules();

    MThreadPool& GetThreadPool() { return threadPool; }
    MResourceLibrary& GetResourceLibrary() { return resourceLibrary; }
    MMemoryStream& GetTranslationStream() { return translationStream; }
    int GetDocumentationCount() const { return documentation.GetCount(); }
    // True once the constructor has run: static objects of other units can
    // check that the globals came first.
    bool IsConstructed() const { return constructed; }
    // Counts the initialisations of the process: content that lives with the
    // globals (registered bitmaps, say) is rebuilt when it was made under an
    // earlier one. 0 before the first.
    int GetGeneration() const { return generation; }

    MLock moduleLock;  // creation, lookup and removal of modules
    MLock eventLock;   // behind MEventSynchronizer while initialised
    MLock fontLock;    // the font layer's processor list
    MLock textureLock; // the drawing layer's texture list
    // Guarded by textureLock: the GL names of the graphics layer's dead
    // OpenGL texture records, which its OpenGL drawer deletes at the start
    // of its next frame with a context current, and every live record in
    // creation order (records add and remove themselves).
    MStaticList<unsigned int, 0> textureDeletionQueue;
    MStaticList<MOpenGLTexture*, 0> liveTextures;
    // The GUI's: the window registry's creation, reference count and
    // deletion, its style list and the styles' reference counts (guiLock);
    // one whole tick of the GUI timer (timerLock).
    MLock guiLock;
    MLock timerLock;
    // The GUI definition loader, created by the GUI layer on first use
    // (CreateControlXmlLoader) and owned here: Destroy deletes it.
    void* controlXmlLoader = nullptr;
    // Makes the GUI definition loader through the installed
    // MControlXmlLoaderFactory when there is none yet; nothing otherwise (or
    // while no factory is installed). GUI thread; not locked.
    void CreateControlXmlLoader();

private:
    void Release(bool unloading);

    bool constructed = false;
    int generation = 0;
    MThreadPool threadPool;
    MResourceLibrary resourceLibrary;
    MMemoryStream translationStream;
    MHashMapStringToString documentation;
};

extern MGlobals MGlobalsInstance;

// True between the end of MGlobals::Initialize and the start of Destroy.
extern bool MGlobalsInitialized;

// The product's embedded resource library (format of MResourceLibrary),
// translation table and documentation pairs (name, text, ..., null name).
// Set by the product's static initialisation before any host call; this
// product supplies no translation table and no documentation.
extern unsigned char const* MModuleResourceBuffer;
extern int MModuleResourceBufferSize;
extern unsigned char const* MModuleTranslationBuffer;
extern int MModuleTranslationBufferSize;
extern char const* const* MModuleDocumentation;

// Counts the product units that asked the module file to stay loaded; read
// by nobody.
extern int MGlobalCounter;
void MGlobalRemovalProtection();

// A translation table: 256 buckets of items of three texts. This product
// never builds one; the module's tear-down deletes it when it exists.
class MTranslator
{
public:
    struct Item
    {
        MStringT<60> texts[3];
    };

    MTranslator();
    virtual ~MTranslator();

    static MTranslator* Translator;

private:
    MList<Item, 0> buckets[256];
    // Kept with the table; nothing in this product fills a translator.
    [[maybe_unused]] int Count = 0;
};
