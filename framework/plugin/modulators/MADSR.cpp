/*
 * Turns envelope settings into a curve over time in samples and plays it for each voice, with a
 * tremolo subtracted from the level. Settings go from edited to processing, and Initialize builds
 * the stage times and the curve from them into shared. Start copies shared into a voice's State,
 * GetT reads and advances that voice, and Stop only arms a countdown that GetT runs down before it
 * enters the release. A settings change therefore needs Initialize, and a voice takes over the new
 * shared state at its next Start.
 */
#include "modulators/MADSR.h"

#include <algorithm>
#include <cmath>

#include "common/MRand.h"
#include "modulators/MOscillator.h"
#include "threads/MLock.h"
#include "threads/MSynchronizer.h"
#include "xml/MXmlStore.h"

// Rates are base-10 logarithms of cycles per second: -2 is 0.01, 2 is 100 and the default is 6.
// SetTempo turns them back with pow.
double const MADSR::MinTremoloRate = -2.0;
double const MADSR::MaxTremoloRate = 2.0;
double const MADSR::DefTremoloRate = std::log10(6.0);
// Indexed by the same enumerators as edited and processing, so the order must follow theirs. Store
// passes the same values as the defaults of its entries.
double const MADSR::Defaults[SettingCount] = {0.0, 0.01, 0.0, 0.01, 0.05, 0.0, 0.5,
                                              0.0, 1.0,  0.0, 0.0,  0.0,  0.0, std::log10(6.0)};

namespace
{

constexpr double Never = -1e50;
constexpr double NoRelease = 1e50;

// What a state's evaluator compiles before it is first started.
MEnvelope& EmptyCurve()
{
    static MEnvelope empty;
    return empty;
}

// Takes ownership of point: the list holds it once Add succeeds, and if Add throws, it is deleted
// before the exception goes on.
void AddPoint(MEnvelope& envelope, MEnvelopeItem* point)
{
    try
    {
        envelope.items.Add(point);
    }
    catch (...)
    {
        delete point;
        throw;
    }
}

void SetPoints(MEnvelope& envelope, std::initializer_list<MEnvelopeItem> points)
{
    envelope.items.Clear();
    for (MEnvelopeItem const& p : points)
        AddPoint(envelope, new MEnvelopeItem(p));
    envelope.RefreshBoundPoints();
    envelope.AdvanceChangeCounter();
}

} // namespace

MADSR::MSharedState::MSharedState()
    : delayEnd(Never), attackEnd(Never), decayStart(Never), sustainStart(Never), releaseStart(Never), releaseEnd(Never),
      tremoloFadeInRate(Never), tremoloFadeOutRate(Never), curve(EmptyCurve())
{
    // Room for the longest standard curve (every stage point present), so
    // that a rebuild in the block and a voice started on the audio thread
    // allocate nothing.
    curve.ReserveForPoints(StandardPointCount);
}

MADSR::MADSR()
    : tremoloShape(std::make_unique<MOscillator>()),
      tempoChange(onTempoChange, MOnNotifyParams(&MEventProcessor::Global, nullptr))
{
    for (int i = 0; i < SettingCount; ++i)
        edited[i] = processing[i] = Defaults[i];
    // The spare list starts full, so that the first standard curve can take its points from here.
    sparePoints.SetCount(StandardPointCount, false);
    ResetAttackShape();
    ResetReleaseShape();
    presetManager.Initialize(*this, "MADSR", nullptr, MStringT<60>());
    // The tremolo shape is made here rather than when a voice starts, so
    // that the audio thread never creates it.
    tremoloTable = tremoloShape->GetTable();
    tremoloShape->Initialize();
}

MADSR::~MADSR() = default;

// Copies the values only. The stage times and the curve stay as they were until Initialize runs.
void MADSR::InitializeByEdited()
{
    for (int i = 0; i < SettingCount; ++i)
        processing[i] = edited[i];
}

