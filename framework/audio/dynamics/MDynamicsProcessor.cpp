/*
 * Turns detector levels into gains through a curve and multiplies the audio by them.
 * ProcessChannels forms detector blocks according to the channel link, the follower smooths them,
 * ComputeGains replaces them in place by gains, and MultiplyInto applies those to the sources.
 * Running values live in the caller's State objects, settings and curves in the processor. New
 * settings come through Initialize or as a Prepared record: Publish places it in pending,
 * TakePublished adopts it between blocks, and the record it replaces goes back through retired to
 * be freed.
 */
#include "dynamics/MDynamicsProcessor.h"

#include <algorithm>
#include <cmath>

#include "MAccelerate.h"
#include "kernels/MArrayKernels.h"
#include "text/MKeywordResolver.h"

using Shape = MDynamicsProcessor::MShapeProcessor;

const char* const Shape::Mode::Names[Shape::Mode::Count] = {"Linear", "Squared", "Logarithmic"};

MKEYWORD_PARSESTRING(Shape::Mode, Shape::Mode::Count, Shape::Mode::Squared)

namespace
{
// Keeps a level of zero away from the logarithm and the division in ComputeGains. Added to an
// ordinary float level such as 0.5 it is lost in rounding and changes nothing.
constexpr float Tiny = 1e-15f;
// Samples of the gain stage's stack scratch.
constexpr int GainChunk = 256;
// Floats of the detector scratch on the stack: one block per channel when
// the channels are partly linked (and one for their sum).
constexpr int DetectorScratch = 4096;

// An unknown mode falls back to Squared, the same law that the default cases of the switches below
// choose.
int ValidShapeMode(int mode)
{
    return mode >= 0 && mode < Shape::Mode::Count ? mode : Shape::Mode::Squared;
}

// The curve's points into the interpolation domain, in place.
void ToDomain(MEnvelope& curve, int mode)
{
    const int n = curve.items.GetCount();
    if (mode == Shape::Mode::Logarithmic)
    {
        for (int i = 0; i < n; ++i)
        {
            MEnvelopeItem& p = curve.items.Point(i);
            // The floor keeps the logarithm finite: a coordinate of 0 becomes ln(1e-30), about
            // -69.1, well inside the bounds of -690 to 690 set below. A coordinate of 0.25 becomes
            // about -1.39.
            p.x = std::log(std::max(p.x, 1e-30));
            p.y = std::log(std::max(p.y, 1e-30));
        }
        curve.minX = -690.0;
        curve.maxX = 690.0;
        curve.minY = -690.0;
        curve.maxY = 690.0;
        curve.Repair();
    }
    else if (mode == Shape::Mode::Squared)
    {
        for (int i = 0; i < n; ++i)
        {
            MEnvelopeItem& p = curve.items.Point(i);
            p.x = std::sqrt(std::max(p.x, 0.0));
            p.y = std::sqrt(std::max(p.y, 0.0));
        }
    }
    // The points were rewritten in place, so the change counter has to move; Linear mode changed
    // none of them.
    if (mode != Shape::Mode::Linear)
        curve.AdvanceChangeCounter();
}

// Initialize's treatment of the curves: the value at input 1.0 is taken
// first, then both curves go into the domain; an empty show curve becomes a
// copy of the converted curve. The caller compiles them.
void ConvertCurves(MDynamicsProcessor::Settings& s, double& atOne, bool& hasPoints)
{
    hasPoints = s.Shape.items.GetCount() > 0;
    // This must be read before the conversion: afterwards an input of 1.0 sits at x = 0 in the
    // logarithmic domain, and the y values are roots or logarithms. A curve without points counts
    // as 1.
    atOne = hasPoints ? s.Shape.Get(1.0) : 1.0;
    const int mode = ValidShapeMode(s.ShapeMode);
    ToDomain(s.Shape, mode);
    if (s.HasShowShape)
    {
        ToDomain(s.ShowShape, mode);
        // Copying after both conversions matters: a copy taken earlier would have its points
        // converted a second time.
        if (s.ShowShape.items.GetCount() == 0)
            s.ShowShape = s.Shape;
    }
}

// dst[i] *= gain[i].
// dst = source * gain (source may be dst): the product the in-place step
// forms from a copy of source.
void MultiplyInto(float* dst, const float* source, const float* gain, int n)
{
    MArray_MultiplyArraysMul_FloatPtr(dst, source, gain, n, 1.0f);
}

// Whether two blocks of n samples share any sample.
bool SharesSamples(const float* a, const float* b, int n)
{
    // The ranges are half open, so blocks that merely touch do not count: with n = 256, blocks at
    // offsets 0 and 256 share nothing.
    return a < b + n && b < a + n;
}
} // namespace

