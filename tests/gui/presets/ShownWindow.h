#pragma once

#include "core/MWindows.h"

namespace ShownWindow
{
// The registered window of type W on the screen; null when none.
template <class W>
W* Shown()
{
    for (int i = 0; i < MWindows::Instance->Windows.GetCount(); ++i)
        if (auto* const w = dynamic_cast<W*>(MWindows::Instance->Windows[i]); w != nullptr && w->IsWindowVisible())
            return w;
    return nullptr;
}
} // namespace ShownWindow