void MADSR::ResetAttackShape()
{
    // The attack rises to 1 halfway and settles at 0.5, which is the level held until the release.
    SetPoints(attackShape, {MEnvelopeItem(attackShape.minX, 0.0, 0.0), MEnvelopeItem(0.5, 1.0, 0.0),
                            MEnvelopeItem(attackShape.maxX, 0.5, 0.0)});
}

void MADSR::ResetReleaseShape()
{
    releaseShape.minX = 0.0;
    releaseShape.maxX = 1.0;
    SetPoints(releaseShape, {MEnvelopeItem(0.0, 1.0, 0.0), MEnvelopeItem(1.0, 0.0, 0.0)});
}

void MADSR::SetLock(MSynchronizer* synchronizer)
{
    lock = synchronizer;
    // The oscillator gets the same synchronizer as the envelope, so both work under one lock.
    tremoloShape->SetRenderLock(synchronizer);
}

double MADSR::Quantized(double seconds) const
{
    // The result depends on the current tempo, which is why SetTempo rebuilds the curve when tempo
    // sync is on.
    return MADSRTempoSync::Quantize(adsrTempoSync, seconds, tempo);
}

void MADSR::Initialize()
{
    MLockerT<1> locker(lock);
    // Reading and clearing the flag in one step means that a change arriving during the rebuild
    // sets it again and is picked up by the next call.
    if (tremoloShape->changed.exchange(0) != 0)
        tremoloShape->Initialize();
    // The order matters: this call fills target and tremoloActive, the next line prepares the
    // playable curve from target, and SetTempo then reads tremoloActive. Passing the current tempo
    // to SetTempo gives a difference of zero, so it doesn't call back into Initialize.
    Initialize(shared, curve, processing);
    shared.curve.Initialize(curve, 0, 0);
    SetTempo(shared, tempo);
}

// Computes the stage times in samples, then the curve through them. At 48000 Hz, with Quantized
// leaving the times unchanged, an attack of 0.01 s, no delay or hold, a decay of 0.05 s and a
// release of 0.1 s give attackEnd = decayStart = 480, sustainStart = 2880, releaseStart = 5280 and
// releaseEnd = 10080.
void MADSR::Initialize(MSharedState& s, MEnvelope& target, ParameterSet const& p)
{
    MLockerT<1> locker(lock);
    double const sr = sampleRate;
    double const attack = Quantized(p[Attack]) * sr;
    double const release = Quantized(p[Release]) * sr;
    if (customShape == 0)
    {
        s.delayEnd = Quantized(p[Delay]) * sr;
        s.attackEnd = s.delayEnd + attack;
        // A hold that is switched on lasts at least a thousandth of the attack. Zero hold makes
        // decayStart equal attackEnd, and BuildStandardCurve then leaves out the hold point.
        double const hold = p[Hold] > 1e-10 ? std::max(attack * 0.001, Quantized(p[Hold]) * sr) : 0.0;
        s.decayStart = s.attackEnd + hold;
        // At least one sample, so that the sustain never begins at time zero.
        s.sustainStart = std::max(s.decayStart + Quantized(p[Decay]) * sr, 1.0);
        // The stretch before releaseStart is a plateau at the sustain level. GetT parks the
        // playhead in it, so a step that overshoots sustainStart still has room to land there.
        s.releaseStart = s.sustainStart + Quantized(0.05) * sr;
        s.releaseEnd = s.releaseStart + release;
        BuildStandardCurve(target, s, p);
    }
    else
    {
        s.delayEnd = 0.0;
        // A custom shape has no delay, hold or decay of its own, so these stages all collapse onto
        // the end of the attack.
        s.attackEnd = s.decayStart = s.sustainStart = std::max(attack, 1.0);
        s.releaseStart = s.sustainStart + 0.05 * sr;
        s.releaseEnd = s.releaseStart + release;
        BuildCustomCurve(target, s);
    }
    s.tremoloActive = p[Tremolo] > 1e-5 ? 1 : 0;
    // Per sample, so that the tremolo fades out over the length of the release.
    s.tremoloFadeOutRate = 1.0 / std::max(release, 1.0);
    target.AdvanceChangeCounter();
}