// --- the gain functions

// The three laws on either curve.
namespace MDynamicsProcessorGains
{
double Linear(MEnvelopeComputer& curve, double level)
{
    return curve.Get(level) / level;
}

// The level is a power, while the curve holds roots on both axes. For a level of 0.25 the curve is
// read at 0.5; if it answers 0.4, the gain is 0.16 / 0.25 = 0.64.
double Squared(MEnvelopeComputer& curve, double level)
{
    const double t = curve.Get(std::sqrt(level));
    return t * t / level;
}

double Logarithmic(MEnvelopeComputer& curve, double level)
{
    // Levels this low get a gain of 1, which keeps zero out of both the logarithm and the
    // division.
    if (level <= 1e-10)
        return 1.0;
    return std::exp(curve.Get(std::log(level))) / level;
}
} // namespace MDynamicsProcessorGains

double Shape::Linear(Params& p, double level)
{
    return MDynamicsProcessorGains::Linear(*p.shape, level);
}

double Shape::Squared(Params& p, double level)
{
    return MDynamicsProcessorGains::Squared(*p.shape, level);
}

double Shape::Logarithmic(Params& p, double level)
{
    return MDynamicsProcessorGains::Logarithmic(*p.shape, level);
}

// The show functions apply the same three laws to params.show, a curve that is compiled only when
// the settings have HasShowShape set.
double Shape::LinearShow(Params& p, double level)
{
    return MDynamicsProcessorGains::Linear(*p.show, level);
}

double Shape::SquaredShow(Params& p, double level)
{
    return MDynamicsProcessorGains::Squared(*p.show, level);
}

double Shape::LogarithmicShow(Params& p, double level)
{
    return MDynamicsProcessorGains::Logarithmic(*p.show, level);
}

// --- records

void MDynamicsProcessor::Settings::InitDefaults()
{
    MDynamicsProcessorFollower::Settings::InitDefaults();
    Mix = 1.0;
    InputGain = 1.0;
    OutputGain = 1.0;
    OutputGainFactor = 1.0;
    AutoGain = 0.0;
    Invert = false;
    ShapeMode = MShapeProcessor::Mode::Squared;
    HasShowShape = false;
}

void MDynamicsProcessor::State::Clear()
{
    rms.Clear();
    runningMaximum.SetWindowSize(1, 1);
    // This has to follow SetWindowSize, whose reset puts -3.4e38 here. A first value of -1 or more
    // still removes the queue's initial entry and becomes the maximum.
    runningMaximum.lastValue = -1.0f;
    levelReport.Clear(false, true);
    gainReport.Clear(false, true);
    reportCount = 0;
    detector = 0.0;
    level = 0.0;
    levelMarker = -1.0;
    blockMaximum = 0.0;
    attackCoefficient = 0.0;
    releaseCoefficient = 0.0;
    adaptiveReleaseTime = 0.0;
    counter = 0;
}

MDynamicsProcessor::Prepared::Prepared() : shapeComputer(settings.Shape), showComputer(settings.ShowShape) {}

// Does ahead of time the curve work that Initialize does for the processor's own curves. It must
// run once per record, since a second run would take roots or logarithms of points already
// converted; the flag lets Publish tell.
void MDynamicsProcessor::Prepared::Prepare()
{
    ConvertCurves(settings, shapeAtOne, shapeHasPoints);
    shapeComputer.Initialize(settings.Shape, 0, 1);
    if (settings.HasShowShape)
        showComputer.Initialize(settings.ShowShape, 0, 0);
    prepared = true;
}

// --- the processor

MDynamicsProcessor::MDynamicsProcessor() : ownShape(blank), ownShow(blank)
{
    params.shape = &ownShape;
    params.show = &ownShow;
}

