// The product editor with one analyzer element as a window on the test
// run's X server, fed a 1 kHz sine at 48 kHz through the plug-in's custom
// analyzers (the capture table the modules fill): after a repaint the
// curve's highest column lies within one display point of 1 kHz on the
// 20 Hz .. 20 kHz axis, and the window shows it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "analyzer/MSpectralAnalyzerDisplay.h"
#include "bitmap/MBitmapRepository.h"
#include "core/MCustomPluginData.h"
#include "core/MPluginShared.h"
#include "plugin/MCustomEditor.h"
#include "plugin/MPluginGuiInstaller.h"
#include "plugin/core/CoreTestSupport.h"
#include "support/gui/MTestTexturedStyle.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"
#include "xml/MXmlItem.h"

namespace X11CustomEditorAnalyzerTest
{
void Register(char const* name, int width, int height)
{
    MBitmapRepository& repository = MGlobalBitmapRepository();
    if (repository.Get(MStringT<60>(name)) != nullptr)
        return;
    auto* item = new MBitmapOnDemand;
    item->bitmap.Create({width, height});
    item->bitmap.Fill(MColor(0, 0, 0, 255));
    item->loaded = 1;
    repository.Add(MStringT<60>(name), item);
}

class Fixture : public MX11Fixture<CoreTest>
{
protected:
    Fixture() { MPluginGuiInstaller::Install(); }
};

// The editor with its analyzer over the whole 400 x 240 background.
struct Scene
{
    Scene()
    {
        Register("X11AnalyzerTestBackground", 400, 240);
        plugin.sampleRate = 48000.0;
        plugin.dspChannels = 1;
        definition = MTestTexturedStyle::ParseXml("<plugin Background='X11AnalyzerTestBackground'>"
                                                  "<control type='analyzer' source='1' pos='0,0' size='400,240'/>"
                                                  "</plugin>");
        editor = std::make_unique<MAudioPlugin::MCustomEditor>(gui.root, MStringT<60>("Editor"), plugin);
        editor->Load(definition.get());
        gui.ShowTopWindow(*editor, "Editor", editor->Size, {40, 40}, 1);
        editor->InitializeControl();
        editor->Invalidate();
        gui.Tick();
        gui.Settle();
    }
    ~Scene()
    {
        plugin.GetShared().captures = nullptr;
        editor->DestroySystemWindow();
    }

    MX11TestDisplay display;
    MX11TestGui gui;
    CorePlugin plugin;
    std::unique_ptr<MXmlItem> definition;
    std::unique_ptr<MAudioPlugin::MCustomEditor> editor;
};
} // namespace X11CustomEditorAnalyzerTest

using X11CustomEditorAnalyzer = X11CustomEditorAnalyzerTest::Fixture;

TEST_F(X11CustomEditorAnalyzer, ASineOf1kHzPeaksAtItsFrequency)
{
    X11CustomEditorAnalyzerTest::Scene s;
    ASSERT_EQ(s.editor->items.GetCount(), 1);
    auto* view = dynamic_cast<MSpectralAnalyzerGraphEditor*>(s.editor->items[0].control);
    ASSERT_NE(view, nullptr);
    MAudioPlugin::MCustomPluginData& data = *s.plugin.customPluginData;
    ASSERT_EQ(data.analyzersActive, 1);
    ASSERT_NE(data.analyzers[0].Get(), nullptr);
    EXPECT_EQ(data.analyzers[0]->GetSampleRate(), 48000.0);

    // Half a second of the sine through the capture table, block by block.
    MPluginShared::Capture captures[MAudioPlugin::MCustomPluginData::AnalyzerCount];
    std::vector<float> block(512);
    captures[0].channels.Add(block.data());
    s.plugin.GetShared().captures = captures;
    long long n = 0;
    for (int b = 0; b < 47; ++b)
    {
        for (float& v : block)
            v = float(0.5 * std::sin(2.0 * 3.141592653589793 * 1000.0 * double(n++) / 48000.0));
        captures[0].captured = int(block.size());
        s.plugin.ProcessCustomAnalyzers();
        EXPECT_EQ(captures[0].captured, 0);
    }
    view->Invalidate();
    s.gui.Tick();
    s.gui.Settle();

    auto& curve = view->GetDisplay().GetGraphA(0);
    ASSERT_TRUE(curve.Has(MGraph::Visible));
    ASSERT_GT(curve.curvePoints.GetCount(), 100) << "the view was not painted";
    int highest = 0;
    for (int i = 1; i < curve.curvePoints.GetCount(); ++i)
        if (curve.curvePoints[i].y < curve.curvePoints[highest].y)
            highest = i;
    MRectT<int> const field = view->field;
    double const fraction = (curve.curvePoints[highest].x - field.x1) / double(field.x2 - field.x1);
    double const logF = 1.3010299956639813 + 3.0 * fraction;
    EXPECT_NEAR(logF, 3.0, 3.0 / 1023.0 + 3.0 / (field.x2 - field.x1)) << std::pow(10.0, logF);

    // The window shows the curve: lit pixels above the black background in
    // the peak's column.
    MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*s.editor);
    ASSERT_NE(d, nullptr);
    std::vector<std::uint32_t> const pixels = s.display.ReadPixels(d->View, s.editor->Size.x, s.editor->Size.y);
    ASSERT_FALSE(pixels.empty());
    int const column = int(std::lround(curve.curvePoints[highest].x)) + view->WindowPosition.x;
    int lit = 0;
    for (int y = 0; y < s.editor->Size.y; ++y)
        if ((pixels[std::size_t(y) * std::size_t(s.editor->Size.x) + std::size_t(column)] & 0xFFFFFF) != 0)
            ++lit;
    EXPECT_GT(lit, s.editor->Size.y / 4);
}