void MADSR::BuildStandardCurve(MEnvelope& target, MSharedState const& s, ParameterSet const& p)
{
    double const smoothing = p[Smoothing];
    // Eight is the most the calls below can add: start, end of delay, peak, end of hold, sustain,
    // two around the release start, and the end.
    MEnvelopeItem stage[8];
    int n = 0;
    auto const add = [&](double x, double y, double curvature, double smooth1, double smooth2)
    {
        MEnvelopeItem& point = stage[n++];
        point = MEnvelopeItem(x, y, curvature);
        // Both flags are cleared because the two smoothing widths are set separately: the sustain
        // point has smoothing in the first and zero in the second.
        point.flags = static_cast<unsigned char>(
            point.flags & ~(MEnvelopeItem::SymmetricSmoothing | MEnvelopeItem::SymmetricWidthLimits));
        point.smoothX1 = smooth1;
        point.smoothX2 = smooth2;
    };
    add(0.0, 0.0, -p[AttackShape], 0.0, 0.0);
    if (s.delayEnd > 0.0)
        add(s.delayEnd, 0.0, -p[AttackShape], smoothing, smoothing);
    add(s.attackEnd, 1.0, p[DecayShape], smoothing, smoothing);
    if (s.attackEnd < s.decayStart - 1e-10)
        add(s.decayStart, p[HoldLevel], p[DecayShape], smoothing, smoothing);
    // With sustain and hold level both at 1 the curve is flat from the peak to the release, and
    // the point would add nothing.
    if (std::fabs(p[Sustain] - 1.0) >= 1e-10 || std::fabs(p[HoldLevel] - 1.0) >= 1e-10)
        add(s.sustainStart, p[Sustain], 0.0, smoothing, 0.0);
    add(s.releaseStart - 1e-10, p[Sustain], p[ReleaseShape], 0.0, 0.0);
    // GetT scales the release by the level wanted over the curve's value at releaseStart. With a
    // sustain near zero there would be nothing to scale, so the release starts from 0.5 instead: a
    // voice let go at 0.7 gets the factor 1.4 and continues from 0.7.
    if (p[Sustain] < 1e-5)
        add(s.releaseStart, 0.5, p[ReleaseShape], 0.0, 0.0);
    add(s.releaseEnd, 0.0, 0.0, 0.0, 0.0);
    // The point objects are reused, and a stage point that appears or goes
    // moves between the curve and the spare list, so that rebuilding after
    // automation (on the audio thread) allocates nothing.
    MEnvelope::PointList& points = target.items;
    while (points.GetCount() > n)
        ParkLastPoint(points);
    while (points.GetCount() < n)
    {
        if (sparePoints.GetCount() == 0)
        {
            AddPoint(target, new MEnvelopeItem());
            continue;
        }
        // Handed over before the spare list lets go, so that it always has
        // one owner.
        int const last = sparePoints.GetCount() - 1;
        points.Add(&sparePoints.Point(last));
        sparePoints.Delete(last, true);
    }
    for (int i = 0; i < n; ++i)
        points.Point(i) = stage[i];
    target.minX = 0.0;
    target.maxX = s.releaseEnd;
    target.RefreshBoundPoints();
}

// Moves the curve's last point to the spare list without destroying it. When that list already
// holds StandardPointCount points, the point is deleted instead, which bounds the list.
void MADSR::ParkLastPoint(MEnvelope::PointList& points)
{
    int const last = points.GetCount() - 1;
    if (sparePoints.GetCount() < StandardPointCount)
    {
        sparePoints.Add(&points.Point(last));
        points.Delete(last, true);
    }
    else
        points.Delete(last);
}

