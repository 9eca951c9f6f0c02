/*
 * Builds the tuner view that an editor definition asks for and publishes it in the plug-in's
 * custom data, with one slot per analyzer source. LoadTunerElement checks the source, configures
 * the new view while nothing else can reach it, swaps it into its slot under analyzerLock and then
 * records it as an item of the editor. ReleaseTunerViews takes the same lock and empties the slots
 * whose view belongs to this editor.
 */
#include <memory>

#include "core/MCustomPluginData.h"
#include "plugin/MCustomEditor.h"
#include "runtime/MException.h"
#include "text/MString.h"
#include "threads/MLock.h"
#include "tuner/MPolyTunerViewWithProcessors.h"
#include "xml/MXmlItem.h"

namespace
{

// The leading integer of a part: an optional "-" and decimal digits.
int TunerNoteNumber(MStringT<60> const& text, int from, int to)
{
    int i = from;
    while (i < to && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < to && text[i] == u'-')
    {
        negative = true;
        ++i;
    }
    long long value = 0;
    for (; i < to && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (value < 1000000000)
            value = value * 10 + (char16_t(text[i]) - u'0');
    // A part without digits gives 0 and anything after the digits is ignored: " -5x" gives -5.
    return int(negative ? -value : value);
}

} // namespace

void MAudioPlugin::MCustomEditor::LoadTunerElement(MXmlItem& element, MVector2DT<int> position, MVector2DT<int> size)
{
    int const source = element.GetExistingAttribute(MStringT<24>("source")).GetInt32();
    // The definition counts sources from 1 and the slots from 0, so source 1 uses tunerViews[0].
    if (source < 1 || source > MCustomPluginData::AnalyzerCount)
        throw MException(MStringT<60>("Tuner has invalid source."));
    auto view = std::make_unique<MPolyTunerViewWithProcessors>(*this, MStringT<60>(""));
    MPolyTuner& poly = view->polyTunerProcessor;
    if (element.HasAttribute(MStringT<24>("notes")))
    {
        // The first six parts become strings 0 to 5, as the definition
        // format has it; strings without a part keep their defaults.
        MStringT<60> const notes = element.GetAttribute().GetString();
        int start = 0;
        // "<=" lets an empty last part count: "40," sets string 0 to 40 and string 1 to 0. The
        // IsEmpty test keeps an empty attribute from setting string 0 to 0.
        for (int s = 0; s < 6 && start <= notes.GetLength() && !notes.IsEmpty(); ++s)
        {
            int end = start;
            while (end < notes.GetLength() && notes[end] != u',')
                ++end;
            poly.stringPitches[s] = TunerNoteNumber(notes, start, end);
            start = end + 1;
        }
        poly.UpdateFrequencies();
    }
    // HasAttribute also selects what GetAttribute returns, so the two calls must stay in this
    // order.
    bool const noteOnly = element.HasAttribute(MStringT<24>("polytuner")) && element.GetAttribute().GetInt32() == 0;
    view->SetFlag(MPolyTunerView::NoteViewOnly, noteOnly);
    view->SetFlag(MPolyTunerView::OwnFonts, true);
    view->SetFlag(MPolyTunerView::ClickToggles, true);
    view->SetFlag(MPolyTunerView::Columns, false);
    view->ControlType = MControlType::NoBackground;

    MCustomPluginData& data = *GetPlugin().customPluginData;
    MPolyTunerViewWithProcessors* const made = view.get();
    {
        MLockerT<1> lock(data.analyzerLock);
        // A second element on the same source replaces the first one's
        // view: its item goes with it.
        if (MPolyTunerViewWithProcessors* const old = data.tunerViews[source - 1].Get())
            for (int i = items.GetCount() - 1; i >= 0; --i)
                if (items[i].control == old)
                    items.Delete(i);
        data.tunerViews[source - 1].Set(view.release());
    }
    ++analyzerViewCount;
    // No scale pair: the view sizes its fonts to its place.
    Item& item = items.Add(Item());
    item.control = made;
    item.topLeft = position;
    // The corner is inclusive: x 10 with width 100 ends at 109.
    item.bottomRight = {position.x + size.x - 1, position.y + size.y - 1};
}

void MAudioPlugin::MCustomEditor::ReleaseTunerViews()
{
    MCustomPluginData* const data = GetPlugin().customPluginData;
    if (data == nullptr)
        return;
    MLockerT<1> lock(data->analyzerLock);
    // Views made by another editor of the same plug-in have a different Parent and keep their
    // slots.
    for (int i = 0; i < MCustomPluginData::AnalyzerCount; ++i)
        if (MPolyTunerViewWithProcessors* const view = data->tunerViews[i].Get();
            view != nullptr && view->Parent == this)
            data->tunerViews[i].Clear();
}
