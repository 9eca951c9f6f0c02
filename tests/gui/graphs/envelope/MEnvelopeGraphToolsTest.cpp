// The four curve tools' buttons as the context window adds them (order,
// captions, help, the documentation text after the evaluator's help, the
// bound handlers) and the shared swap: replace or merge, sorted and
// repaired, the counter advanced and no event fired.
#include "graphs/envelope/MEnvelopeGraphTools.h"

#include "content/MContent.h"
#include "controls/MButton.h"
#include "core/MControl.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeItem.h"
#include "events/MEvent.h"
#include "layouts/MLayoutSide.h"
#include "runtime/MGlobals.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MEnvelopeGraphToolsTest
{
using MTestText::Str;
namespace Tools = MEnvelopeGraphTools;

// Stands in for the context window: each handler notes its own number, so the recorded order tells
// which button reached which handler. The last handler takes click parameters, the other three
// notify parameters.
struct Owner : MControl
{
    Owner(MControl& parent) : MControl(parent, MStringT<60>("owner")) {}
    void Export(MOnNotifyParams&) { calls.push_back(0); }
    void Import(MOnNotifyParams&) { calls.push_back(1); }
    void Expression(MOnNotifyParams&) { calls.push_back(2); }
    void Analyse(MOnClickParams&) { calls.push_back(3); }
    std::vector<int> calls;
};

TEST(MEnvelopeGraphToolsTest, TheButtonsComeInOrderWithTheirTextsAndHandlers)
{
    MControlTestRig rig({300, 200});
    auto* const owner = new Owner(*rig.Window);
    auto* const layout = new MLayoutTop(*owner);
    Tools::AddButtons(*owner, *layout, owner, &Owner::Export, &Owner::Import, &Owner::Expression, &Owner::Analyse);
    std::vector<MButton*> buttons;
    // The buttons are looked up among the owner's sub-controls, in the order they were added. The
    // cast passes over whatever else is there.
    for (int i = 0; i < owner->SubControls.GetCount(); ++i)
        if (auto* const button = dynamic_cast<MButton*>(owner->SubControls[i]))
            buttons.push_back(button);
    ASSERT_EQ(buttons.size(), 4u);
    std::vector<std::string> const captions = {"Export CSV", "Import CSV", "Expression evaluator", "Analyse audio"};
    for (std::size_t i = 0; i < buttons.size(); ++i)
    {
        EXPECT_EQ(Str(buttons[i]->ID), "");
        EXPECT_EQ(Str(buttons[i]->Content.GetText()), captions[i]);
        // Searching backwards from position 0 can only match at the very start, so this is a
        // starts-with test.
        EXPECT_EQ(Str(buttons[i]->Help).rfind("<name>" + captions[i] + "</name>", 0), 0u) << captions[i];
        MOnClickParams click(&MEventProcessor::Global, buttons[i], {0, 0});
        // The handlers run inside this call and not through a queue, so the record is complete
        // when the loop ends.
        buttons[i]->OnClick.ExecuteImmediately(click);
    }
    EXPECT_EQ(owner->calls, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_NE(Str(buttons[0]->Help).find("0.275;0.2\n0.438;0.5\n0.775;0.67"), std::string::npos);
    std::string const documentation = Str(MGlobalsInstance.LoadDocumentation(MStringT<60>("F_Expressions")));
    std::string const help = Str(buttons[2]->Help);
    EXPECT_NE(help.find("ln(x^3 + 1) - sin(x*x)"), std::string::npos);
    // The documentation has to be the very end of the help, after the evaluator's own text; a mere
    // search would accept it anywhere.
    EXPECT_EQ(help.substr(help.size() - documentation.size()), documentation);
}

// Counts the envelope's point events, to show that the swap sends none.
struct Log : MEventTarget
{
    void On(MOnItemParams<int>&) { ++count; }
    int count = 0;
};

TEST(MEnvelopeGraphToolsTest, TheSwapReplacesOrMergesSortedAndRepaired)
{
    for (bool replace : {true, false})
    {
        MEnvelope envelope;
        Log log;
        envelope.onPointChanged.Add(&log, &Log::On);
        envelope.items.Add(new MEnvelopeItem(0.5, 0.5, 0.3));
        MEnvelope::PointList fresh;
        // Both new points are wrong on purpose: they are out of order, and the first has a level
        // of 2.0, above the envelope's range.
        Tools::AppendPoint(fresh, 0.9, 2.0);
        Tools::AppendPoint(fresh, 0.1, 0.2);
        std::int32_t const before = envelope.changeCounter;
        Tools::SwapInPoints(envelope, fresh, replace);
        // The new points have moved into the envelope, so the caller's list comes back empty.
        EXPECT_EQ(fresh.GetCount(), 0);
        std::vector<double> xs;
        for (int i = 0; i < envelope.items.GetCount(); ++i)
            xs.push_back(envelope.items.Point(i).x);
        // Replacing drops the old point at 0.5, merging sorts it in between the two new ones.
        // Positions are carried over unchanged, so exact comparison works.
        EXPECT_EQ(xs, replace ? (std::vector<double>{0.1, 0.9}) : (std::vector<double>{0.1, 0.5, 0.9}));
        // The last point is the one at 0.9 in both modes; its level of 2.0 is cut to 1.0.
        EXPECT_EQ(envelope.items.Point(envelope.items.GetCount() - 1).y, 1.0) << "repaired into the range";
        EXPECT_EQ(envelope.items.Point(0).curvature, 0.0);
        EXPECT_NE(envelope.changeCounter, before);
        // The counter has moved but listeners have heard nothing, so a caller who wants them told
        // must do so separately.
        EXPECT_EQ(log.count, 0);
    }
}
} // namespace MEnvelopeGraphToolsTest