void MADSR::BuildCustomCurve(MEnvelope& target, MSharedState const& s)
{
    // The standard curve's points go back to the spare list first, so that
    // returning to the standard shape finds them there.
    while (target.items.GetCount() > 0 && sparePoints.GetCount() < StandardPointCount)
        ParkLastPoint(target.items);
    target = attackShape;
    target.MultiplyX(s.attackEnd, 1);
    target.minX = 0.0;
    target.maxX = s.releaseEnd;
    MEnvelope tail(releaseShape);
    // The release shape is stretched to the release length in samples and then moved to begin at
    // releaseStart.
    tail.MultiplyX(s.releaseEnd - s.releaseStart, 1);
    tail.Move(MVector2DT<double>(s.releaseStart, 0.0), 1);
    int const count = target.items.GetCount();
    if (count > 0 && tail.items.GetCount() > 0)
    {
        double const first = tail.items.Point(0).y;
        double const last = target.items.Point(count - 1).y;
        // Joins the two shapes at the same level: an attack ending at 0.5 and a release beginning
        // at 1 scale the tail by 0.5. When either level is near zero the ratio is useless, and the
        // tail keeps its height.
        if (first >= 1e-5 && last >= 1e-5)
            tail.MultiplyY(last / first, 0);
    }
    tail.NormalizeY(1);
    // The points are copied because tail is a local envelope and its own points go with it.
    for (int i = 0; i < tail.items.GetCount(); ++i)
        AddPoint(target, new MEnvelopeItem(tail.items.Point(i)));
    target.RepairFull();
}

// Stores the tempo and derives a state's tremolo rate, depth and fade from it, all per sample. It
// reads tremoloActive, so that must be set first.
void MADSR::SetTempo(MSharedState& s, double bpm)
{
    double const previous = tempo;
    // Stored before Initialize is called below: Quantized reads it, and the nested SetTempo then
    // sees no difference, which ends the recursion.
    tempo = bpm;
    if (std::fabs(bpm - previous) >= 1e-10)
    {
        if (adsrTempoSync != MADSRTempoSync::Off)
            Initialize();
        tempoChange.QueueOnce();
    }
    if (s.tremoloActive == 0)
    {
        s.tremoloRate = 0.0;
        s.tremoloDepth = 0.0;
        s.tremoloFadeInRate = 1.0;
        s.tremoloFadeOutRate = 1.0;
        return;
    }
    // A state with overridden set uses its own tremolo and sustain values in place of the shared
    // settings.
    bool const over = s.overridden != 0;
    double const rate = over ? s.overrideTremoloRate : processing[TremoloRate];
    double const depth = over ? s.overrideTremoloDepth : processing[Tremolo];
    double const sustain = over ? s.overrideSustain : processing[Sustain];
    double fadeIn = over ? s.overrideTremoloFadeIn : processing[TremoloFadeIn];
    double const sr = sampleRate;
    if (!(sr > 0.0))
        s.tremoloRate = 0.0;
    else if (bpm >= 0.0 && tremoloTempoSync > 0 && tremoloTempoSync < MTempoSync::Count)
        s.tremoloRate = MTempoSync::CyclesPerWholeNote(tremoloTempoSync) * bpm / (240.0 * sr);
    else
        s.tremoloRate = std::pow(10.0, rate) / sr;
    s.tremoloDepth = tremoloBySustain != 0 ? depth * sustain : depth;
    if (tremoloRandomPhase != 0)
        fadeIn = std::max(fadeIn, 0.02);
    // The lower bound of one sample caps the rate at 1, which Start recognises as no fade-in.
    s.tremoloFadeInRate = 1.0 / std::max(fadeIn * sr, 1.0);
}

