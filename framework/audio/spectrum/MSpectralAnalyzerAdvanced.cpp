/*
 * Picks the signals to analyse, reduces each to one channel and feeds it to the engine's states,
 * and keeps the settings that steer this. Set-up runs through Initialize, or is put off by
 * InitializeForReaders until PrepareForReader; it builds the engine and the states first and
 * raises prepared last. From then on Process can pass the gate, take the intake lock and go
 * through Feed and ProcessChannels into stateA and stateB, while ProcessSilence sends zeros and
 * also reaches the extra states. Readers get the prefilter gains applied in PostProcessResults.
 * Store moves the settings to and from XML, but FFT size, window and processors follow only with
 * the next set-up.
 */
#include "spectrum/MSpectralAnalyzerAdvanced.h"

#include <algorithm>
#include <cmath>

#include "envelopes/MEnvelopeComputer.h"
#include "text/MKeywordResolver.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

// Indexed by the mode and also written to the settings as text, so the order must follow the mode
// values. A renamed entry makes settings that hold the old text load as Mix.
const char* const MSpectralAnalyzerChannelMode::Names[Count] = {"Left", "Right", "Mix", "Left and right"};

// May be empty: CreatePlainEditor then returns null and Store leaves out the "Zoom" child, so the
// analyzer works without any display library.
constinit MServiceSlot<MSpectralAnalyzerDisplayServices> MSpectralAnalyzerDisplayServices::Installed;

namespace MSpectralAnalyzerAdvancedDetail
{
using Analyzer = MSpectralAnalyzerAdvancedT<float, 1024>;
using Color = Analyzer::Color;

// The prefilter's x axis is the base-10 logarithm of the frequency: log10(20) = 1.30103 up to
// log10(20000) = 4.30103, matching the 20000 Hz top that Initialize hands to the engine.
constexpr double PrefilterMinX = 1.3010299956639813;
constexpr double PrefilterMaxX = 4.301029995663981;
// Samples fed or mixed per step: the intake's scratch lives on the stack.
constexpr int Chunk = 1024;
// One shared block of zeros, so feeding silence needs no buffer on the stack.
alignas(64) const float Zeros[Chunk] = {};

// The source codes for "Source" 0..5 by the signals offered.
constexpr int InputOnly[6] = {0, 1, 3, 3, 3, 3};
// With only the side chain offered, setting 0 becomes code 1 (the output), 1 becomes 2 (the side
// chain), 2 becomes 5 (output and side chain as a pair), and the rest fall back to the output.
constexpr int SideChainOnly[6] = {1, 2, 5, 1, 1, 1};

// The colour's text as the framework's colours write it: eight hex digits.
MStringT<60> ColorText(Color c)
{
    // Two digits per component keep the text at eight, the length by which ParseColor recognises a
    // colour with opacity. {0, 52, 127, 255} gives the pairs 00, 34, 7F and FF.
    return MStringFormatter(MStringT<60>("{0x;02}{1x;02}{2x;02}{3x;02}"))
        .arg(unsigned(c.r))
        .arg(unsigned(c.g))
        .arg(unsigned(c.b))
        .arg(unsigned(c.a))
        .GetString();
}

// Eight digits give red, green, blue and opacity; other counts an opaque
// colour from the last six.
Color ParseColor(MStringT<60> const& text)
{
    // Unsigned 64 bits, so eight digits fit and a longer text merely drops its leading digits
    // instead of overflowing.
    std::uint64_t value = 0;
    int const length = text.GetLength();
    for (int i = 0; i < length; ++i)
    {
        int const digit = text[i].GetHexaValue();
        if (digit < 0)
            break;
        value = value * 16 + std::uint64_t(digit);
    }
    if (length == 8)
        return Color{std::uint8_t(value >> 24), std::uint8_t(value >> 16), std::uint8_t(value >> 8),
                     std::uint8_t(value)};
    // "BF0000" has six digits and gives red 191, green 0, blue 0, opacity 255. An empty text
    // leaves value at 0 and gives opaque black.
    return Color{std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value), 255};
}

// The colour travels as text in both directions, and the default is turned into text too so that
// like is compared with like. The colour itself is assigned only when loading.
void StoreColor(MXmlStore& store, MStringKey key, Color& color, Color defaultColor)
{
    MStringT<60> text = ColorText(color);
    store.Store(key, text, ColorText(defaultColor));
    if (store.IsLoading())
        color = ParseColor(text);
}

