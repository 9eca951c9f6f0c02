#pragma once

class MXmlStore;

// The equalizer core shared by the parametric equalizer (Dynamic 0) and the
// dynamic equalizer (Dynamic 1). What it holds so far are the statics every
// band frequency depends on: the frequency range as base-10 logarithms of
// hertz, 20 Hz to 20 kHz. They are constant-initialised, so they hold their
// values before any unit's dynamic initialisation runs, whichever unit of
// the module is initialised first. The band processing, filter kinds and
// band colours join with the equalizer itself. Read by any thread.
template <char Variant, char Dynamic>
class MEqualizerBase
{
public:
    // log10(20) and log10(20000).
    static inline double MINEQFREQUENCYLOG = 1.3010299956639813;
    static inline double MAXEQFREQUENCYLOG = 4.301029995663981;

    // Saves or loads the bands and settings, which come with the bands;
    // until then the equalizer's element stays empty. Main thread.
    void Store(MXmlStore&) {}
};

using MParametricEqualizerBase = MEqualizerBase<0, 0>;
using MDynamicEqualizerBase = MEqualizerBase<0, 1>;
