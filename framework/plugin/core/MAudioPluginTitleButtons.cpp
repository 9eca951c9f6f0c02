// The title enable buttons of the product editor's multiparameters: a
// multiparameter shown as "Title enable button" switches on and off the
// controls of the multiparameters around it in the same group.

#include "core/MAudioPlugin.h"
#include "modulation/MMultiParameter.h"

namespace
{
// Groups compared unit for unit: "Reverb" and "reverb" are two groups.
bool SameGroupText(MStringT<60> const& a, MStringT<60> const& b)
{
    if (a.GetLength() != b.GetLength())
        return false;
    for (int i = 0; i < a.GetLength(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
} // namespace

template <class L>
void MAudioPlugin::UpdateTitleEnableButtonAssociations(L& list)
{
    int const count = list.GetCount();
    for (int i = 0; i < count; ++i)
        list[i]->enablingMultiParameter = nullptr;
    for (int t = 0; t < count; ++t)
    {
        MMultiParameter* const title = list[t];
        if (title->editorMode != MMultiParameterEditorMode::TitleEnableButton)
            continue;
        MStringT<60> const group = title->GetGroupWithoutTabs();
        for (int i = t - 1; i >= 0 && SameGroupText(list[i]->GetGroupWithoutTabs(), group); --i)
            list[i]->enablingMultiParameter = title;
        for (int i = t + 1; i < count && SameGroupText(list[i]->GetGroupWithoutTabs(), group); ++i)
            list[i]->enablingMultiParameter = title;
    }
}

template void MAudioPlugin::UpdateTitleEnableButtonAssociations<MList<MAudioPlugin::MMultiParameter, 0>>(
    MList<MAudioPlugin::MMultiParameter, 0>& list);