// An 8-bit setting kept in an atomic.
void StoreAtomic(MXmlStore& store, MStringKey key, std::atomic<char>& value, char defaultValue)
{
    // The store works on a plain char, so the value goes through a local copy and is written back
    // whether loading or saving.
    char v = value.load(std::memory_order_relaxed);
    store.Store(key, v, defaultValue);
    value.store(v, std::memory_order_relaxed);
}

// The whole part of the base-2 logarithm, 0 below 2.
int Log2Floor(int value)
{
    // Serves settings given as a count instead of an exponent: 4096 gives 12, and 3000 gives 11
    // because the remainder is shifted out. Zero and negative values give 0.
    int n = 0;
    while (value >= 2)
    {
        value >>= 1;
        ++n;
    }
    return n;
}

// A keyword: saved as its name (always, or only when it is not the
// default); loaded through the names, an empty or unknown name giving the
// default.
template <int Count>
int StoreKeyword(MXmlStore& store, MStringKey key, int value, const char* const* names, int defaultValue, bool always)
{
    // The static exists once per Count and is built from the names of the first call, so each
    // Count must belong to a single table of names.
    static MKeywordResolver<Count, 2, int> resolver(names);
    if (store.IsSaving())
    {
        // An index outside the table is saved as the default's name, while the caller still gets
        // its own number back unchanged.
        MStringT<60> text(value >= 0 && value < Count ? names[value] : names[defaultValue]);
        if (always)
            store.Store(key, text);
        else
            store.Store(key, text, MStringT<60>(names[defaultValue]));
        return value;
    }
    MStringAndHashT<24> const name(key);
    if (!store.GetItem().HasAttribute(name))
        return defaultValue;
    MStringT<60> text;
    store.Store(key, text);
    int const found = resolver.Get(text);
    return found >= 0 ? found : defaultValue;
}
} // namespace MSpectralAnalyzerAdvancedDetail

namespace AdvancedAnalyzer = MSpectralAnalyzerAdvancedDetail;

// Each appearance compares its colours with its own defaultColor0 and defaultColor1, not with a
// common pair, which lets all curves and the comparison share this method.
void MSpectralAnalyzerAdvancedT<float, 1024>::MAppearance::Store(MXmlStore& store)
{
    store.Store("Fill", fill, 1.0f);
    store.Store("Line", line, 1.0f);
    store.Store("LineWidth", lineWidth, 1);
    store.Store("Peaks", peaks, char(0));
    store.Store("ShowColorValues", showColorValues, char(0));
    store.Store("ShowColorValuesFill", showColorValuesFill, char(0));
    AdvancedAnalyzer::StoreColor(store, "Color0", color0, defaultColor0);
    AdvancedAnalyzer::StoreColor(store, "Color1", color1, defaultColor1);
}

// The sonogram-style ramp runs from fully transparent black to opaque white. The index is not
// checked and must be 0 to 4.
MSpectralAnalyzerAdvancedT<float, 1024>::Color MSpectralAnalyzerAdvancedT<float, 1024>::DefaultColor(int index)
{
    static constexpr Color Ramp[5] = {
        {0, 0, 0, 0}, {20, 60, 120, 255}, {190, 110, 0, 255}, {255, 190, 0, 255}, {255, 255, 255, 255}};
    return Ramp[index];
}

// Colours and their stored defaults are set together, so an untouched curve compares equal to its
// default in MAppearance::Store. The prefilter and the smoother are prepared here as well, so
// neither depends on a settings load.
MSpectralAnalyzerAdvancedT<float, 1024>::MSpectralAnalyzerAdvancedT()
{
    static constexpr Color Colors0[TypeCount] = {
        {0, 15, 37, 255}, {5, 29, 0, 255}, {40, 0, 0, 255}, {40, 20, 0, 255}, {40, 20, 0, 255}};
    static constexpr Color Colors1[TypeCount] = {
        {0, 52, 127, 255}, {27, 127, 0, 255}, {191, 0, 0, 255}, {191, 80, 0, 255}, {191, 80, 0, 255}};
    for (int i = 0; i < TypeCount; ++i)
    {
        MAppearance& a = appearances[i];
        a.color0 = a.defaultColor0 = Colors0[i];
        a.color1 = a.defaultColor1 = Colors1[i];
    }
    appearances[0].peaks = 1;
    appearances[0].showColorValues = 1;
    comparisonAppearance.fill = 0.3f;
    comparisonAppearance.color0 = comparisonAppearance.defaultColor0 = Color{191, 0, 0, 255};
    comparisonAppearance.color1 = comparisonAppearance.defaultColor1 = Color{191, 0, 0, 255};
    for (int i = 0; i < 5; ++i)
        colors[i] = DefaultColor(i);
    ResetPrefilter();
    UpdateSmoothness();
}