// Finds the time in the attack at which the curve reaches level, so that a retriggered voice can
// go on from where it sounds. A straight attack is solved directly: level 0.5 between 0 and 480
// gives 240. Otherwise the range is halved repeatedly, which relies on the curve rising; 20
// halvings narrow 480 samples to less than a thousandth of a sample.
double MADSR::AttackPositionOf(State& s, double level)
{
    double lo = s.delayEnd;
    double hi = s.attackEnd;
    int steps = 20;
    if (customShape == 0)
    {
        if (std::fabs(processing[AttackShape]) < 1e-10)
            return s.delayEnd + (s.attackEnd - s.delayEnd) * level;
    }
    else
    {
        // A custom attack that doesn't end above its start gives the search no rise to follow, so
        // the voice begins at time 0.
        if (!(s.curve.Get(s.attackEnd) > s.curve.Get(0.0)))
            return 0.0;
        steps = 40;
    }
    for (int i = 0; i < steps; ++i)
    {
        double const mid = (lo + hi) * 0.5;
        if (s.curve.Get(mid) < level)
            lo = mid;
        else
            hi = mid;
    }
    return (lo + hi) * 0.5;
}

// Starts or retriggers a voice. The previous position decides where it begins, so g is worked out
// before the release and tremolo fields are reset; GetT still needs their old values to give the
// current level.
void MADSR::Start(State& s, double offset, MVoiceInfo const*)
{
    static_cast<MSharedState&>(s) = shared;
    double const p = s.time;
    double g;
    // A voice that has a delay, has finished or is outside its curve begins from silence. The
    // negative time makes GetT return 0 until offset samples have passed.
    if (s.delayEnd >= 1.0 || s.finished != 0 || p <= -1e10 || p >= s.releaseEnd)
        g = -offset;
    else if (p >= s.decayStart)
        g = AttackPositionOf(s, GetT(s, 0.0));
    else
        g = std::max(-offset, p);
    s.released = 0;
    s.releasePending = 0;
    s.finished = 0;
    s.tremoloFadingIn = s.tremoloAmount < 0.5 ? 1 : 0;
    s.timeToRelease = NoRelease;
    s.releaseScale = 1.0;
    s.tremoloPhase = 0.0;
    s.tremoloAmount = 0.0;
    s.time = g;
    if (tremoloRandomPhase != 0)
    {
        // Voices carry no generator of their own: every voice draws from the
        // shared one, whose draws are atomic.
        std::uint32_t r = MRandT<MRandBase, unsigned int>::Global.Get();
        if (r == 0xFFFFFFFFu)
            r = 0;
        // Dividing by 2^32 gives a phase from 0 up to but not including 1: 0x40000000 becomes
        // 0.25.
        s.tremoloPhase = static_cast<double>(r) * (1.0 / 4294967296.0);
    }
    else if (s.sustainStart < 1e-5)
        s.tremoloPhase = 0.5;
    // A fade-in shorter than two samples counts as none, and the tremolo starts at full strength.
    s.tremoloAmount = s.tremoloFadeInRate > 0.5 ? 1.0 : 0.0;
}

// Asks for the release without entering it, as GetT makes the switch. Repeated calls are ignored,
// so the first one sets the moment. A voice outside its curve is marked finished at once.
void MADSR::Stop(State& s, double offset, char immediate, MVoiceInfo const*)
{
    if (s.released != 0 || s.releasePending != 0 || s.finished != 0)
        return;
    if (s.time <= -1e10 || s.time >= s.releaseEnd)
    {
        s.finished = 1;
        return;
    }
    s.releasePending = 1;
    if (immediate != 0 && immediateRelease != 0)
        s.timeToRelease = offset;
    else
        s.timeToRelease = offset + std::max(0.0, s.sustainStart - s.time);
}