MDynamicsProcessor::~MDynamicsProcessor()
{
    // A record has one owner at a time: pending, the block that takes it, current, then retired.
    // So these three deletes cannot meet the same record twice, and empty places hold null.
    delete current;
    delete pending.load(std::memory_order_acquire);
    delete retired.load(std::memory_order_acquire);
}

// Converts the curves inside the caller's settings, so they come back in the interpolation domain.
// Passing the same object again without restoring its curves would convert them twice.
void MDynamicsProcessor::Initialize(Settings& settings)
{
    MDynamicsProcessorFollower::Initialize(settings);
    double atOne = 1.0;
    bool hasPoints = false;
    ConvertCurves(settings, atOne, hasPoints);
    ownShape.Initialize(settings.Shape, 0, 1);
    if (settings.HasShowShape)
        ownShow.Initialize(settings.ShowShape, 0, 0);
    params.shape = &ownShape;
    params.show = &ownShow;
    InitializeGains(settings, atOne, hasPoints);
}

void MDynamicsProcessor::InitializeGains(const Settings& s, double atOne, bool hasPoints)
{
    mix = s.Mix;
    dry = 1.0 - s.Mix;
    inputGain = s.InputGain;
    outputGain = s.OutputGain;
    // Makes up for the curve's output at input 1.0, in proportion to AutoGain. With atOne = 0.5,
    // an AutoGain of 1 doubles the output gain, and 0.5 gives 0.5 / 0.5 + 0.5 = 1.5 times. The
    // floor of 1e-5 limits the boost for a curve that is near zero there.
    if (s.AutoGain > 1e-8 && hasPoints)
        outputGain = (s.AutoGain / std::max(atOne, 1e-5) + (1.0 - s.AutoGain)) * outputGain;
    // The input gain is part of this factor because the audio itself is never scaled by it:
    // ProcessPiece applies it to the detector only. Inverting flips the wet part and leaves the
    // dry part as it is.
    wetFactor = s.Mix * s.InputGain * s.OutputGainFactor * outputGain;
    if (s.Invert)
        wetFactor = -wetFactor;
    shapeMode = ValidShapeMode(s.ShapeMode);
    // These function pointers serve single levels; ComputeGains has its own switch for whole
    // blocks. A new mode needs a case in both.
    switch (shapeMode)
    {
    case MShapeProcessor::Mode::Linear:
        shapeFunction = &MShapeProcessor::Linear;
        showFunction = &MShapeProcessor::LinearShow;
        break;
    case MShapeProcessor::Mode::Logarithmic:
        shapeFunction = &MShapeProcessor::Logarithmic;
        showFunction = &MShapeProcessor::LogarithmicShow;
        break;
    default:
        shapeFunction = &MShapeProcessor::Squared;
        showFunction = &MShapeProcessor::SquaredShow;
        break;
    }
}

// Sizes the window and the report buffers up front. A block capacity of 0 or less leaves no report
// room, and processing then runs without reports.
void MDynamicsProcessor::PrepareState(State& state, const Capacity& capacity)
{
    ReserveState(state, capacity.window);
    const int block = std::max(capacity.block, 0);
    state.levelReport.SetCountZeroIfChanged(block);
    state.gainReport.SetCountZeroIfChanged(block);
    state.reportCount = 0;
}

// --- the hand-over

void MDynamicsProcessor::Publish(std::unique_ptr<Prepared> record)
{
    if (record == nullptr)
        return;
    // Converting and compiling the curves happens here, on the publishing side, so that taking the
    // record only sets pointers and numbers.
    if (!record->prepared)
        record->Prepare();
    // What the block handed back first, so that it may take the new record
    // at its next boundary.
    delete retired.exchange(nullptr, std::memory_order_acq_rel);
    // A record still waiting here was never taken, so the newer one replaces it and it is freed at
    // once. The exchange ensures that a record goes either to the block or to this delete, not to
    // both.
    delete pending.exchange(record.release(), std::memory_order_acq_rel);
}