MSpectralAnalyzerAdvancedT<float, 1024>::~MSpectralAnalyzerAdvancedT() = default;

// Sets the axis ranges and the starting curve. Store calls it again when the envelope holds no
// items, so that the gain table has a frequency range to sample.
void MSpectralAnalyzerAdvancedT<float, 1024>::ResetPrefilter()
{
    prefilter.minX = AdvancedAnalyzer::PrefilterMinX;
    prefilter.maxX = AdvancedAnalyzer::PrefilterMaxX;
    prefilter.minY = -80.0;
    prefilter.maxY = 20.0;
    prefilter.AddEnvelopePoints(0.0, 0.0);
}

void MSpectralAnalyzerAdvancedT<float, 1024>::UpdateSmoothness()
{
    // Smoothness is a fraction of the 1024 display points: 0.01 gives 10.24, rounded to a width of
    // 10. Results of 2 or less become 1, as 0.002 does with 2.048, and large ones stop at 1024.
    long const w = std::lround(1024.0 * smoothness);
    smoothingWidth = w > 2 ? int(std::min<long>(w, 1024)) : 1;
    smoother.Initialize(smoothingWidth, 0.0);
}

void MSpectralAnalyzerAdvancedT<float, 1024>::Initialize(double rate, char reset)
{
    // The negated comparison turns away NaN as well as rates below 1; the earlier set-up then
    // stays in force.
    if (!(rate >= 1.0))
        return;
    sampleRate = rate;
    // The engine takes sizes from 16 to 65536 points.
    int const pow = std::clamp(fftSizePow, 4, 16);
    // Super resolution also switches the states to multi-stage, where the slower stages supply the
    // detail at low frequencies, so the size is fixed at 2048 and fftSizePow is ignored. Otherwise
    // the default exponent 12 gives 4096 points.
    int const fftSize = superResolution ? 2048 : 1 << pow;
    // The setting is a plain number that may lie outside the list; such a value falls back to
    // Hann. The type has to be set before Base::Initialize, which prepares the window.
    int const type = windowTypeSetting >= 0 && windowTypeSetting < MSignalWindowType::Count
                         ? windowTypeSetting
                         : int(MSignalWindowType::Hann);
    if (type != GetWindowType())
        SetWindowType(MSignalWindowType::Enum(type));
    SetPeakDetection(peakDetection, peakDetectionThreshold);
    displayFloor = resolutiondB;
    // The engine builds the new configuration aside and hands it to the
    // audio thread at its next block: the owner's lock, which the block
    // path takes, is not held here.
    Base::Initialize(rate, fftSize, 20000, timeResolution);
    // Has to follow Base::Initialize, because a state takes the engine's new set-up only in
    // InitializeState. With reset 0, states that are already initialised keep what they run with.
    InitializeSubSystems(reset);
    preparationPending = false;
    pendingReset = 0;
    // Raised last, with release order: an audio thread that reads true with acquire in GateOpen or
    // ProcessSilence also sees everything written before it.
    prepared.store(true, std::memory_order_release);
}

// Spares the cost of a full set-up while nobody can use the result. It runs at once when forced,
// when a set-up was already made, when a display is attached or when hidden analysis is on;
// otherwise only the rate and the reset wish are kept.
void MSpectralAnalyzerAdvancedT<float, 1024>::InitializeForReaders(double rate, char reset, bool always)
{
    if (always || prepared.load(std::memory_order_relaxed) || GetDisplayCount() > 0 ||
        enableWhenHidden.load(std::memory_order_relaxed) != 0)
    {
        Initialize(rate, reset);
        return;
    }
    if (!(rate >= 1.0))
        return;
    sampleRate = rate;
    preparationPending = true;
    // The wishes add up: a call with reset 1 followed by one with reset 0 still resets when the
    // set-up finally runs.
    pendingReset = char(pendingReset | reset);
}

// Does nothing unless a set-up was put off. Initialize clears both pending fields, so a second
// call has no effect.
void MSpectralAnalyzerAdvancedT<float, 1024>::PrepareForReader()
{
    if (preparationPending)
        Initialize(sampleRate, pendingReset);
}

