#include "text/MCharReplacer.h"

#include <cstring>

MStringT<60> MCharReplacer::Replace(MStringT<60> const& text) const
{
    MStringT<60> result;
    MChar staging[1024];
    int count = 0;
    auto flush = [&]
    {
        if (count == 0)
            return;
        int old = result.GetLength();
        result.PrepareToModifyAndResize(old + count);
        std::memcpy(result.GetBuffer() + old, staging, sizeof(MChar) * size_t(count));
        result.SetLength(old + count);
        count = 0;
    };
    int n = text.GetLength();
    for (int i = 0; i < n; ++i)
    {
        MChar u = text[i];
        if (u < 256 && replace[u])
        {
            flush();
            result << replacements[u];
            continue;
        }
        staging[count++] = u;
        if (count == 1024)
            flush();
    }
    flush();
    return result;
}