// Gives the caller ownership of the waiting record, or null when there is none. While retired is
// occupied the waiting record stays in pending for a later call. A record taken here must be
// passed to Adopted, which keeps it for the destructor.
MDynamicsProcessor::Prepared* MDynamicsProcessor::TakeRecord()
{
    // The record handed back last has not been freed yet: taking another now
    // would leave the old one to be freed here.
    if (retired.load(std::memory_order_acquire) != nullptr)
        return nullptr;
    return pending.exchange(nullptr, std::memory_order_acq_rel);
}

// Call this only after params has left the previous record, because Publish may free that record
// as soon as it is stored in retired. A plain store is enough: TakeRecord has just seen retired
// empty, and only this method fills it. The first record adopted has no predecessor and leaves
// retired null.
void MDynamicsProcessor::Adopted(Prepared* record)
{
    Prepared* previous = current;
    current = record;
    if (previous != nullptr)
        retired.store(previous, std::memory_order_release);
}

// params now points into the record, so the record has to live as long as it is in use; Adopted
// ensures that by holding it as current.
void MDynamicsProcessor::InitializeFrom(Prepared& record)
{
    MDynamicsProcessorFollower::Initialize(record.settings);
    params.shape = &record.shapeComputer;
    params.show = &record.showComputer;
    InitializeGains(record.settings, record.shapeAtOne, record.shapeHasPoints);
}

bool MDynamicsProcessor::TakePublished()
{
    Prepared* record = TakeRecord();
    if (record == nullptr)
        return false;
    InitializeFrom(*record);
    Adopted(record);
    return true;
}

// --- the block

namespace
{
// The smaller buffer decides, so one sample count fits both reports.
int ReportRoom(const MDynamicsProcessor::State& state)
{
    return std::min(state.levelReport.GetCount(), state.gainReport.GetCount());
}
} // namespace

// x holds detector levels on entry and gains on return. Each piece overwrites the reports, so they
// end up describing the last one: 700 samples with room for 256 run as 256, 256 and 188, and
// reportCount ends at 188.
void MDynamicsProcessor::ProcessSamples(State& state, float* x, int count)
{
    if (count <= 0)
        return;
    const int room = ReportRoom(state);
    const bool report = (keepLevel || keepGain) && room > 0;
    if (!report)
        state.reportCount = 0;
    const int piece = report ? room : count;
    for (int done = 0; done < count; done += piece)
        ProcessSamplesPiece(state, x + done, std::min(piece, count - done), report);
}

void MDynamicsProcessor::ProcessSamplesPiece(State& state, float* x, int count, bool report)
{
    if (useFollower)
        ProcessFollower(state, x, count);
    else
    {
        // Without the follower the levels are used as they come, and zero or negative values are
        // raised to Tiny so that the curve and the division get a positive number.
        for (int i = 0; i < count; ++i)
            x[i] = std::max(x[i], Tiny);
        state.level = x[count - 1];
    }
    FinishPiece(state, x, count, report);
}

void MDynamicsProcessor::FinishPiece(State& state, float* x, int count, bool report)
{
    // ReportLevels runs first, as an argument, and copies the levels out before ComputeGains
    // overwrites them with gains.
    ComputeGains(x, count, ReportLevels(state, x, count, report));
}

// Returns where ComputeGains should write the reported gains, or null when none are kept. The
// sample count is set even if only one of the two reports is on.
float* MDynamicsProcessor::ReportLevels(State& state, const float* x, int count, bool report)
{
    if (!report)
        return nullptr;
    if (keepLevel)
        std::copy(x, x + count, state.levelReport.GetData());
    state.reportCount = count;
    return keepGain ? state.gainReport.GetData() : nullptr;
}

void MDynamicsProcessor::FinishPieces(State& first, float* x, bool reportFirst, State& second, float* y,
                                      bool reportSecond, int count)
{
    float* const firstGains = ReportLevels(first, x, count, reportFirst);
    float* const secondGains = ReportLevels(second, y, count, reportSecond);
    // Every step of the gains is one sample's own, so two pieces side by
    // side take one pass, with its set-up paid once.
    if (y == x + count && firstGains == nullptr && secondGains == nullptr)
        ComputeGains(x, 2 * count, nullptr);
    else
    {
        ComputeGains(x, count, firstGains);
        ComputeGains(y, count, secondGains);
    }
}

