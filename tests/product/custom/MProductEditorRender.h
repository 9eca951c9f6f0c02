#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "bitmap/MBitmap.h"
#include "core/MWindowsModule.h"
#include "custom/MCustomPlugin.h"
#include "drawer/MDrawerToMBitmap.h"
#include "styles/MDrawerUsingStyle.h"
#include "support/gui/MFakeRunLoop.h"
#include "support/gui/MTestDataHome.h"

class MRecordingWindowSystem;

// The product's editor as a host shows it, painted without a display by the
// software drawer: the GUI of a module started as the plug-in starts its
// own (the editor hooks set, the style made from the definition's editor
// colours), a recording window system whose drawer paints into Bitmap, and
// the editor a top-level plug-in window of the size the host is told. One
// at a time (the GUI's registry is one per process). Main thread.
class MProductEditorRender
{
public:
    // values: multiparameters (numbered from 1) and the value each is set
    // to before the editor is built.
    explicit MProductEditorRender(std::vector<std::pair<int, double>> const& values = {});
    ~MProductEditorRender();
    MProductEditorRender(MProductEditorRender const&) = delete;
    MProductEditorRender& operator=(MProductEditorRender const&) = delete;

    // Clears the bitmap to opaque black, then a full paint pass.
    void Paint();
    // The editor given size by its host, as a host's resize of its view
    // gives it; the bitmap takes the editor's new size.
    void Resize(MVector2DT<int> size);
    // Hides every control of the editor, so that a paint shows the
    // background alone.
    void HideControls();

    // The editor, or null when it could not be built.
    MControl* Editor() const { return editor; }
    MBitmap Bitmap;

private:
    struct FontSystem
    {
        FontSystem();
        ~FontSystem();
    } fontSystem;
    MTestDataHome dataHome;
    MFakeRunLoop loop;
    MWindowsModule module;
    MRecordingWindowSystem* system = nullptr; // the registry's
    MDrawerUsingStyle<MDrawerToMBitmap> drawer;
    std::unique_ptr<MPluginCreateParams> params;
    std::unique_ptr<MCustomPlugin> plugin;
    MControl* editor = nullptr; // the plug-in's
};
