/*
 * Runs the plug-in's editor without a display and paints it into Bitmap. The constructor readies
 * the plug-in, sets its values and registers the recording window system before Open builds the
 * window and connects the drawer. Close undoes Open but leaves the plug-in alive, which is how
 * Reopen keeps its values. A failed Open leaves the editor null, and the later calls check for
 * that.
 */
#include "MProductEditorRender.h"

#include "MPluginServices.h"
#include "core/MWindows.h"
#include "fonts/MFont.h"
#include "kernel/events/MEventTestSupport.h"
#include "modulation/MMultiParameter.h"
#include "support/gui/MRecordingWindowSystem.h"
#include "support/gui/MTestGui.h"

MProductEditorRender::FontSystem::FontSystem()
{
    // fontSystem is the first private member, so fonts are ready before the module, drawer and
    // plug-in are constructed and close only after those are destroyed.
    MFont::Init();
}

MProductEditorRender::FontSystem::~FontSystem()
{
    MFont::Close();
}

MProductEditorRender::MProductEditorRender(std::vector<std::pair<int, double>> const& values)
{
    MEventSynchronizer::AttachEventLock(&TestEventLock);
    loop.MakeCurrent();
    params = std::make_unique<MPluginCreateParams>(&module, MStringT<60>("TestPlugin"), MStringT<60>("Tests"));
    plugin = std::make_unique<MCustomPlugin>(*params);
    plugin->InitializePlugin();
    // Numbers count from 1, so number 11 sets multiParameters[10].
    for (auto const& [number, value] : values)
        plugin->multiParameters[number - 1]->SetLoadedValue(value);

    // The registry takes this window system first; the plug-in's own start
    // of its GUI then keeps it, and the rest is what a host's opening of the
    // editor does: the window object, its set-up and size, its system
    // window.
    system = new MRecordingWindowSystem;
    MWindows::Instance->Initialize(system);
    Open();
}

void MProductEditorRender::Open()
{
    MTestMessages const keep;
    if (!plugin->CreatePluginWindow() || module.DefaultStyle == nullptr)
        return;
    editor = plugin->pluginWindow;
    Bitmap.Create(editor->Size);
    drawer.Bitmap = &Bitmap;
    drawer.Style = module.DefaultStyle;
    system->drawer = &drawer;
    plugin->CreatePluginSystemWindow(false);
    plugin->SetPluginWindowDisplayed(true);
    editor->Show();
}

MProductEditorRender::~MProductEditorRender()
{
    Close();
    if (plugin != nullptr)
        plugin->DestroyPlugin();
}

void MProductEditorRender::Close()
{
    if (plugin != nullptr)
    {
        plugin->SetPluginWindowDisplayed(false);
        plugin->DestroyPluginWindow();
    }
    editor = nullptr;
    // The window system is not owned here, so it must not keep a pointer to the drawer, a member
    // of this object.
    if (system != nullptr)
        system->drawer = nullptr;
}

void MProductEditorRender::Reopen()
{
    Close();
    Open();
}

void MTextRecordingDrawer::AlignedTextOutCore(MFont& font, MRectT<int> rect, MStringT<60> const& text, MSet<char> flags,
                                              MColor color, MColorOp::Enum op)
{
    Texts.push_back({rect, GetClipRect(), text, font.GetTextSize(text)});
    MDrawerUsingStyle<MDrawerToMBitmap>::AlignedTextOutCore(font, rect, text, flags, color, op);
}

void MProductEditorRender::Paint()
{
    Bitmap.Fill(MColor(0, 0, 0, 255));
    drawer.Texts.clear();
    if (editor != nullptr)
        editor->PerformPaintDispatch();
}

void MProductEditorRender::Resize(MVector2DT<int> size)
{
    if (editor == nullptr)
        return;
    editor->AcceptHostResize(size);
    // Sized from the editor rather than the argument, so the bitmap matches whatever size the
    // editor took. The drawer's pointer to Bitmap stays valid.
    Bitmap.Create(editor->Size);
}

void MProductEditorRender::HideControls()
{
    // Reaches direct children only, and a Reopen builds a new window that this has not touched.
    if (editor != nullptr)
        for (int i = 0; i < editor->SubControls.GetCount(); ++i)
            editor->SubControls[i]->SetVisible(0);
}