// The part of set-up above the engine: prefilter gains, state settings and the activity flags. It
// can run without a new Base::Initialize; with rebuildStates 0 it leaves initialised states alone.
void MSpectralAnalyzerAdvancedT<float, 1024>::InitializeSubSystems(char rebuildStates)
{
    if (sampleRate < 1.0)
        return;
    bool const active = enabled != 0;
    bool const sonogram = sonogramEnabled != 0;
    if (active || sonogram)
    {
        if (depth > 1e-10 && prefilter.IsUndefined(0.0))
            prefilterActive = 0;
        else
        {
            prefilterActive = 1;
            MEnvelopeComputer computer(prefilter);
            // 1023 steps between 1024 points put the last point exactly on maxX. Gain i thus
            // belongs to display point i, as PostProcessResults relies on.
            double const step = (prefilter.maxX - prefilter.minX) / 1023.0;
            computer.GetIncreasing(prefilterGains, prefilter.minX, step, 1024);
            // The factor is about ln(10) / 20, so exp turns decibels into a linear gain, and the
            // minus sign makes the curve a reference to be subtracted: a value of 6 at depth 1
            // gives about 0.5. Depth 0 gives 1 throughout.
            for (float& g : prefilterGains)
                g = float(std::exp(-depth * double(g) * 0.115129254758358));
        }
    }
    StateSettings settings;
    settings.time = averageLength;
    // The exponent sets the hop as a fraction of the frame: 2 gives 1 - 1/4 = 0.75 overlap, 0
    // gives none. The clamp keeps the shift within its valid range.
    settings.overlap = 1.0 - 1.0 / double(std::uint64_t(1) << std::clamp(overlapPow, 0, 30));
    settings.multiStage = superResolution;
    settings.logarithmic = logAveraging;
    for (int i = 0; i < TypeCount; ++i)
        settings.enabled[i] = char(active && curveEnabled[i] != 0);
    // The sonogram needs the average type even if that curve, or the whole spectrum, is switched
    // off.
    if (sonogram)
        settings.enabled[0] = 1;
    if (rebuildStates)
    {
        for (int i = 0; i < TypeCount; ++i)
            appliedEnabled[i] = settings.enabled[i];
        // ProcessSilence reads this copy, which changes only on a rebuild, whereas ProcessChannels
        // reads channelMode itself.
        activeChannelMode.store(channelMode.load(std::memory_order_relaxed), std::memory_order_relaxed);
        if (sonogram || active || enableWhenHidden.load(std::memory_order_relaxed) != 0)
            for (State* s : {&stateA, &stateB})
            {
                InitializeState(*s, settings);
                // InitializeState carries over the running values of processors that stay, so old
                // averages and maxima would survive the rebuild without this reset. The extra
                // states below are not reset and keep theirs.
                ResetState(*s);
            }
        for (int k = 0; k < ExtraStateCapacity; ++k)
            if (State* s = extraStates[k].load(std::memory_order_relaxed))
            {
                StateSettings own = settings;
                // A negative type enables all five; 2, for instance, enables the maximum alone.
                // The curve switches and the main switch play no part for extra states.
                for (int i = 0; i < TypeCount; ++i)
                    own.enabled[i] = char(extraTypes[k] < 0 || extraTypes[k] == i);
                InitializeState(*s, own);
            }
    }
    // The silence intake feeds states on the audio thread, where nothing may
    // be built: a state that nothing set up yet gets the silence defaults
    // here (average length 0, no overlap, every stage and type).
    StateSettings silence;
    silence.time = 0.0;
    silence.overlap = 0.0;
    for (State* s : {&stateA, &stateB})
        if (!s->IsInitialized())
            InitializeState(*s, silence);
    // A state given to AddExtraState may still be uninitialised. One that is set up is skipped, so
    // it keeps its settings and running values.
    for (int k = 0; k < ExtraStateCapacity; ++k)
        if (State* s = extraStates[k].load(std::memory_order_relaxed); s != nullptr && !s->IsInitialized())
            InitializeState(*s, silence);
    // Both flags take part in opening the audio path, so they change only after the states have
    // been set up.
    spectrumActive.store(char(active), std::memory_order_relaxed);
    sonogramActive.store(char(sonogram), std::memory_order_relaxed);
}

