#include "graphs/MZoomState.h"

#include "xml/MXmlStore.h"

#include <algorithm>
#include <cmath>

namespace MZoomStateStore
{
constexpr double Tolerance = 1e-10;
constexpr double LargestMinimum = 0.9999999999;

// One bound: written when it differs from its default by at least the
// tolerance; loaded as the default when missing or not a finite number.
void Bound(MXmlStore& store, MStringKey key, double& value, double defaultValue)
{
    MStringAndHashT<24> const k(key);
    if (store.IsSaving())
    {
        if (std::fabs(value - defaultValue) >= Tolerance)
            store.Store(k, value);
        return;
    }
    value = defaultValue;
    store.Store(k, value);
    if (!std::isfinite(value))
        value = defaultValue;
}

// A minimum and its maximum. A stored state may hold any number: a minimum
// below 0 would show a view outside the range, so it is held at 0.
void Axis(MXmlStore& store, MStringKey minKey, MStringKey maxKey, double& minimum, double& maximum)
{
    Bound(store, minKey, minimum, 0.0);
    minimum = std::min(minimum, LargestMinimum);
    if (store.IsLoading())
        minimum = std::max(minimum, 0.0);
    Bound(store, maxKey, maximum, 1.0);
    if (store.IsLoading())
        maximum = std::max(std::min(maximum, 1.0), minimum + Tolerance);
}
} // namespace MZoomStateStore

void MZoomState::Store(MXmlStore& store, MStringT<60> const& name)
{
    namespace S = MZoomStateStore;
    MXmlStore child(store, name);
    S::Axis(child, "MinX", "MaxX", MinX, MaxX);
    S::Axis(child, "MinY", "MaxY", MinY, MaxY);
    child.Store(MStringAndHashT<24>(MStringKey("LX")), LX, char(0));
    child.Store(MStringAndHashT<24>(MStringKey("LY")), LY, char(0));
    store.RemoveChildIfEmpty(name);
}
