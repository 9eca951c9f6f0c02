#pragma once

#include <atomic>
#include <memory>

#include "color/MColor.h"
#include "equalizer/MAreasGraph.h"
#include "equalizer/MEqualizerBandPoint.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "filters/MMultiFilter.h"
#include "threads/MLock.h"

class MModule;
class MParameterExtEQ;
class MSynchronizer;
class MXmlStore;

// The type-free half of the equalizer frame MEqualizerBase, shared by the
// static instance (the side-chain equalizer of the dynamics engine) and the
// dynamic one: the equalizer's constants, its band count, the auto-listen
// state, the global high-pass and low-pass cut settings with their design,
// the frequency areas, the changed flag with the change event, the default
// band layout, the stored form and the band parameters (MParameterExtEQ).
// The bands themselves, typed by the instance, live in MEqualizerBase and
// are reached through the band access below; the processors build and run
// the filter sections.
//
// Driving order: Create once (1 to 32 bands), Setup at every change of rate
// or channels, a rebuild (the processor's Initialize or TryInitialize)
// whenever the changed flag is set, then the processor's ProcessSamples per
// channel and block; Store inside the owner's settings; ProcessUpdate from
// the GUI timer.
//
// Threads: band edits, Setup, Store and InitEqualizerGraph run on the main
// (or GUI) thread and hold the synchronizer and the equalizer's own build
// lock while they write; rebuilds hold both while they read the bands. The
// audio thread only try-locks them (TryInitialize) and otherwise reads
// nothing of this object but what the processor published for it. Band
// parameters write band fields atomically from any thread and report
// through the Band... calls, which take none of the equalizer's locks. The
// statics are constant-initialised and read by any thread.
class MEqualizerCore : public MEventTarget
{
public:
    // log10(20) and log10(20000): every band frequency is held as log10 of
    // hertz between the two.
    static inline double MINEQFREQUENCYLOG = 1.3010299956639813;
    static inline double MAXEQFREQUENCYLOG = 4.301029995663981;
    // The geometric mean of 20 Hz and 20 kHz (to 1e-12), where the filter
    // fitting designs its candidate shapes.
    static constexpr double MiddleFrequency = 632.4555320336765;
    // The band editor keeps one picture per band, in 32 slots.
    static constexpr int MaxBandCount = 32;
    // The most sections one band makes: a fundamental and 16 harmonics, or
    // the 17 equal stages of a pass type of "Order" 16.
    static constexpr int MaxSectionsPerBand = MEqualizerBandPoint::HarmonicSwitchCount + 1;
    // Cascaded second-order sections of the steepest cut slope ("HP 120").
    static constexpr int MaxCutSections = 10;

    // The band colours: five pairs of a light and a dark opaque colour, the
    // light one of hue h at value 120 and the dark one of hue d at value 60
    // (full saturation, hues on the 0..255 circle), (h, d) = (192, 160),
    // (128, 96), (64, 32), (255, 224), (192, 160).
    static constexpr MColor MEqualizerBandColors[10] = {
        {60, 0, 120, 255}, {0, 15, 60, 255}, {0, 120, 120, 255}, {0, 60, 15, 255},  {60, 120, 0, 255},
        {60, 45, 0, 255},  {120, 0, 2, 255}, {60, 0, 45, 255},   {60, 0, 120, 255}, {0, 15, 60, 255}};

    // One global cut filter as its host parameters will set it: whether it
    // is activated (only activated cuts run and are stored), its corner as
    // log10 Hz and its slope as an index of MHighPassType or MLowPassType.
    struct CutSetting
    {
        bool activated = false;
        double frequencyLog = 0.0;
        int type = 2; // "HP 12" / "LP 12"
    };

    // The designed cut cascades: the sections in use (count) and whether
    // each cascade runs; a running cascade of no section passes everything.
    struct CutFilters
    {
        MMultiFilter<MaxCutSections> highPass;
        MMultiFilter<MaxCutSections> lowPass;
        char highPassOn = 0;
        char lowPassOn = 0;
    };

