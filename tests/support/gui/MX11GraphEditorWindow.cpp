#include "support/gui/MX11GraphEditorWindow.h"

#include "graphs/MGraphEditor.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

MX11GraphEditorWindow::MX11GraphEditorWindow(MX11TestGui& gui, MX11TestDisplay& display, MGraph& graph,
                                             char const* title)
    : window(gui.root, MStringT<60>("W")), editor(*new MGraphEditor(window, MStringT<60>("Graph")))
{
    window.Set(MControl::ControlFlag::AutoSize, false);
    window.Size = {320, 300};
    editor.Set(MControl::ControlFlag::AutoSize, false);
    editor.Position = {10, 10};
    editor.Size = {240, 240};
    editor.AddGraph(graph, 1);
    window.MakeWindow(nullptr, MStringT<60>(title), 0, {40, 40}, {320, 300}, 0);
    window.Show();
    gui.Settle();
    // The field's size is the editor's less the style's axes and borders.
    editor.Size.x += 101 - (editor.field.x2 - editor.field.x1 + 1);
    editor.Size.y += 101 - (editor.field.y2 - editor.field.y1 + 1);
    window.InitializeAllControls();
    gui.Tick();
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(window);
    if (editor.field.x2 - editor.field.x1 != 100 || editor.field.y2 - editor.field.y1 != 100 || d == nullptr ||
        !gui.WaitFor([&] { return display.IsMapped(d->View); }))
        return;
    origin = display.OnRoot(window);
    ready = origin.x >= 0;
}
