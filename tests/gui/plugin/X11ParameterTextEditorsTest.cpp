// A file dropped onto a file parameter's editor on a real X server (the
// display of DISPLAY) by an XDND source of the test's own: the editor
// takes the first file of the URI list as the parameter's value. Without a
// display the test is skipped with the reason.
#include "plugin/MParameterTextEditors.h"

#include "containers/MPtr.h"
#include "core/MControl.h"
#include "parameters/MParameterText.h"
#include "support/gui/MX11DropSource.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace X11ParameterTextEditorsTest
{
namespace fs = std::filesystem;

MStringT<60> Text(std::string const& text)
{
    MStringT<60> out;
    out << text.c_str();
    return out;
}
} // namespace X11ParameterTextEditorsTest

class X11ParameterTextEditors : public MX11Test
{
};

TEST_F(X11ParameterTextEditors, AFileDroppedOntoTheFileEditorBecomesTheValue)
{
    using namespace X11ParameterTextEditorsTest;
    MX11TestDisplay display;
    MX11TestGui gui;
    std::string const root = gui.dataHome.Root() + "/Lib/Sounds";
    fs::create_directories(root + "/Kick");
    for (char const* name : {"Kick/k1.wav", "Kick/k2.wav"})
        std::ofstream(root + "/" + name) << "x";
    MParameterText parameter;
    parameter.SetT(nullptr, MStringT<4>("Sample"), MStringT<4>("Sample"), MStringT<4>(""), MStringT<60>(),
                   MParameterText::TypeFilePath, nullptr);
    parameter.SetBaseFolder(Text(root));
    InstallParameterTextEditors();
    auto window = std::make_unique<MControl>(gui.root, MStringT<60>("Drop"));
    window->Set(MControl::ControlFlag::AutoSize, false);
    window->Size = {500, 300};
    window->MakeWindow(nullptr, MStringT<60>("Drop test"), 1, {20, 20}, {0, 0}, 0);
    MPtr<MControl, false> slot;
    MControl* const editor = parameter.CreateParameterEditorNoLabel(*window, slot, nullptr);
    ASSERT_NE(dynamic_cast<ParameterEditCustomFileSelector*>(editor), nullptr);
    window->SetClientLayout(editor);
    window->Show();
    gui.Settle();
    xcb_window_t const view = MWindowSystemX11::GetDescriptor(*window)->View;
    MVector2DT<int> const origin = display.OnRoot(*window);
    display.WarpPointer(origin.x + 250, origin.y + 150);
    MX11DropSource source(display, gui);
    std::string const list = "file://" + root + "/Kick/k2.wav\r\nfile://" + root + "/Kick/k1.wav\r\n";
    EXPECT_TRUE(source.Drop(view, &list).finished);
    ASSERT_TRUE(gui.WaitFor([&] { return parameter.GetText() == MStringT<60>("Kick/k2.wav"); }));
    EXPECT_FALSE(parameter.HasCustomPath());
    display.WarpPointer(0, 0);
    parameter.RemoveEditorReferences();
    window->DestroySystemWindow();
}