// Replaces the levels in x by the factors for the audio, 256 samples at a time to bound the stack
// scratch. The level array keeps each input, because v is overwritten by the curve's output and
// the division still needs it.
void MDynamicsProcessor::ComputeGains(float* x, int count, float* gains)
{
    MEnvelopeComputer& curve = *params.shape;
    const float wet = static_cast<float>(wetFactor);
    const float dryPart = static_cast<float>(dry);
    const float mixPart = static_cast<float>(mix);
    float level[GainChunk];
    for (int first = 0; first < count; first += GainChunk)
    {
        int n = std::min(GainChunk, count - first);
        float* v = x + first;
        for (int i = 0; i < n; ++i)
            level[i] = v[i] + Tiny;
        switch (shapeMode)
        {
        case MShapeProcessor::Mode::Linear:
            curve.GetByIndices(v, level, n);
            break;
        case MShapeProcessor::Mode::Logarithmic:
            MArray_Log_FloatPtr(v, level, n);
            curve.GetByIndices(v, v, n);
            MArray_Exp_FloatPtr(v, v, n);
            break;
        default:
            // Mirrors Squared for a block: take the root, read the curve, square the result.
            vvsqrtf(v, level, &n);
            curve.GetByIndices(v, v, n);
            for (int i = 0; i < n; ++i)
                v[i] *= v[i];
            break;
        }
        for (int i = 0; i < n; ++i)
        {
            const float g = v[i] / level[i];
            // The reported gain contains the mix but no input gain, output gain or inversion. With
            // a mix of 0.5, g = 0.2 is reported as 0.2 * 0.5 + 0.5 = 0.6.
            if (gains != nullptr)
                gains[first + i] = g * mixPart + dryPart;
            v[i] = g * wet + dryPart;
        }
    }
}

void MDynamicsProcessor::ProcessChannels(float** detector, float** outputs, int count, int channels, State** states,
                                         double channelLink)
{
    // Using the outputs as sources applies the gains in place.
    ProcessChannels(detector, outputs, outputs, count, channels, states, channelLink);
}

void MDynamicsProcessor::ProcessChannels(float** detector, float** sources, float** outputs, int count, int channels,
                                         State** states, double channelLink)
{
    if (count <= 0 || channels <= 0)
        return;
    // Channels beyond MaxChannels are neither measured nor written.
    const int c = std::min(channels, MaxChannels);
    // A link outside 0 .. 1 would weigh channels negatively.
    const double link = channelLink >= 0.0 ? std::min(channelLink, 1.0) : 0.0;
    // A full link drives all channels from states[0], and the other states stand still. A single
    // channel that is not fully linked runs as independent, since it has no other channel to
    // weigh.
    const bool fullLink = std::fabs(link - 1.0) < 1e-10;
    const bool independent = !fullLink && (c == 1 || std::fabs(link) < 1e-10);
    reportChannelCount = fullLink ? 1 : c;
    const int advancing = fullLink ? 1 : c;

    // Pieces fit the stack scratch and the report buffers.
    const int blocks = fullLink || independent ? 1 : c + 1;
    // A partial link keeps c channel blocks and their sum in the scratch at once. Two channels
    // need three blocks, so a piece is at most 4096 / 3 = 1365 samples, or StackBlock if that is
    // smaller.
    int piece = std::min(StackBlock, DetectorScratch / blocks);
    const bool reports = keepLevel || keepGain;
    if (reports)
        for (int k = 0; k < advancing; ++k)
        {
            const int room = ReportRoom(*states[k]);
            // A state without report room does not shorten the pieces; ProcessPiece runs it
            // without reports.
            if (room > 0)
                piece = std::min(piece, room);
        }

    float scratch[DetectorScratch];
    // A block of one piece is that piece, its maximum the block's.
    if (count <= piece)
    {
        ProcessPiece(detector, sources, outputs, count, c, states, fullLink, independent, link, scratch);
        return;
    }
    float* d[MaxChannels];
    float* i[MaxChannels];
    float* o[MaxChannels];
    double maxima[MaxChannels];
    // Each piece leaves its own maximum in the state, so the largest is gathered here and written
    // back after the last piece.
    std::fill(maxima, maxima + advancing, -3.4e38);
    for (int done = 0; done < count; done += piece)
    {
        const int n = std::min(piece, count - done);
        for (int k = 0; k < c; ++k)
        {
            d[k] = detector[k] + done;
            i[k] = sources[k] + done;
            o[k] = outputs[k] + done;
        }
        ProcessPiece(d, i, o, n, c, states, fullLink, independent, link, scratch);
        for (int k = 0; k < advancing; ++k)
            maxima[k] = std::max(maxima[k], states[k]->blockMaximum);
    }
    // The block's maximum over all its pieces.
    if (useFollower && count > piece)
        for (int k = 0; k < advancing; ++k)
            states[k]->blockMaximum = maxima[k];
}