// Keeps only the address; the caller still owns the state. It does not set the state up, which is
// left to InitializeSubSystems, and it does not look for duplicates: a state added twice gets
// silence twice. A full table returns false and changes nothing.
bool MSpectralAnalyzerAdvancedT<float, 1024>::AddExtraState(State& state, int type)
{
    for (int k = 0; k < ExtraStateCapacity; ++k)
        if (extraStates[k].load(std::memory_order_relaxed) == nullptr)
        {
            extraTypes[k] = type;
            // The type is written before the pointer is published; the release pairs with the
            // acquire in ProcessSilence.
            extraStates[k].store(&state, std::memory_order_release);
            return true;
        }
    return false;
}

// Clears every slot that holds the state, so a single call undoes repeated additions. The old type
// stays behind until AddExtraState reuses the slot.
void MSpectralAnalyzerAdvancedT<float, 1024>::RemoveExtraState(State& state)
{
    for (auto& slot : extraStates)
        if (slot.load(std::memory_order_relaxed) == &state)
            slot.store(nullptr, std::memory_order_release);
}

MControl* MSpectralAnalyzerAdvancedT<float, 1024>::CreatePlainEditor(MControl& parent)
{
    MSpectralAnalyzerDisplayServices* const displays = MSpectralAnalyzerDisplayServices::Installed.Get();
    return displays != nullptr ? displays->CreatePlainEditor(*this, parent) : nullptr;
}

bool MSpectralAnalyzerAdvancedT<float, 1024>::AttachDisplay(MControl& display)
{
    int const n = displayCount.load(std::memory_order_relaxed);
    if (n >= DisplayCapacity)
        return false;
    // The buffers before the gate can open, and the smoothing's room before
    // the display's graphs first draw.
    PrepareForReader();
    // Room for the full 1024 points is reserved once, so later displays and width changes find it
    // already there.
    if (!smoother.IsReserved(1024))
        smoother.Reserve(1024);
    displays[n] = &display;
    // GateOpen looks at the count alone, so raising it is what lets audio in; it comes after the
    // preparation and the slot.
    displayCount.store(n + 1, std::memory_order_relaxed);
    return true;
}

// The last display moves into the gap, so the order is not kept: removing A from A, B, C leaves C,
// B. An unknown display is ignored. At count 0 the gate closes unless hidden analysis is on.
void MSpectralAnalyzerAdvancedT<float, 1024>::DetachDisplay(MControl& display)
{
    int n = displayCount.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i)
        if (displays[i] == &display)
        {
            displays[i] = displays[--n];
            displays[n] = nullptr;
            displayCount.store(n, std::memory_order_relaxed);
            return;
        }
}

// Results arrive as linear magnitudes, so the prefilter is a plain product, point by point.
void MSpectralAnalyzerAdvancedT<float, 1024>::PostProcessResults(Spectrum& spectrum)
{
    if ((spectrumActive.load(std::memory_order_relaxed) || sonogramActive.load(std::memory_order_relaxed)) &&
        prefilterActive)
        for (int i = 0; i < 1024; ++i)
            spectrum[i] *= prefilterGains[i];
}

// Turns the setting into a code for what is really offered: 0 input, 1 output, 2 side chain, 3
// input and output, 4 input and side chain, 5 output and side chain, -1 nothing. The range check
// must precede the table look-up. Setting 2 with only the input offered gives 3.
int MSpectralAnalyzerAdvancedT<float, 1024>::GetRealSource() const noexcept
{
    int const s = source.load(std::memory_order_relaxed);
    bool const input = (options & OptionInput) != 0;
    bool const side = (options & OptionSideChain) != 0;
    if (!input && !side)
        return 1;
    // A "Source" outside the list selects nothing.
    if (s < 0 || s > 5)
        return -1;
    if (input && side)
        return s;
    return input ? AdvancedAnalyzer::InputOnly[s] : AdvancedAnalyzer::SideChainOnly[s];
}

bool MSpectralAnalyzerAdvancedT<float, 1024>::GateOpen() const noexcept
{
    if (!prepared.load(std::memory_order_acquire))
        return false;
    bool const hidden = enableWhenHidden.load(std::memory_order_relaxed) != 0;
    if (!spectrumActive.load(std::memory_order_relaxed) && !sonogramActive.load(std::memory_order_relaxed) && !hidden)
        return false;
    // Hidden analysis overrides both conditions: it keeps the gate open without a display and even
    // while frozen.
    return hidden || (displayCount.load(std::memory_order_relaxed) > 0 && freeze.load(std::memory_order_relaxed) == 0);
}

