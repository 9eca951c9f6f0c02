// The editor's analyzer views: the "analyzer" element of the definition.
#include <memory>
#include <vector>

#include "analyzer/MSpectralAnalyzerDisplay.h"
#include "core/MAudioPlugin.h"
#include "core/MControl.h"
#include "core/MCustomPluginData.h"
#include "plugin/MCustomEditor.h"
#include "runtime/MException.h"
#include "spectrum/MSpectralAnalyzerAdvanced.h"
#include "streams/MMemoryStream.h"
#include "threads/MLock.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MCustomEditorAnalyzerDetail
{
using Analyzer = MSpectralAnalyzerAdvancedT<float, 1024>;

} // namespace MCustomEditorAnalyzerDetail

void MAudioPlugin::MCustomEditor::LoadAnalyzerElement(MXmlItem& element, MVector2DT<int> position)
{
    namespace D = MCustomEditorAnalyzerDetail;
    long long const source = element.GetExistingAttribute(MStringT<24>("source")).GetInt32();
    if (source < 1 || source > MCustomPluginData::AnalyzerCount)
        throw MException(MStringT<60>("Analyzer has invalid source."));
    MAudioPlugin& plugin = GetPlugin();
    if (plugin.customPluginData == nullptr)
        plugin.customPluginData = new MCustomPluginData;
    MCustomPluginData& data = *plugin.customPluginData;

    // Prepared for the editor: its own "Source" chooses the signal (the
    // input is offered), the second axis carries the level texts.
    auto analyzer = std::make_unique<D::Analyzer>();
    analyzer->source.store(2, std::memory_order_relaxed);
    analyzer->alpha = analyzer->defaultAlpha = 0.75f;
    analyzer->options = std::uint8_t((analyzer->options | D::Analyzer::OptionInput | D::Analyzer::OptionSecondAxis) &
                                     ~(D::Analyzer::OptionSideChain | D::Analyzer::OptionLevelAxis));
    MStringT<60> const text = element.GetValue().GetString();
    if (!text.IsEmpty())
    {
        MMemoryStream stream;
        stream.WriteBinarizedBASE64String(text, 1);
        stream.Seek(0, MStream::FromStart);
        MXmlItem tree;
        tree.Load(stream);
        MXmlStore store(tree, false);
        analyzer->Store(store);
    }

    MSpectralAnalyzerDisplayInstall::Install();
    MControl* const view = analyzer->CreatePlainEditor(*this);
    if (view == nullptr)
        throw MException(MStringT<60>("Analyzer has no display."));
    // No scale pair; "static" and "sortindex" do not apply: what the
    // common step sets of them is put back.
    auto const sortIndex = view->SortIndex;
    AddLoadedControl(element, *view, nullptr, nullptr, position);
    view->SortIndex = sortIndex;
    view->Set(ControlFlag::MouseTransparent, true);

    int const slot = int(source - 1);
    D::Analyzer* old = nullptr;
    {
        MLockerT<1> lock(data.analyzerLock);
        old = data.analyzers[slot].Detach();
        data.analyzers[slot].Set(analyzer.release());
    }
    if (old != nullptr)
    {
        // The replaced analyzer's views go with it, and their items: no
        // view paints an analyzer that is gone.
        std::unique_ptr<D::Analyzer> const gone(old);
        std::vector<MControl*> editors;
        if (auto* shown = dynamic_cast<MSpectralAnalyzerDisplayData*>(old->GetDisplayData()))
            for (MSpectralAnalyzerDisplay* display : shown->views)
                if (auto* plain = dynamic_cast<MSpectralAnalyzerGraphEditor*>(display->GetEditor()))
                    editors.push_back(plain);
        for (MControl* control : editors)
        {
            for (int i = items.GetCount() - 1; i >= 0; --i)
                if (items[i].control == control)
                    items.Delete(i);
            delete control;
        }
    }
    ++analyzerViewCount;
}