// Interpolates linearly between neighbouring table entries. Reading i + 1 means the table needs
// one entry beyond TremoloTableLength, and the phase must not be negative, which Wrapped ensures
// as it advances.
float MADSR::TremoloShapeAt(double phase) const
{
    if (tremoloTable == nullptr)
        return 0.0f;
    double const scaled = phase * TremoloTableLength;
    double const whole = std::floor(scaled);
    int const i = static_cast<int>(static_cast<long long>(whole) % TremoloTableLength);
    float const f = static_cast<float>(scaled - whole);
    float const a = tremoloTable[i];
    float const b = tremoloTable[i + 1];
    return a + (b - a) * f;
}

namespace
{

double Wrapped(double phase)
{
    // Using floor brings negative phases into 0..1 as well: 1.25 becomes 0.25 and -0.25 becomes
    // 0.75.
    return phase - std::floor(phase);
}

} // namespace

// Returns the level at the current time, then advances the voice by dt samples. It doesn't set
// finished; a time at or past releaseEnd is how Start and Stop recognise a voice that has played
// out.
double MADSR::GetT(State& s, double dt)
{
    if (s.time < 0.0)
    {
        s.time += dt;
        return 0.0;
    }
    double v = s.curve.Get(s.time);
    if (s.released != 0)
    {
        s.time += dt;
        double r = s.releaseScale * v;
        if (s.tremoloActive == 0 || tremoloInReleaseStage == 0)
            return r;
        r -= s.tremoloDepth * s.tremoloAmount * TremoloShapeAt(s.tremoloPhase);
        s.tremoloPhase = Wrapped(s.tremoloPhase + s.tremoloRate * dt);
        if (s.tremoloFadingIn != 0)
        {
            s.tremoloAmount += dt * s.tremoloFadeInRate;
            if (s.tremoloAmount >= 1.0)
            {
                s.tremoloAmount = 1.0;
                s.tremoloFadingIn = 0;
            }
        }
        else
            s.tremoloAmount = std::max(0.0, s.tremoloAmount - dt * s.tremoloFadeOutRate);
        return std::max(r, 0.0);
    }
    bool tremolo;
    if (s.time < s.sustainStart)
    {
        // Time moves only until it reaches sustainStart, after which this branch is skipped and
        // the level is held. From 2870 a step of 64 reaches 2934, past a sustainStart of 2880, and
        // time then stands still until the release.
        s.time = std::min(s.time + dt, s.releaseStart);
        tremolo = s.tremoloActive != 0 && tremoloInDecayStage != 0 && s.time >= s.decayStart;
    }
    else
        tremolo = s.tremoloActive != 0;
    double w = 0.0;
    if (tremolo)
    {
        // Kept in w as well as subtracted, because the switch to the release below may have to
        // undo it.
        w = s.tremoloDepth * s.tremoloAmount * TremoloShapeAt(s.tremoloPhase);
        v -= w;
        s.tremoloPhase = Wrapped(s.tremoloPhase + s.tremoloRate * dt);
        s.tremoloAmount = std::min(1.0, s.tremoloAmount + s.tremoloFadeInRate * dt);
    }
    if (s.releasePending != 0)
    {
        s.timeToRelease -= dt;
        // The playhead jumps to releaseStart from wherever it is, even mid-attack, and
        // releaseScale hides the jump: at level 0.4 with the curve at 0.8 there, the release is
        // scaled by 0.5.
        if (!(s.timeToRelease >= 0.0))
        {
            s.released = 1;
            s.time = s.releaseStart;
            double const u = s.curve.Get(s.releaseStart);
            // When the tremolo goes on in the release, that branch subtracts it again, so w is
            // added back first. Otherwise the level including the tremolo is carried over.
            s.releaseScale = u > 1e-5 ? (tremoloInReleaseStage != 0 ? v + w : v) / u : 1.0;
        }
    }
    return tremolo ? std::max(v, 0.0) : v;
}