void MSpectralAnalyzerAdvancedT<float, 1024>::Process(float** input, float** sideChain, float** output, int count,
                                                      int channels) noexcept
{
    if (!GateOpen() || count <= 0 || channels <= 0)
        return;
    // If the lock is not obtained, this block is left out of the analysis and the audio thread
    // moves on.
    if (!intakeLock.EnterInLine(false))
        return;
    Feed(input, sideChain, output, count, channels);
    intakeLock.ExitInLine();
}

// For owners that have input and output at different moments. Signals passed as null are ignored
// further down, so with code 3 this call fills stateA and ProcessOutput fills stateB.
void MSpectralAnalyzerAdvancedT<float, 1024>::ProcessInput(float** input, float** sideChain, int count,
                                                           int channels) noexcept
{
    Process(input, sideChain, nullptr, count, channels);
}

void MSpectralAnalyzerAdvancedT<float, 1024>::ProcessOutput(float** output, int count, int channels) noexcept
{
    Process(nullptr, nullptr, output, count, channels);
}

// Process hands over input, side chain and output as p, q and r. Target -1 marks a lone signal,
// which may be split over both states; 0 and 1 mark a pair, the first going to stateA and the
// second to stateB.
void MSpectralAnalyzerAdvancedT<float, 1024>::Feed(float** p, float** q, float** r, int count, int channels) noexcept
{
    if ((options & (OptionInput | OptionSideChain)) == 0)
    {
        ProcessChannels(r, count, channels, -1);
        return;
    }
    switch (GetRealSource())
    {
    case 0:
        ProcessChannels(p, count, channels, -1);
        break;
    case 1:
        ProcessChannels(r, count, channels, -1);
        break;
    case 2:
        ProcessChannels(q, count, channels, -1);
        break;
    case 3:
        ProcessChannels(p, count, channels, 0);
        ProcessChannels(r, count, channels, 1);
        break;
    case 4:
        ProcessChannels(p, count, channels, 0);
        ProcessChannels(q, count, channels, 1);
        break;
    case 5:
        ProcessChannels(r, count, channels, 0);
        ProcessChannels(q, count, channels, 1);
        break;
    default:
        break;
    }
}

void MSpectralAnalyzerAdvancedT<float, 1024>::FeedState(State& state, float const* samples, int count) noexcept
{
    if (samples != nullptr)
        ProcessSamples(state, samples, count);
}

void MSpectralAnalyzerAdvancedT<float, 1024>::ProcessChannels(float** channels, int samples, int channelCount,
                                                              int target) noexcept
{
    if (channels == nullptr || samples <= 0 || channelCount <= 0)
        return;
    State& into = target == 1 ? stateB : stateA;
    // With one channel the mode is ignored, since there is no channels[1] to read.
    if (channelCount == 1)
    {
        FeedState(into, channels[0], samples);
        return;
    }
    switch (channelMode.load(std::memory_order_relaxed))
    {
    case MSpectralAnalyzerChannelMode::Left:
        FeedState(into, channels[0], samples);
        return;
    case MSpectralAnalyzerChannelMode::Right:
        FeedState(into, channels[1], samples);
        return;
    case MSpectralAnalyzerChannelMode::LeftAndRight:
        if (target < 0)
        {
            FeedState(stateA, channels[0], samples);
            FeedState(stateB, channels[1], samples);
            return;
        }
        // Both states are already taken by the two signals of the pair, so left and right cannot
        // be kept apart and each signal is mixed down instead.
        break;
    case MSpectralAnalyzerChannelMode::Mix:
        break;
    default:
        return;
    }
    // Checked before any mixing: a single null channel drops the whole block for this state.
    for (int c = 0; c < channelCount; ++c)
        if (channels[c] == nullptr)
            return;
    // The mean, a stack chunk at a time.
    alignas(64) float mix[AdvancedAnalyzer::Chunk];
    float const scale = 1.0f / float(channelCount);
    // 2500 samples go in steps of 1024, 1024 and 452. The first channel is copied, not added, so
    // the buffer needs no clearing.
    for (int at = 0; at < samples; at += AdvancedAnalyzer::Chunk)
    {
        int const n = std::min(AdvancedAnalyzer::Chunk, samples - at);
        for (int i = 0; i < n; ++i)
            mix[i] = channels[0][at + i];
        for (int c = 1; c < channelCount; ++c)
            for (int i = 0; i < n; ++i)
                mix[i] += channels[c][at + i];
        for (int i = 0; i < n; ++i)
            mix[i] *= scale;
        ProcessSamples(into, mix, n);
    }
}

