// Responses that wait for the signal: a multiparameter that moves grid
// modules and, through a link to another multiparameter, modules further
// down the grid. The grid delays every lane by the latency of the rows it
// passes, so a change written to both at once would meet the later module
// that much sooner than the signal the earlier one changed: the response's
// writes wait by the latency between the two rows instead (a level the
// control moves at the input and the response restores at the output then
// stays put through the change).

#include "modular/MAudioPluginModular.h"
#include "modular/MModularSubPlugin.h"
#include "modulation/MMultiParameter.h"
#include "parameters/MParameter.h"

namespace
{

using MultiParameter = MAudioPlugin::MMultiParameter;
using HostValue = MultiParameter::MParameterMultiParameter;

// The deepest chain of multiparameters followed; deeper links (or a loop)
// add nothing.
constexpr int MaxChain = 8;

// Whether an enabled link moves its target at all: one whose range maps
// every host value to the same ratio (a target the control holds fixed)
// does not.
bool Moves(MultiParameter& multi, int k)
{
    if (!multi.GetItem(k).parameterEnabled)
        return false;
    if (multi.GetMode() == MMultiParameterMode::Banks)
        return true;
    double const low = multi.MapValue(k, 0.0);
    return low != multi.MapValue(k, 0.5) || low != multi.MapValue(k, 1.0);
}

// The multiparameter whose host value a link moves; none for any other
// target.
MultiParameter* DrivenMultiParameter(MultiParameter& multi, int k)
{
    auto* const value = dynamic_cast<HostValue*>(multi.GetItem(k).GetTarget());
    return value != nullptr ? value->GetMultiParameter() : nullptr;
}

} // namespace

int MAudioPluginModular::GetRowOfParameter(MParameter const& parameter) const
{
    auto* plugin = dynamic_cast<MAudioPlugin*>(parameter.GetOwner());
    while (plugin != nullptr && plugin->parent != this)
        plugin = plugin->parent;
    if (plugin == nullptr)
        return -1;
    for (int x = 0; x < grid.GetCount(); ++x)
        for (int r = 0; r < RowCount; ++r)
        {
            MModularSubPlugin* const module = grid[x][r].Get();
            if (module != nullptr && &module->GetPlugin() == plugin)
                return r;
        }
    return -1;
}

void MAudioPluginModular::AlignResponses()
{
    for (ResponseAlignment const& old : responseAlignments)
        if (old.response >= 0 && old.response < multiParameters.GetCount())
            multiParameters[old.response]->SetWriteDelay(0);
    responseAlignments.Clear();

    // The rows of the grid modules the links of multi move: its own links
    // alone, or also those of the multiparameters they move (follow).
    auto rowsOf = [this](MultiParameter& multi, bool follow, int& first, int& last)
    {
        auto walk = [this, follow, &first, &last](auto& self, MultiParameter& m, int depth) -> void
        {
            for (int k = 0; k < m.GetCount(); ++k)
            {
                if (!Moves(m, k))
                    continue;
                MParameter* const target = m.GetItem(k).GetTarget();
                if (target == nullptr)
                    continue;
                if (MultiParameter* const driven = DrivenMultiParameter(m, k))
                {
                    if (follow && driven != &m && depth + 1 < MaxChain)
                        self(self, *driven, depth + 1);
                    continue;
                }
                int const row = GetRowOfParameter(*target);
                if (row < 0)
                    continue;
                first = row < first ? row : first;
                last = row > last ? row : last;
            }
        };
        walk(walk, multi, 0);
    };

    for (int i = 0; i < multiParameters.GetCount(); ++i)
    {
        MultiParameter& control = *multiParameters[i];
        int first = RowCount;
        int from = -1;
        rowsOf(control, false, first, from);
        if (from < 0)
            continue;
        for (int k = 0; k < control.GetCount(); ++k)
        {
            MultiParameter* const response = Moves(control, k) ? DrivenMultiParameter(control, k) : nullptr;
            if (response == nullptr || response == &control)
                continue;
            int to = RowCount;
            int last = -1;
            rowsOf(*response, true, to, last);
            int index = -1;
            for (int j = 0; j < multiParameters.GetCount() && index < 0; ++j)
                index = multiParameters[j] == response ? j : -1;
            if (last < 0 || to <= from || index < 0)
                continue;
            bool known = false;
            for (ResponseAlignment const& a : responseAlignments)
                known = known || a.response == index;
            if (!known)
                responseAlignments.Add(ResponseAlignment{index, from, to});
        }
    }
    if (running != nullptr)
        ApplyResponseDelays(*running);
}

void MAudioPluginModular::ApplyResponseDelays(Schedule const& schedule)
{
    for (ResponseAlignment const& a : responseAlignments)
    {
        if (a.response < 0 || a.response >= multiParameters.GetCount())
            continue;
        int const delay = schedule.rowStarts[a.toRow] - schedule.rowStarts[a.fromRow];
        multiParameters[a.response]->SetWriteDelay(delay > 0 ? delay : 0);
    }
}