// One routine both loads and saves, so the order of the calls counts in both directions. It works
// on edited and copies that to processing at the end.
void MADSR::Store(MXmlStore& store)
{
    ParameterSet& e = edited;
    store.Store("Attack", e[Attack], Defaults[Attack]);
    store.Store("Release", e[Release], Defaults[Release]);
    // Read before the branch below, because on loading it decides which group of entries is read.
    store.Store("CustomShape", customShape, (char)0);
    store.Store("ImmediateRelease", immediateRelease, (char)1);
    if (customShape != 0)
    {
        MXmlStore attack(store, "EnvelopeAttack");
        attackShape.Store(attack, 1);
        MXmlStore release(store, "EnvelopeRelease");
        releaseShape.Store(release, 1);
    }
    else
    {
        store.Store("Delay", e[Delay], Defaults[Delay]);
        store.Store("Hold", e[Hold], Defaults[Hold]);
        store.Store("HoldLevel", e[HoldLevel], Defaults[HoldLevel]);
        store.Store("Decay", e[Decay], Defaults[Decay]);
        store.Store("AttackShape", e[AttackShape], Defaults[AttackShape]);
        store.Store("DecayShape", e[DecayShape], Defaults[DecayShape]);
        store.Store("ReleaseShape", e[ReleaseShape], Defaults[ReleaseShape]);
        store.Store("Sustain", e[Sustain], Defaults[Sustain]);
        store.Store("Smoothing", e[Smoothing], Defaults[Smoothing]);
        if (store.IsLoading())
        {
            // A preset with the standard shape holds no custom curves, so loading it puts the
            // default ones back rather than keeping those of the previous preset.
            ResetAttackShape();
            ResetReleaseShape();
        }
    }
    store.Store("Tremolo", e[Tremolo], Defaults[Tremolo]);
    store.Store("TremoloRate", e[TremoloRate], Defaults[TremoloRate]);
    store.Store("TremoloFadeIn", e[TremoloFadeIn], Defaults[TremoloFadeIn]);
    store.Store("TremoloInDecayStage", tremoloInDecayStage, (char)0);
    store.Store("TremoloInReleaseStage", tremoloInReleaseStage, (char)0);
    store.Store("TremoloRandomPhase", tremoloRandomPhase, (char)0);
    store.Store("TremoloBySustain", tremoloBySustain, (char)0);

    MStringT<60> const off(MTempoSync::Names[0]);
    // The sync modes are stored by name, and an index out of range is stored as entry 0. On
    // loading, Parse turns the name back into an index.
    MStringT<60> name(
        MTempoSync::Names[tremoloTempoSync > 0 && tremoloTempoSync < MTempoSync::Count ? tremoloTempoSync : 0]);
    store.Store("TempoSync", name, off);
    if (store.IsLoading())
        tremoloTempoSync = MTempoSync::Parse(name);
    name = MADSRTempoSync::Names[adsrTempoSync > 0 && adsrTempoSync < MADSRTempoSync::Count ? adsrTempoSync : 0];
    store.Store("ADSRTempoSync", name, off);
    if (store.IsLoading())
        adsrTempoSync = MADSRTempoSync::Parse(name);

    {
        // The inner block closes the child store before the parent checks whether it is empty.
        MXmlStore shape(store, "TremoloShape");
        tremoloShape->Store(shape);
    }
    store.RemoveChildIfEmpty("TremoloShape");

    // Must come before Initialize below, which builds the curve from processing.
    InitializeByEdited();
    presetManager.GetState().Store(store);
    if (store.IsLoading())
    {
        // The release order lets a thread that reads this flag with acquire also see the settings
        // written above.
        loaded.store(true, std::memory_order_release);
        Initialize();
    }
}

void MADSR::RandomizeUsingPresets()
{
    // Two times out of three the tremolo is switched off. Clearing shared.tremoloActive directly
    // makes it take effect for voices started afterwards without rebuilding the curve.
    if (MRandT<MRandBase, unsigned int>::Global.Get() % 3 != 0)
    {
        edited[Tremolo] = 0.0;
        processing[Tremolo] = 0.0;
        shared.tremoloActive = 0;
    }
}
