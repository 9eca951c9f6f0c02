#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "bitmap/MBitmap.h"
#include "core/MWindowsModule.h"
#include "custom/MCustomPlugin.h"
#include "drawer/MDrawerToMBitmap.h"
#include "core/MDrawerUsingStyle.h"
#include "support/gui/MFakeRunLoop.h"
#include "support/gui/MTestDataHome.h"

class MRecordingWindowSystem;

// The software drawer of the render, writing down every text it draws:
// where (the rectangle it is laid out in and the clip it is drawn under,
// both in the bitmap's pixels), what, and the size the font gives it.
class MTextRecordingDrawer : public MDrawerUsingStyle<MDrawerToMBitmap>
{
public:
    struct Text
    {
        MRectT<int> rect;
        MRectT<int> clip;
        MStringT<60> text;
        MVector2DT<int> size;
    };
    void AlignedTextOutCore(MFont& font, MRectT<int> rect, MStringT<60> const& text, MSet<char> flags, MColor color,
                            MColorOp::Enum op) override;
    std::vector<Text> Texts;
};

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

    // Clears the bitmap to opaque black and the drawer's texts, then a full
    // paint pass.
    void Paint();
    // The editor given a size by its host, as a host's resize of its view
    // gives it (a size of the settings menu or a corner drag ends the same
    // way); the bitmap takes the editor's new size.
    void Resize(MVector2DT<int> size);
    // Hides every control of the editor, so that a paint shows the
    // background alone.
    void HideControls();

    // The editor, or null when it could not be built.
    MControl* Editor() const { return editor; }
    // The plug-in behind the editor.
    MCustomPlugin& Plugin() const { return *plugin; }
    // What a host's closing and opening of the editor does: the editor
    // window goes and a new one is built at the plug-in's present values.
    void Reopen();
    MBitmap Bitmap;
    // The texts of the last paint.
    std::vector<MTextRecordingDrawer::Text> const& Texts() const { return drawer.Texts; }

private:
    void Open();
    void Close();

    struct FontSystem
    {
        FontSystem();
        ~FontSystem();
    } fontSystem;
    MTestDataHome dataHome;
    MFakeRunLoop loop;
    MWindowsModule module;
    MRecordingWindowSystem* system = nullptr; // the registry's
    MTextRecordingDrawer drawer;
    std::unique_ptr<MPluginCreateParams> params;
    std::unique_ptr<MCustomPlugin> plugin;
    MControl* editor = nullptr; // the plug-in's
};