void MDynamicsProcessor::ProcessPiece(float** d, float** src, float** o, int n, int c, State** states, bool fullLink,
                                      bool independent, double link, float* scratch)
{
    const double g = inputGain;
    // Reports are kept when the state has room for the piece.
    auto reportFor = [&](State& s)
    {
        // Unlike ProcessSamples, this does not split the block further: the whole piece must fit
        // or no report is kept.
        return (keepLevel || keepGain) && ReportRoom(s) >= n;
    };
    auto run = [&](State& s, float* x)
    {
        const bool report = reportFor(s);
        if (!report)
            s.reportCount = 0;
        ProcessSamplesPiece(s, x, n, report);
    };

    if (fullLink)
    {
        float* x = scratch;
        // The detector is the mean square times the squared input gain. Samples of 0.6 and 0.8
        // with a gain of 1 give (0.36 + 0.64) / 2 = 0.5.
        if (useFollower)
            MArray_SumSquaresAndMultiply_FloatPtr(x, d, c, n, static_cast<float>(g * g / c));
        else
        {
            std::copy(d[0], d[0] + n, x);
            for (int k = 1; k < c; ++k)
                vDSP_vadd(x, 1, d[k], 1, x, 1, static_cast<vDSP_Length>(n));
            const float scale = static_cast<float>(g / c);
            MArray_Multiply_FloatPtr(x, x, n, scale);
        }
        run(*states[0], x);
        // x holds gains by now and the detectors are no longer needed, so an output may overwrite
        // a detector channel.
        for (int k = 0; k < c; ++k)
            MultiplyInto(o[k], src[k], x, n);
        return;
    }
    if (independent)
    {
        float* x = scratch;
        int k = 0;
        // Two channels' followers run in one pass (ProcessFollowers) when the
        // second channel's detector can be formed before the first output
        // changes: the levels, reports and gains are those of one channel
        // after the other.
        const float gain2 = static_cast<float>(g * g);
        // The first pair that fails a test ends this loop, and the remaining channels go one by
        // one below. With three channels, 0 and 1 can pair up and 2 runs alone.
        for (; useFollower && k + 1 < c && 2 * n <= DetectorScratch && !SharesSamples(d[k + 1], o[k], n); k += 2)
        {
            float* const x1 = scratch + n;
            MArray_MultiplyArraysMul_FloatPtr(x, d[k], d[k], n, gain2);
            MArray_MultiplyArraysMul_FloatPtr(x1, d[k + 1], d[k + 1], n, gain2);
            State& s0 = *states[k];
            State& s1 = *states[k + 1];
            const bool report0 = reportFor(s0);
            const bool report1 = reportFor(s1);
            if (!report0)
                s0.reportCount = 0;
            if (!report1)
                s1.reportCount = 0;
            ProcessFollowers(*this, s0, x, *this, s1, x1, n);
            FinishPieces(s0, x, report0, s1, x1, report1, n);
            MultiplyInto(o[k], src[k], x, n);
            MultiplyInto(o[k + 1], src[k + 1], x1, n);
        }
        for (; k < c; ++k)
        {
            if (useFollower)
                MArray_MultiplyArraysMul_FloatPtr(x, d[k], d[k], n, static_cast<float>(g * g));
            else
            {
                const float scale = static_cast<float>(g);
                MArray_Multiply_FloatPtr(x, d[k], n, scale);
            }
            run(*states[k], x);
            MultiplyInto(o[k], src[k], x, n);
        }
        return;
    }
    // Partly linked: channel k weighs itself by w0 and every other channel by
    // w1, that is all channels by w1 and itself by w0 - w1 more. Every
    // detector is formed before any output changes, so a detector channel
    // may be an output channel.
    const double g2 = g * g;
    // For two channels, a link of 0.5 and a gain of 1, w1 is 0.25 and own is 0.75 - 0.25 = 0.5.
    // Each detector's weights then add up to 0.75 + 0.25 = 1, so linking does not change the level
    // of equal channels.
    const double w1 = link / c * g2;
    const double own = (1.0 - link + link / c) * g2 - w1;
    // The sum lies behind the c channel blocks, in the extra block that ProcessChannels allowed
    // for.
    float* sum = scratch + static_cast<std::ptrdiff_t>(c) * n;
    if (useFollower)
        MArray_SumSquaresAndMultiply_FloatPtr(sum, d, c, n, static_cast<float>(w1));
    else
    {
        std::copy(d[0], d[0] + n, sum);
        for (int k = 1; k < c; ++k)
            vDSP_vadd(sum, 1, d[k], 1, sum, 1, static_cast<vDSP_Length>(n));
        const float scale = static_cast<float>(w1);
        MArray_Multiply_FloatPtr(sum, sum, n, scale);
    }
    for (int k = 0; k < c; ++k)
    {
        float* x = scratch + static_cast<std::ptrdiff_t>(k) * n;
        // Every channel starts from the shared sum and adds only its own extra share, which avoids
        // weighing all channels again for each one.
        std::copy(sum, sum + n, x);
        if (useFollower)
            MArray_MultiplyArraysMulAdd_FloatPtr(x, d[k], d[k], n, static_cast<float>(own));
        else
            MArray_MultiplyAdd_FloatPtr(x, d[k], n, static_cast<float>(own));
    }
    for (int k = 0; k < c; ++k)
    {
        float* x = scratch + static_cast<std::ptrdiff_t>(k) * n;
        run(*states[k], x);
        MultiplyInto(o[k], src[k], x, n);
    }
}