    MEqualizerCore();
    MEqualizerCore(const MEqualizerCore&) = delete;
    MEqualizerCore& operator=(const MEqualizerCore&) = delete;
    ~MEqualizerCore() override;

    // Keeps the module and the band count, makes the band parameters
    // (MParameterExtEQ::Create) and builds the default band layout
    // (InitEqualizerGraph(false)), to which they are then bound. The third
    // argument is kept as parallelAllowed; nothing in this program sets it.
    // Throws MException for a band count outside 1 to 32 and for a second
    // call: the section storage is sized here for this band count. Main
    // thread.
    void Create(MModule& module, int bandCount, char parallelAllowed);
    // The same for an owner that may have no module (a module of the grid
    // made without one keeps a null module).
    void Create(MModule* module, int bandCount, char parallelAllowed);
    int GetBandCount() const { return bandCount; }
    MModule* GetModule() const { return module; }

    // The band parameters. The owner sets their version attribute and
    // host-visible flag and appends them to its plug-in's extension list
    // (MAudioPluginBase::AddParameterExtension); they must outlive its
    // registry. Exists from construction; empty until Create.
    MParameterExtEQ& GetParameterExtension() { return *parameterExtension; }
    // Set once a plug-in registered the band parameters.
    char parametersAdded = 0;

    // Stores the channel count and rate, copies every band's edited values
    // into its processing copies and raises the changed flag; off the
    // audio thread the processor then rebuilds at once when it can do so
    // without waiting. Main thread (waits for the synchronizer).
    virtual void Setup(int channels, double sampleRate);
    // Rebuilds the filter sections from the bands. The frame alone has none
    // to build: it clears the changed flag and announces the change.
    virtual void Initialize();
    // Consumes the repaint request that every rebuild raises: true when one
    // was pending (the editor then repaints). GUI thread.
    virtual bool ProcessUpdate();

    // Activate the global high-pass and low-pass: from then on they are
    // designed by every rebuild and stored ("HighPassF", "HighPassType",
    // "LowPassF", "LowPassType"). The dynamic instance's host parameters
    // bind to these settings. Main thread.
    void ActivateHP();
    void ActivateLP();

    // The default band layout. Unless force is set or the list does not
    // hold the band count, the bands keep their settings. Otherwise the list
    // is brought to the band count and: with 3 bands, a low shelf at 200 Hz
    // and a high shelf at 10 kHz, both -3 dB, around a "Peak" of +3 dB at
    // about 1414 Hz, all of width 0.9 and disabled, other fields kept; with
    // any other count n every band j reset to its defaults at
    // 20 * 1000^((j + 1) / (n + 1)) Hz, only band n / 2 enabled, band 0 a
    // low shelf and band n - 1 a high shelf. The shelves are the instance's
    // ("LowShelf"/"HighShelf", or "LowShelfHO"/"HighShelfHO" in the dynamic
    // instance), and so are a reset band's "Order" (0, or 5) and, in the
    // dynamic instance, its cleared dynamics settings. Either way every
    // band's processing copies are then taken. Main thread.
    void InitEqualizerGraph(char force);

    // Saves or loads the settings on the store's current element: "Graph"
    // (one "point" per band, the constant-count form), "Areas",
    // "AutoListenEnabled" (written when set) and, for activated cuts,
    // "HighPassF" / "LowPassF" (log10 Hz, written when they differ from
    // 20 Hz / 20 kHz) and "HighPassType" / "LowPassType" (always written; a
    // missing one keeps the slope, an empty or unknown one loads "HP 12" /
    // "LP 12"). A load first restores the default layout with every band
    // disabled, so stored points fill the bands in order and the rest stay
    // off; it ends with the processing copies taken and the changed flag
    // raised. An equalizer that was never created has no bands and stores
    // nothing. Main thread.
    void Store(MXmlStore& store);