void MSpectralAnalyzerAdvancedT<float, 1024>::FeedSilence(State& state, int count) noexcept
{
    for (int at = 0; at < count; at += AdvancedAnalyzer::Chunk)
        ProcessSamples(state, AdvancedAnalyzer::Zeros, std::min(AdvancedAnalyzer::Chunk, count - at));
}

void MSpectralAnalyzerAdvancedT<float, 1024>::ProcessSilence(int count) noexcept
{
    if (!prepared.load(std::memory_order_acquire))
        return;
    // Stricter than GateOpen: hidden analysis alone is not enough here, the spectrum or the
    // sonogram must be active.
    if (!spectrumActive.load(std::memory_order_relaxed) && !sonogramActive.load(std::memory_order_relaxed))
        return;
    if (enableWhenHidden.load(std::memory_order_relaxed) == 0 &&
        (displayCount.load(std::memory_order_relaxed) <= 0 || freeze.load(std::memory_order_relaxed) != 0))
        return;
    // The count is tested first, so a useless call returns without having entered the lock.
    if (count <= 0 || !intakeLock.EnterInLine(false))
        return;
    FeedSilence(stateA, count);
    int const code = GetRealSource();
    bool const offered = (options & (OptionInput | OptionSideChain)) != 0;
    // stateB gets silence only where it can carry a signal: in left-and-right mode or with a pair,
    // codes 3 to 5. An unknown source gives -1 and does not count as one.
    if (activeChannelMode.load(std::memory_order_relaxed) == MSpectralAnalyzerChannelMode::LeftAndRight ||
        (offered && code >= 3))
        FeedSilence(stateB, count);
    // Feed does not touch the extra states; in this class they are fed here only.
    for (auto& slot : extraStates)
        if (State* s = slot.load(std::memory_order_acquire))
            FeedSilence(*s, count);
    intakeLock.ExitInLine();
}

