#pragma once

#include "containers/MList.h"

class MControl;

// Helpers the control's source files share.
namespace MControlPrivate
{
// The index of control in list, or -1.
template <class L>
int IndexOf(L const& list, MControl const* control)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list[i] == control)
            return i;
    return -1;
}
} // namespace MControlPrivate