// Moves the detector on by count samples of zero input without touching any audio. As in
// ProcessSamples, the reports end up describing the last piece.
void MDynamicsProcessor::ProcessSamplesSilence(State& state, int count)
{
    if (count <= 0)
        return;
    const int room = ReportRoom(state);
    const bool report = (keepLevel || keepGain) && room > 0;
    if (!report)
        state.reportCount = 0;
    const int piece = report ? room : count;
    for (int done = 0; done < count; done += piece)
        ProcessSilencePiece(state, std::min(piece, count - done), report);
}

void MDynamicsProcessor::ProcessSilencePiece(State& state, int count, bool report)
{
    float levels[GainChunk];
    for (int first = 0; first < count; first += GainChunk)
    {
        const int n = std::min(GainChunk, count - first);
        // The follower writes its levels over this buffer, so the zeros are laid down again for
        // every chunk.
        std::fill(levels, levels + n, 0.0f);
        if (useFollower)
            ProcessFollower(state, levels, n);
        if (report && keepLevel)
            std::copy(levels, levels + n, state.levelReport.GetData() + first);
    }
    if (!useFollower)
        state.level = 0.0;
    if (report)
    {
        // No gains are computed for silence; the report shows 1 throughout.
        if (keepGain)
            std::fill(state.gainReport.GetData(), state.gainReport.GetData() + count, 1.0f);
        state.reportCount = count;
    }
}

// Fills the reports with level 0 and gain 1 while the detector stands still, unlike
// ProcessSamplesSilence, which advances it. A negative count is taken as 0, and a count beyond the
// report room is cut to it.
void MDynamicsProcessor::GenerateNullReports(State& state, int count)
{
    reportChannelCount = 1;
    const int n = std::min(std::max(count, 0), ReportRoom(state));
    if (!(keepLevel || keepGain) || n <= 0)
    {
        state.reportCount = 0;
        return;
    }
    if (keepLevel)
        std::fill(state.levelReport.GetData(), state.levelReport.GetData() + n, 0.0f);
    if (keepGain)
        std::fill(state.gainReport.GetData(), state.gainReport.GetData() + n, 1.0f);
    state.reportCount = n;
}
