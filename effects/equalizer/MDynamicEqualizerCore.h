#pragma once

#include <atomic>
#include <memory>

#include "color/MColor.h"
#include "equalizer/MEqualizerCore.h"
#include "events/MEvent.h"
#include "text/MString.h"

class MEqualizerCutParameters;
class MPlugin;

// The type-free half of the dynamic equalizer (the instance MEqualizerBase<0,
// 1, ...>), which the reverb module and the dynamic equalizer module own
// through its processor MDynamicEqProcessor: what it does beyond the frame.
//
// - The cut filters have host parameters of their own: ActivateHP and
//   ActivateLP (once each, while the owner declares its parameters) make the
//   frequency and slope parameters of one side, register them with the
//   plug-in and bind them to the cut settings of the frame, so that "HighPassF"
//   and the other cut keys are stored through them (and only for an
//   equalizer whose cuts were activated). Until then the equalizer has no cut.
// - Setup gives every band's channel-link grid max(channels, 2) rows and
//   columns; the default layout's shelves are "LowShelfHO" / "HighShelfHO",
//   its bands' "Order" 5 and their dynamics settings cleared (MEqualizerCore).
// - The markers of the cut frequencies in the band editor are data here (the
//   editor's line graphs draw and drag them).
//
// Threads: activation, Setup and Store on the main thread. A cut parameter's
// processing change (host automation, on the audio thread) only raises two
// atomic flags: the cuts changed (the processor redesigns them at the next
// block, without rebuilding the bands) and the equalizer changed (its graphs
// recompute). The parameters are owned here; the plug-in's list only refers
// to them.
class MDynamicEqualizerCore : public MEqualizerCore
{
public:
    // A marker of one cut frequency in the band editor: the value it shows
    // and drags (the frequency parameter's edited value, log10 Hz; null
    // until the side is activated) and how it is drawn. OnChange is raised
    // by the editor when the user drags the marker; the equalizer then hands
    // the dragged value to its parameter.
    struct CutLine
    {
        double* value = nullptr;
        MColor color;
        bool thick = false;
        MStringT<60> name;
        int nameOffset = 0;
        int nameSide = 0; // +1 right of the line, -1 left of it
        int lineFlags = 0;
        MEvent<MOnNotifyParams> OnChange;
    };

    // The help the band editor adds to its own (a "controlitem" element).
    static constexpr const char* BandEditorControlHelp =
        "<control>Right mouse button</control> can be used to change filter type of a band.";

    MDynamicEqualizerCore();
    ~MDynamicEqualizerCore() override;

    // The frame's activation without host parameters stays available (the
    // cut then follows highPassCut / lowPassCut alone).
    using MEqualizerCore::ActivateHP;
    using MEqualizerCore::ActivateLP;
    // Makes and declares on plugin (which may be null) the high-pass
    // parameters: "High-pass" (identifier "High-pass" + suffix, log10 20 Hz
    // ("Off") to log10 20 kHz, default "Off", interpolated automation) and
    // "High-pass type" ("HPType" + suffix, the twelve MHighPassType slopes,
    // default "HP 12", not stored by the plug-in's parameter store: the
    // equalizer stores it as "HighPassType"); binds both to highPassCut and
    // the high-pass marker to the frequency, then activates the cut. A
    // second call changes nothing: the plug-in's list keeps pointing at the
    // parameters of the first. Main thread.
    void ActivateHP(MPlugin* plugin, MStringT<60> const& suffix);
    // The low-pass side: "Low-pass" ("Low-pass" + suffix, default log10 20
    // kHz, "Off" at the maximum) and "Low-pass type" ("LPType" + suffix, the
    // MLowPassType slopes, default "LP 12", no help text).
    void ActivateLP(MPlugin* plugin, MStringT<60> const& suffix);

    // The cut parameters; null before the first activation.
    MEqualizerCutParameters* GetCutParameters() const { return cutParameters.get(); }

    // The cut settings as processing sees them: activation and slopes from
    // highPassCut / lowPassCut, the frequencies the processing values of the
    // parameters where they exist. Any thread (atomic reads).
    void GetProcessingCuts(CutSetting& highPass, CutSetting& lowPass) const;
    // Whether a cut parameter changed since the last call, clearing the
    // mark. Audio thread (the processor, at a block boundary).
    // Read plainly first: the block that finds no change needs no locked
    // exchange.
    bool TakeCutsChanged()
    {
        return cutsChanged.load(std::memory_order_acquire) && cutsChanged.exchange(false, std::memory_order_acq_rel);
    }

    // Handler of the processing-change and change events of the four cut
    // parameters: marks the cuts and the equalizer changed. Any thread.
    void OnSetChanged(MOnNotifyParams& params);
    // Handlers of the markers' change events (the user dragged a marker):
    // the dragged edited value goes to processing, the host and the
    // parameter's change notification. Main thread.
    void OnHPChange(MOnNotifyParams& params);
    void OnLPChange(MOnNotifyParams& params);

    CutLine highPassLine;
    CutLine lowPassLine;

protected:
    void PrepareBandsForChannels(int channels) override;
    // The loaded frequencies reach processing.
    void CutsLoaded() override;

private:
    void MarkCutsChanged();

    std::unique_ptr<MEqualizerCutParameters> cutParameters;
    std::atomic<bool> cutsChanged{false};
};