    // The changed flag: the sections must be rebuilt before the next block.
    // Any thread.
    bool IsChanged() const { return changed.load(std::memory_order_acquire); }
    void ClearChanged() { changed.store(false, std::memory_order_release); }
    // Raises the changed flag after band fields or listen settings were
    // written; off the audio thread the processor then rebuilds at once when
    // it can do so without waiting. Any thread.
    void RequestInitialize();

    // Copies every band's edited values into its processing copies. Main
    // thread, under the synchronizer.
    void TakeProcessingCopies();
    // Whether TakeProcessingCopies would change a copy of any band.
    bool ProcessingCopiesDiffer();

    // Whether one band is soloed: auto-listen on or a band held, with a
    // listened band index of 0 or more.
    bool IsSoloing() const { return (autoListenEnabled || autoListenHeld) && autoListenBand >= 0; }
    // Designs the cut cascades for the sample rate: off while a band is
    // soloed or auditioned; the high-pass off below 21 Hz, the low-pass off
    // above 19999 Hz, either off above 0.499 of the rate; "Off" runs no
    // section, "HP 6" one first-order section, "HP 12" .. "HP 120" one to
    // ten Butterworth sections at the corner. Called by the rebuilds.
    void DesignCutFilters(CutFilters& cuts) const;
    // The same from cut settings of the caller's (the dynamic instance's
    // host parameters as processing sees them).
    void DesignCutFilters(CutFilters& cuts, CutSetting const& highPass, CutSetting const& lowPass) const;

    // The lock every rebuild holds while it reads the bands (null: none);
    // the owner's processing synchronizer. Main thread, at set-up.
    void SetSynchronizer(MSynchronizer* lock) { synchronizer.store(lock, std::memory_order_release); }
    MSynchronizer* GetSynchronizer() const { return synchronizer.load(std::memory_order_acquire); }

    double GetSampleRate() const { return sampleRate; }
    // Whether the last set-up gave a sample rate a rebuild can build for
    // (at least 1). Any thread, without the locks.
    bool HasSampleRate() const { return rated.load(std::memory_order_acquire); }
    int GetChannelCount() const { return channels.load(std::memory_order_relaxed); }
    // Whether the last rebuild of a multi-channel equalizer processed a band
    // that serves only one channel. Any thread.
    bool ChannelsDiffer() const { return channelsDiffer.load(std::memory_order_acquire) != 0; }

    // The band access of the instance's band list, and the filter-type
    // table of its bands.
    virtual int GetBandPointCount() const = 0;
    virtual MEqualizerBandPoint& GetBandPoint(int index) = 0;
    virtual MEqualizerBandTypes const& GetBandTypes() const = 0;

    // ---- what the band parameters report after writing a band field ------
    // Each raises the changed flag and queues OnChanged once. A rebuild never
    // runs in the call and none takes the equalizer's or the plug-in's locks,
    // so any thread may call them, under any lock; on a real-time thread
    // none locks, waits or allocates (elsewhere only the event and pool
    // queues' own short locks are taken).
    // A field the band filters are built from changed: the instance's
    // rebuild is asked for (the dynamic processor's on the shared pool; the
    // static processor's at its owner's next block).
    void BandParameterChanged();
    // Only an edited value with a processing copy of its own changed (X, Y,
    // the width, the dynamic depth): the filters stay, the views follow.
    void BandParameterEdited();
    // The processing gain of band (0-based) is now gainDb: the dynamic
    // processor moves the band's filters to it at the next block, without a
    // rebuild where it can; the static one rebuilds.
    void BandGainChanged(int band, double gainDb);

