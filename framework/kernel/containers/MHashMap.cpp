#include "containers/MHashMap.h"

#include <bit>

namespace MPrivate
{
int MHashMapRules::BucketCountFor(int n) noexcept
{
    if (n <= 2)
        return n < 0 ? 0 : n;
    if (n > (1 << 30))
        return 1 << 30;
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(n)));
}
} // namespace MPrivate

// The maps the system uses most, compiled once here.
template class MHashMapBaseT<MHashMapItemT<MStaticListItemC<MStringT<60>>, MStaticListItemC<MStringT<60>>, 0>>;
