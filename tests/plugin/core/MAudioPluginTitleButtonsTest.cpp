// Title enable buttons: each multiparameter shown as "Title enable button"
// becomes the enabling multiparameter of the contiguous run around it whose
// group (without its tab part) is exactly its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "modulation/MMultiParameter.h"
#include "plugin/core/CoreTestSupport.h"

namespace MAudioPluginTitleButtonsTest
{
class Fixture : public CoreTest
{
};
} // namespace MAudioPluginTitleButtonsTest

using TitleButtons = MAudioPluginTitleButtonsTest::Fixture;

TEST_F(TitleButtons, LinkTheContiguousRunsOfExactlyTheSameGroup)
{
    constexpr int T = MMultiParameterEditorMode::TitleEnableButton;
    struct Row
    {
        char const* what;
        std::vector<char const*> groups;
        std::vector<int> modes;
        std::vector<int> enabling; // index of the enabling one, -1 none
    } const rows[] = {
        {"around the title, stopping at another group",
         {"Early", "Early", "Early", "Tail", "Early"},
         {0, T, 0, 0, 0},
         {1, -1, 1, -1, -1}},
        {"the tab part is left out", {"Main#Tail", "Tail", "Other#Tail"}, {0, T, 0}, {1, -1, 1}},
        {"groups compare case-sensitively", {"tail", "Tail", "TAIL"}, {0, T, 0}, {-1, -1, -1}},
        {"two titles in two runs", {"A", "A", "B", "B"}, {T, 0, 0, T}, {-1, 0, 3, -1}},
        {"no title clears old links", {"A", "A"}, {0, 0}, {-1, -1}},
    };
    CorePlugin plugin;
    for (auto const& r : rows)
    {
        SCOPED_TRACE(r.what);
        MList<MAudioPlugin::MMultiParameter, 0> list;
        for (std::size_t i = 0; i < r.groups.size(); ++i)
        {
            auto* multi = new MAudioPlugin::MMultiParameter(plugin);
            multi->group = MStringT<60>(r.groups[i]);
            multi->editorMode = r.modes[i];
            multi->enablingMultiParameter = multi; // a stale link
            list.Add(multi);
        }
        MAudioPlugin::UpdateTitleEnableButtonAssociations(list);
        for (std::size_t i = 0; i < r.groups.size(); ++i)
        {
            MAudioPlugin::MMultiParameter* const expected = r.enabling[i] < 0 ? nullptr : list[r.enabling[i]];
            EXPECT_EQ(list[int(i)]->enablingMultiParameter, expected) << "multiparameter " << i;
        }
    }
}