    // ---- settings, read by the rebuilds (write them under the synchronizer
    // and call RequestInitialize) ----------------------------------------
    char parallelAllowed = 0; // the third argument of Create; without effect
    // With parallelAllowed, how the response graphs combine the sections: 0
    // in series, 1 in parallel averaged, 2 in parallel summed.
    int parallelMode = 0;
    char autoListenEnabled = 0;   // "AutoListenEnabled": solo the listened band
    char autoListenHeld = 0;      // a band is held for listening in the band editor
    int autoListenBand = -1;      // the listened band, -1 for none
    char listening = 0;           // an audition runs in the auto-listen graph
    double listenFrequency = 0.0; // Hz, centre of the audition band-pass
    double listenWidth = 0.0;     // width ratio 0..1 of the audition band-pass
    double frequencyFactor = 1.0; // multiplies every band frequency
    float dryWet = 1.0f;          // multiplies every band gain in dB
    char trackChannelDifference = 1;
    CutSetting highPassCut;
    CutSetting lowPassCut;
    // Off: the band sections are skipped, the cuts still run. Any thread.
    std::atomic<bool> eqProcessingEnabled{true};

    MAreasGraphT<MValueFrequencyLog> areas;

    // Announced (deferred, on the global event processor, on the main
    // thread) after every rebuild; several rebuilds before the processor
    // runs give one call.
    MEvent<MOnNotifyParams> OnChanged;

protected:
    // Holds the synchronizer, then the build lock, for a scope: waiting, or
    // a single try (Held() tells whether both were taken). Waiting on a
    // synchronizer that cannot be entered throws "Could not acquire lock.".
    class Access
    {
    public:
        Access(const MEqualizerCore& equalizer, bool wait);
        ~Access();
        Access(const Access&) = delete;
        Access& operator=(const Access&) = delete;
        bool Held() const { return held; }

    private:
        MSynchronizer* synchronizer = nullptr;
        MLock* build = nullptr;
        bool held = false;
    };

    // Sizes the processor's storage once the band count is known.
    virtual void Created() {}
    // Fits the bands to a channel count; Setup calls it under the locks.
    virtual void PrepareBandsForChannels(int) {}
    // After a load, under the locks: the cut settings were read.
    virtual void CutsLoaded() {}
    // Rebuilds now if the calling thread is not a real-time one and the
    // rebuild needs no waiting; the processors override it.
    virtual void RebuildOffAudioThread() {}
    // Asks for a rebuild without rebuilding, on any thread (on a real-time
    // one without locking, waiting or allocating): here the changed flag
    // alone, which the owner's block or a view turns into a rebuild.
    virtual void RequestRebuild() { RaiseChanged(); }
    // The same for a new processing gain of one band.
    virtual void RequestBandGain(int, double) { RequestRebuild(); }
    // Raises the changed flag alone.
    void RaiseChanged() { changed.store(true, std::memory_order_release); }
    // Queues OnChanged once; lock-free on a real-time thread.
    void NotifyChanged() { changedNotification.QueueOnce(); }
    void SetChannelsDiffer(bool differ) { channelsDiffer.store(differ ? 1 : 0, std::memory_order_release); }
    void RaiseRepaintRequest() { repaintRequest.store(1, std::memory_order_release); }

    virtual void SetBandPointCount(int count) = 0;
    // The constant-count form of the band list on the "Graph" element.
    virtual int StoreBandPoints(MXmlStore& graph) = 0;

    double sampleRate = 0.0;
    // Written by a set-up under the build lock; a rebuild on the pool reads
    // it first without it, to see whether there is anything to build.
    std::atomic<int> channels{1};
    // sampleRate >= 1, written with it.
    std::atomic<bool> rated{false};

private:
    void LayOutBands(char force);

    int bandCount = 0;
    MModule* module = nullptr;
    std::atomic<MSynchronizer*> synchronizer{nullptr};
    // Serialises the rebuilds with each other and with band writes when no
    // synchronizer is set; the audio thread only tries it.
    mutable MLock buildLock;
    std::atomic<bool> changed{true};
    std::atomic<char> repaintRequest{0};
    std::atomic<char> channelsDiffer{0};
    MDeferredNotification changedNotification{OnChanged, MOnNotifyParams()};
    std::unique_ptr<MParameterExtEQ> parameterExtension;
};