void MSpectralAnalyzerAdvancedT<float, 1024>::Store(MXmlStore& store)
{
    bool const loading = store.IsLoading();
    store.Store("Enabled", enabled, char(1));
    {
        // With nothing offered the output is analysed whatever the setting
        // holds; the setting keeps its value, so that a save, load and save
        // of an owner that presets it give the same.
        int s = source.load(std::memory_order_relaxed);
        store.Store("Source", s, 3);
        source.store(s, std::memory_order_relaxed);
    }
    store.Store("Slope", slope, 3.0);
    store.Store("Gain", gain, 0.0);
    store.Store("Deharmonize", deharmonize, 0.0);
    store.Store("Decay", decay, 0.0);
    channelMode.store(AdvancedAnalyzer::StoreKeyword<MSpectralAnalyzerChannelMode::Count>(
                          store, "AnalyzerChannelMode", channelMode.load(std::memory_order_relaxed),
                          MSpectralAnalyzerChannelMode::Names, MSpectralAnalyzerChannelMode::Mix, false),
                      std::memory_order_relaxed);
    store.Store("Normalize", normalize, char(1));
    AdvancedAnalyzer::StoreAtomic(store, "Freeze", freeze, 0);
    store.Store("SuperResolution", superResolution, char(0));
    store.Store("ViewType", viewType, 0);
    store.Store("Alpha", alpha, defaultAlpha);
    store.Store("AverageLength", averageLength, 0.3);
    store.Store("Smoothness", smoothness, 0.01);
    store.Store("TimeResolution", timeResolution, 0.0);
    store.Store("PeakDetection", peakDetection, 0.0);
    store.Store("PeakDetectionThreshold", peakDetectionThreshold, -40.0);
    store.Store("MaximizedSmoothing", maximizedSmoothing, char(0));
    store.Store("LogAveraging", logAveraging, char(1));
    AdvancedAnalyzer::StoreAtomic(store, "EnableWhenHidden", enableWhenHidden, 0);
    // The smoothing width is derived from the setting and must be worked out again after a load.
    if (loading)
        UpdateSmoothness();
    if (MSpectralAnalyzerDisplayServices* const displays = MSpectralAnalyzerDisplayServices::Installed.Get())
    {
        {
            MXmlStore child(store, MStringT<60>("Zoom"));
            displays->StoreZoom(*this, child);
        }
        // The inner braces end the child before the parent checks whether it stayed empty; the
        // curves and the sonogram below follow the same order.
        store.RemoveChildIfEmpty(MStringT<60>("Zoom"));
    }
    store.Store("ResolutiondB", resolutiondB, -60);
    store.Store("FFTSizePow", fftSizePow, 12);
    // A size in points is accepted on loading as well and, being read later, wins over the
    // exponent: 4096 gives 12. Saving writes the exponent only.
    if (loading && store.GetItem().HasAttribute(MStringAndHashT<24>(MStringKey("FFTSize"))))
    {
        int size = 0;
        store.Store("FFTSize", size);
        fftSizePow = AdvancedAnalyzer::Log2Floor(size);
    }
    store.Store("OverlapPow", overlapPow, 2);
    // Likewise a count of overlapping frames: 4 gives exponent 2, hence an overlap of 0.75.
    if (loading && store.GetItem().HasAttribute(MStringAndHashT<24>(MStringKey("Overlap"))))
    {
        int overlap = 0;
        store.Store("Overlap", overlap);
        overlapPow = AdvancedAnalyzer::Log2Floor(overlap);
    }
    windowTypeSetting = AdvancedAnalyzer::StoreKeyword<MSignalWindowType::Count>(
        store, "WindowType", windowTypeSetting, MSignalWindowType::Names, MSignalWindowType::Hann, true);
    {
        MXmlStore child(store, MStringT<60>("Prefiltering"));
        prefilter.Store(child, 1);
        if (prefilter.items.GetCount() == 0)
            ResetPrefilter();
        child.Store("Depth", depth, 1.0);
    }
    // The position is the processor type, so "AP2" holds the maximum curve; reordering would
    // assign stored settings to other curves.
    static const char* const CurveNames[TypeCount] = {"AP0", "AP1", "AP2", "AP3", "AP4"};
    for (int i = 0; i < TypeCount; ++i)
    {
        {
            MXmlStore child(store, MStringT<60>(CurveNames[i]));
            child.Store("Enabled", curveEnabled[i], char(0));
            appearances[i].Store(child);
        }
        store.RemoveChildIfEmpty(MStringT<60>(CurveNames[i]));
    }
    // A load that leaves all five curves off turns the average on, so there is something to show.
    if (loading && std::none_of(curveEnabled, curveEnabled + TypeCount, [](char c) { return c != 0; }))
        curveEnabled[0] = 1;
    store.Store("ComparisonEnable", comparisonEnable, char(0));
    if (loading && store.GetItem().HasAttribute(MStringAndHashT<24>(MStringKey("ShowComparison"))))
        store.Store("ShowComparison", comparisonEnable);
    // The comparison is stored only while switched on. Saving with it off omits its data, and
    // loading such settings leaves the one in memory as it is.
    if (comparisonEnable)
    {
        MXmlStore child(store, MStringT<60>("Comparison"));
        comparison.Store(child);
        comparisonAppearance.Store(child);
    }
    {
        {
            MXmlStore child(store, MStringT<60>("Sonogram"));
            child.Store("Enabled", sonogramEnabled, char(0));
            child.Store("Alpha", sonogramAlpha, 1.0f);
        }
        store.RemoveChildIfEmpty(MStringT<60>("Sonogram"));
    }
    static const char* const ColorNames[5] = {"Color0", "Color1", "Color2", "Color3", "Color4"};
    if (loading)
    {
        // The defaults come first because the child, or single entries in it, may be absent.
        for (int i = 0; i < 5; ++i)
            colors[i] = DefaultColor(i);
        if (store.HasChild(MStringT<60>("Colors")))
        {
            MXmlStore child(store, MStringT<60>("Colors"));
            for (int i = 0; i < 5; ++i)
            {
                MStringAndHashT<24> const name{MStringT<60>(ColorNames[i])};
                if (child.GetItem().HasAttribute(name))
                {
                    MStringT<60> text;
                    child.Store(name, text);
                    colors[i] = AdvancedAnalyzer::ParseColor(text);
                }
            }
        }
    }
    else
    {
        bool differs = false;
        for (int i = 0; i < 5; ++i)
            differs = differs || !(colors[i] == DefaultColor(i));
        // All five colours are written as soon as one differs, and none otherwise.
        if (differs)
        {
            MXmlStore child(store, MStringT<60>("Colors"));
            for (int i = 0; i < 5; ++i)
            {
                MStringT<60> text = AdvancedAnalyzer::ColorText(colors[i]);
                child.Store(MStringAndHashT<24>(MStringT<60>(ColorNames[i])), text);
            }
        }
    }
}
