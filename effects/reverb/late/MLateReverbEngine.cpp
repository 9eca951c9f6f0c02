#include "reverb/late/MLateReverbEngine.h"

#include <algorithm>
#include <cmath>

#include "reverb/late/MLateAlgorithmText.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"

namespace
{
MThreadPool& SharedPool()
{
    return MGlobalsInstance.GetThreadPool();
}

// A replaced network has rung out once its output stays below this level
// (about -140 dB) for a tenth of a second; it rings a minute at most.
constexpr float SilenceLevel = 1e-7f;
constexpr double QuietSeconds = 0.1;
constexpr double LongestRingSeconds = 60.0;
// A network still ringing out that a newer swap displaces fades over this.
constexpr double FadeSeconds = 0.02;
// A newer network waits until the one ringing out has rung this part of
// its decay time (10 dB of its decay; a second at most): by then the
// running one, which took the input at the swap, has built up what the
// ringing one lost, so that steadily automated values never empty the tail.
constexpr double HoldPartOfLength = 1.0 / 6.0;
constexpr double LongestHoldSeconds = 1.0;
// In real time new settings for the running network are asked for this
// often at most.
constexpr double RegenerationPaceSeconds = 0.01;
} // namespace

MLateReverbEngine::MLateReverbEngine() = default;

MLateReverbEngine::~MLateReverbEngine()
{
    WaitForWorker();
    Drain();
    delete current;
}

void MLateReverbEngine::WaitForWorker()
{
    if (poolReady)
        worker.TaskWait(false);
}

void MLateReverbEngine::Drain()
{
    delete incoming.exchange(nullptr, std::memory_order_acq_rel);
    if (Network* a = adopted.exchange(nullptr, std::memory_order_acq_rel))
        Publish(*a);
    if (Network* r = failedBuild.exchange(nullptr, std::memory_order_acq_rel))
    {
        Publish(*r);
        delete r;
    }
    for (std::atomic<Network*>& slot : outgoing)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
    for (int i = 0; i < retiredCount; ++i)
        delete retired[i];
    retiredCount = 0;
    delete tail;
    delete dropping;
    tail = dropping = nullptr;
    delete regenIncoming.exchange(nullptr, std::memory_order_acq_rel);
    delete regenOutgoing.exchange(nullptr, std::memory_order_acq_rel);
    delete regenSpent;
    regenSpent = nullptr;
    regenValid = false;
    regenRetry = false;
    inPlaceRefused = false;
    ++epoch;
    {
        std::lock_guard<std::mutex> guard(regenLock);
        regenPending = false;
    }
    std::lock_guard<std::mutex> guard(requestLock);
    requestPending = false;
}

MLateReverbEngine::Network* MLateReverbEngine::Build(MLateGeneratorValues const& values, double rate, int count,
                                                     unsigned serial)
{
    buildCount.fetch_add(1, std::memory_order_acq_rel);
    Network* n = new Network;
    n->serial = serial;
    n->values = values;
    n->settings = MakeGeneratorSettings(values, rate, count);
    try
    {
        MStringT<60> const text = MLateAlgorithmText::Prepare(values.algorithm, values.parameters);
        if (!n->driver.Build(text, values.complexity))
        {
            n->status = n->driver.GetStatus();
            n->compileFailed = true;
            return n;
        }
    }
    catch (MException const& e)
    {
        n->status = e.GetMessage();
        n->compileFailed = true;
        return n;
    }
    try
    {
        n->driver.Generate(n->settings, true);
        n->inPlace = n->driver.ReinitializesInPlace();
    }
    catch (MException const& e)
    {
        // The memory budget: the network stays silent with the message.
        n->status = e.GetMessage();
        n->refused = true;
    }
    return n;
}

void MLateReverbEngine::Setup(double rate, int count, MLateGeneratorValues const& values)
{
    if (!poolReady)
    {
        SharedPool().Initialize(-1);
        poolReady = true;
    }
    WaitForWorker();
    Drain();
    sampleRate = rate;
    channels = count;
    regenPace = static_cast<long long>(RegenerationPaceSeconds * rate);
    regenSince = regenPace;
    continuedSince = regenPace;
    wanted = values;
    awaitDeferred = false;
    switchedOn = false;
    rebuild = false;
    keepState = false;
    retry = false;
    requestValid = false;
    rejected = false;
    statusStale = false;
    int const ringChannels = std::clamp(count, 0, MRS::NetworkDriver::MaximumChannels);
    silence.SetCountZeroIfChanged(MRS::NetworkDriver::MaximumChunk);
    ringBuffer.SetCountZeroIfChanged(ringChannels * MRS::NetworkDriver::MaximumChunk);
    ringIn.SetCountZeroIfChanged(ringChannels);
    ringOut.SetCountZeroIfChanged(ringChannels);
    for (int c = 0; c < ringChannels; ++c)
    {
        ringIn[c] = silence.GetData();
        ringOut[c] = ringBuffer.GetData() + static_cast<std::size_t>(c) * MRS::NetworkDriver::MaximumChunk;
    }
    if (!values.enabled)
        return;
    MRS::GeneratorSettings const settings = MakeGeneratorSettings(values, rate, count);
    if (current != nullptr && current->compileFailed && current->values.SameCompileInputs(values))
    {
        // A failing text is not compiled again until an input changes.
        current->values = values;
        current->settings = settings;
    }
    else
    {
        bool const played = Runs(current);
        MLateGeneratorValues const previous = played ? current->values : values;
        Network* const built = Build(values, rate, count, ++serial);
        if (!Runs(built) && played)
        {
            // The running values again at the new rate, with the failure's
            // message, so that the generator keeps sounding.
            Network* const again = Build(previous, rate, count, serial);
            if (Runs(again))
            {
                again->status = built->status;
                delete built;
                Replace(again);
                rejected = true;
            }
            else
            {
                delete again;
                Replace(built);
            }
        }
        else
            Replace(built);
    }
    requested = values;
    requestedSettings = settings;
    requestValid = true;
}

void MLateReverbEngine::Replace(Network* network)
{
    Network* const old = current;
    current = network;
    ++epoch;
    inPlaceRefused = false;
    regenValid = false;
    keepState = true;
    delete old;
    Publish(*network);
}

void MLateReverbEngine::Publish(Network const& network)
{
    {
        std::lock_guard<std::mutex> guard(statusLock);
        status = network.status;
    }
    statusChanged.store(true, std::memory_order_release);
}

MStringT<60> MLateReverbEngine::GetStatusMessage() const
{
    std::lock_guard<std::mutex> guard(statusLock);
    return status;
}

bool MLateReverbEngine::Runs(Network const* n) const noexcept
{
    return n != nullptr && !n->compileFailed && !n->refused && n->driver.HasNetwork() && !n->driver.HasFailed();
}

void MLateReverbEngine::Change(MLateGeneratorValues const& values) noexcept
{
    bool const wasOn = wanted.enabled;
    wanted = values;
    if (!values.enabled)
    {
        // Switched off: nothing of this generator sounds any more.
        RetireRinging(Direct());
        HandOver();
        return;
    }
    if (!wasOn)
    {
        switchedOn = true;
        keepState = false;
    }
    Reconcile();
}

bool MLateReverbEngine::SwapAllowed() const noexcept
{
    if (tail == nullptr || !Runs(current))
        return true;
    double const hold = std::min(std::max(tail->values.length, 0.0) * HoldPartOfLength, LongestHoldSeconds);
    return static_cast<double>(tailRung) >= hold * sampleRate;
}

bool MLateReverbEngine::Adopt() noexcept
{
    if (incoming.load(std::memory_order_acquire) == nullptr)
        return false;
    // The worker has not yet dealt with the last swap, or networks wait to
    // be handed over: wait a block.
    if (adopted.load(std::memory_order_acquire) != nullptr || failedBuild.load(std::memory_order_acquire) != nullptr ||
        retiredCount > RetiredCapacity - 3)
        return false;
    Network* const n = incoming.exchange(nullptr, std::memory_order_acq_rel);
    if (n == nullptr)
        return false;
    if (n->serial < dropBelow || (synchronous && n->serial != serial))
    {
        // Built for values that changed back meanwhile: the worker frees it.
        // (A build overtaken by newer requests still plays until the newest
        // arrives, so that steadily automated values keep being heard; not
        // offline, where only the newest is taken, so that the render does
        // not depend on the worker's timing.)
        Retire(n, false);
        HandOver();
        return false;
    }
    if (Runs(n) && !SwapAllowed())
    {
        // Not yet (a failure is told at once): back into the slot, unless
        // the worker put a newer one there meanwhile.
        Network* empty = nullptr;
        if (!incoming.compare_exchange_strong(empty, n, std::memory_order_acq_rel))
        {
            Retire(n, false);
            HandOver();
        }
        return false;
    }
    bool const taken = Take(n, false);
    HandOver();
    Wake();
    return taken;
}

bool MLateReverbEngine::Take(Network* n, bool direct) noexcept
{
    if (!Runs(n) && Runs(current))
    {
        // The running network plays on; the failure is reported once and
        // not built again until an input changes (the request stays valid).
        rejected = true;
        statusStale = false;
        if (direct)
        {
            try
            {
                Publish(*n);
            }
            catch (...)
            {
            }
            delete n;
        }
        else
            failedBuild.store(n, std::memory_order_release);
        return false;
    }
    Network* const old = current;
    current = n;
    ++epoch;
    inPlaceRefused = false;
    regenValid = false;
    regenRetry = false;
    rejected = false;
    statusStale = false;
    if (direct)
    {
        try
        {
            Publish(*n);
        }
        catch (...)
        {
        }
    }
    else
        adopted.store(n, std::memory_order_release);
    // A network of the same nodes and delays goes on from the running one's
    // signal (it takes it over, nothing rings out), unless the running one
    // is to start again from silence (Panic, switched on, not finite).
    bool const continues = keepState && Runs(old) && channels > 0 && old->values.panic == n->values.panic &&
                           n->driver.TakeStateFrom(old->driver);
    keepState = true;
    continuedSince = continues ? 0 : regenPace;
    if (continues)
        Retire(old, direct);
    else if (Runs(old) && channels > 0)
    {
        // The replaced network rings out beside the new one; one still
        // ringing fades, and one still fading goes at once.
        if (dropping != nullptr)
            Retire(dropping, direct);
        dropping = tail;
        droppingGain = 1.0f;
        tail = old;
        tailRung = 0;
        tailQuiet = 0;
    }
    else if (old != nullptr)
        Retire(old, direct);
    return true;
}

void MLateReverbEngine::Reconcile() noexcept
{
    // Nothing is built before the first set-up gives the rate.
    if (!wanted.enabled || sampleRate <= 0.0)
        return;
    MRS::GeneratorSettings const target = MakeGeneratorSettings(wanted, sampleRate, channels);
    Network* const n = current;
    bool needsBuild;
    // A group switched on starts from a fresh network, as any other change
    // of the generator's values does: the worker builds it.
    bool const fresh = switchedOn;
    if (n == nullptr)
        needsBuild = true;
    else if (n->compileFailed)
        needsBuild = !n->values.SameCompileInputs(wanted);
    else
        needsBuild = rebuild || fresh || !n->values.SameCompileInputs(wanted) || n->values.panic != wanted.panic ||
                     !n->settings.EqualsForGeneration(target);
    switchedOn = false;
    if (needsBuild && n != nullptr && !n->compileFailed && !rebuild && !fresh && !inPlaceRefused &&
        InPlaceChange(*n, target))
    {
        // New coefficients for the running network: a build under way is
        // stale (it will not be taken over), and so is a failure reported
        // for other values.
        if (requestValid && n->serial != serial)
            dropBelow = serial + 1;
        requestValid = false;
        retry = false;
        awaitDeferred = false;
        if (rejected)
        {
            rejected = false;
            statusStale = true;
        }
        // One regeneration at a time: while one is under way the newest
        // values wait for it (the boundary that takes it over asks for
        // them), so that the worker is woken once per regeneration.
        if (!regenValid || regenRetry)
            RequestRegeneration(target);
        return;
    }
    if (needsBuild)
    {
        bool const inFlight = requestValid && !rebuild && !fresh && requested.SameCompileInputs(wanted) &&
                              requested.panic == wanted.panic && requestedSettings.EqualsForGeneration(target);
        if (!inFlight || retry)
            Request(target);
        return;
    }
    // The running network is what is wanted: a build still under way is
    // stale and will not be taken over, and a failure reported meanwhile no
    // longer stands.
    if (requestValid && n->serial != serial)
        dropBelow = serial + 1;
    requestValid = false;
    // Nothing waits to be handed over for these values; settings generated
    // for others are not taken over.
    retry = false;
    regenValid = false;
    regenRetry = false;
    if (rejected)
    {
        rejected = false;
        statusStale = true;
    }
    // The values that need no new network (the text's case, a parameter
    // moved by less than the compile's tolerance) are the running ones.
    if (!n->compileFailed)
        n->values = wanted;
}

bool MLateReverbEngine::InPlaceChange(Network const& n, MRS::GeneratorSettings const& target) const noexcept
{
    return n.inPlace && Runs(&n) && n.values.SameCompileInputs(wanted) && n.values.panic == wanted.panic &&
           KeepsDelays(n.settings, target);
}

bool MLateReverbEngine::TryLockHandOff(std::mutex& lock) noexcept
{
    bool locked = lock.try_lock();
    if (!locked && synchronous)
    {
        // The worker is copying the previous request: offline, its run is
        // waited for (it lets go of the lock within it).
        worker.TaskWait(true);
        locked = lock.try_lock();
    }
    return locked;
}

void MLateReverbEngine::RequestRegeneration(MRS::GeneratorSettings const& target) noexcept
{
    if (!poolReady)
        return;
    if (!synchronous && regenSince < regenPace)
    {
        // The newest values go at the first boundary after the pace.
        regenRetry = true;
        return;
    }
    if (!TryLockHandOff(regenLock))
    {
        regenRetry = true;
        return;
    }
    regenRequest = wanted;
    regenRequestSettings = target;
    regenRequirements = current->driver.GetRequirements();
    regenRequestSerial = ++regenSerial;
    regenRequestEpoch = epoch;
    regenPending = true;
    regenLock.unlock();
    regenSettings = target;
    regenValid = true;
    regenRetry = false;
    regenSince = 0;
    Wake();
    if (synchronous)
        AwaitRegeneration();
}

bool MLateReverbEngine::TakeRegeneration() noexcept
{
    if (regenSpent != nullptr || regenIncoming.load(std::memory_order_acquire) == nullptr)
        return false;
    Regeneration* const r = regenIncoming.exchange(nullptr, std::memory_order_acq_rel);
    if (r == nullptr)
        return false;
    // Offline only the newest is taken, so that the render does not depend
    // on the worker's timing; in real time an older one plays until it
    // comes.
    if (r->epoch == epoch && regenValid && Runs(current) && !(synchronous && r->serial != regenSerial))
    {
        if (current->driver.ApplySettings(r->channels, r->settings))
        {
            current->values = r->values;
            current->settings = r->settings;
            if (r->serial == regenSerial)
                regenValid = false;
        }
        else
        {
            // The delays moved after all: a new network.
            inPlaceRefused = true;
            regenValid = false;
        }
    }
    RetireRegeneration(r);
    return true;
}

void MLateReverbEngine::RetireRegeneration(Regeneration* r) noexcept
{
    // Freed by the worker's next run (the next request wakes it); not worth
    // a wake-up of its own.
    Regeneration* empty = nullptr;
    if (!regenOutgoing.compare_exchange_strong(empty, r, std::memory_order_acq_rel))
        regenSpent = r; // TakeRegeneration waits until it is handed over
}

bool MLateReverbEngine::AwaitWorkerRun() noexcept
{
    worker.TaskWait(true);
    if (wakeAgain.exchange(false, std::memory_order_acq_rel))
    {
        // The pool refused the wake-up: ask again and wait once more.
        Wake();
        return false;
    }
    HandOver();
    return true;
}

void MLateReverbEngine::AwaitRegeneration() noexcept
{
    // Offline: as AwaitBuild, the block waits for the worker's settings.
    for (int round = 0; round < 4; ++round)
    {
        if (!AwaitWorkerRun())
            continue;
        // Only the newest request's settings end the wait (an older run's
        // are let go): taken over, or found to move delays.
        if (TakeRegeneration() && !regenValid)
        {
            Reconcile();
            return;
        }
        bool pending = true;
        if (regenLock.try_lock())
        {
            pending = regenPending;
            regenLock.unlock();
        }
        if (!pending && regenIncoming.load(std::memory_order_acquire) == nullptr && regenSpent == nullptr)
            return;
        if (!posted.load(std::memory_order_acquire))
            Wake();
    }
}

void MLateReverbEngine::Request(MRS::GeneratorSettings const& target) noexcept
{
    if (!poolReady)
        return;
    if (!synchronous && !SwapAllowed() && MLateAlgorithmText::SameText(current->values.algorithm, wanted.algorithm))
    {
        // In real time a network that could not be swapped in yet is not
        // built yet either: under steady automation every block asks for
        // one, and the worker would build one after another for the slot
        // only to let each go when the next is done. The request waits at
        // the block boundaries (retry) for the ringing network's hold, then
        // the newest values go to the worker; a build handed over before
        // the hold is older than them and is not taken over. A new text is
        // built at once, so that a fault of it is told at once (a failure
        // is taken over without waiting for the hold).
        if (requestValid)
            dropBelow = serial + 1;
        requestValid = false;
        retry = true;
        return;
    }
    if (!synchronous && continuedSince < regenPace &&
        MLateAlgorithmText::SameText(current->values.algorithm, wanted.algorithm))
    {
        // A network that took the running one's signal over was swapped in
        // moments ago: under steady automation of such a value (an
        // all-pass gain) the worker would otherwise build, and the audio
        // thread take over, a network every block, each one's nodes new to
        // the audio thread's caches. Like regenerations, one every 10 ms at
        // most; the newest values wait at the block boundaries.
        if (requestValid)
            dropBelow = serial + 1;
        requestValid = false;
        retry = true;
        return;
    }
    if (!TryLockHandOff(requestLock))
    {
        retry = true;
        return;
    }
    request = wanted;
    requestRate = sampleRate;
    requestChannels = channels;
    requestSerial = ++serial;
    requestPending = true;
    requestLock.unlock();
    requested = wanted;
    requestedSettings = target;
    requestValid = true;
    rebuild = false;
    retry = false;
    Wake();
    // Offline the block waits for the network when it may be swapped in at
    // once, else at the first block boundary that may take it.
    awaitDeferred = synchronous && !SwapAllowed();
    if (synchronous && !awaitDeferred)
        AwaitBuild();
}

void MLateReverbEngine::AwaitBuild() noexcept
{
    // Offline: the block waits for the worker (spinning; nothing is locked
    // or allocated here), so that the network for these values plays from
    // this block on, as if it had been built in it. A run may only publish
    // the previous swap: the next one builds.
    for (int round = 0; round < 4; ++round)
    {
        if (!AwaitWorkerRun())
            continue;
        Adopt();
        bool pending = true;
        if (requestLock.try_lock())
        {
            pending = requestPending;
            requestLock.unlock();
        }
        if (!pending && incoming.load(std::memory_order_acquire) == nullptr)
            return;
        if (!posted.load(std::memory_order_acquire))
            Wake();
    }
}

void MLateReverbEngine::Wake() noexcept
{
    // One run queued or recorded at a time: the worker clears the mark
    // before it looks at the hand-off, so nothing posted is missed. The
    // pool's submission never waits; when its ring is full the wake-up
    // stands for the next block.
    if (!posted.exchange(true, std::memory_order_acq_rel) && !SharedPool().PostTask(worker, 2, 1))
    {
        posted.store(false, std::memory_order_release);
        wakeAgain.store(true, std::memory_order_release);
    }
}

void MLateReverbEngine::HandleBoundary() noexcept
{
    if (wakeAgain.load(std::memory_order_relaxed) && wakeAgain.exchange(false, std::memory_order_acq_rel))
        Wake();
    HandOver();
    bool awaited = false;
    if (awaitDeferred && SwapAllowed())
    {
        awaitDeferred = false;
        if (synchronous)
        {
            AwaitBuild();
            awaited = true;
        }
    }
    bool const regenerated = TakeRegeneration();
    if (Adopt() || awaited || retry || regenerated || (regenRetry && regenSince >= regenPace))
        Reconcile();
    if (statusStale)
    {
        // The running network's own status again, now that the failure
        // reported for other values no longer stands.
        if (Direct())
        {
            statusStale = false;
            try
            {
                Publish(*current);
            }
            catch (...)
            {
            }
        }
        else if (current != nullptr && adopted.load(std::memory_order_acquire) == nullptr)
        {
            statusStale = false;
            adopted.store(current, std::memory_order_release);
            Wake();
        }
    }
}

bool MLateReverbEngine::Process(float* const* in, float* const* out, int samples, int count, bool* finite) noexcept
{
    if (finite != nullptr)
        *finite = false;
    BeginBlock();
    if (!IsActive())
    {
        RetireRinging(Direct());
        HandOver();
        return false;
    }
    regenSince += std::max(samples, 0);
    continuedSince += std::max(samples, 0);
    if (!current->driver.Process(in, out, samples, count))
    {
        rebuild = true;
        keepState = false;
        Reconcile();
    }
    if (finite != nullptr)
        *finite = tail == nullptr && dropping == nullptr;
    RingOut(out, samples, count);
    HandOver();
    return true;
}

void MLateReverbEngine::RingOut(float* const* out, int samples, int count) noexcept
{
    if ((tail == nullptr && dropping == nullptr) || samples <= 0)
        return;
    int const n = std::min(count, ringOut.GetCount());
    constexpr int Chunk = MRS::NetworkDriver::MaximumChunk;
    float const fadeStep = static_cast<float>(1.0 / std::max(FadeSeconds * sampleRate, 1.0));
    // The fading one first: a tail that ends its minute below becomes the
    // next block's fading one.
    if (dropping != nullptr)
    {
        bool fine = true;
        float gain = droppingGain;
        for (int offset = 0; offset < samples && fine && gain > 0.0f; offset += Chunk)
        {
            int const k = std::min(Chunk, samples - offset);
            std::fill_n(silence.GetData(), k, 0.0f);
            fine = dropping->driver.Process(ringIn.GetData(), ringOut.GetData(), k, n);
            float g = gain;
            for (int c = 0; c < n && fine; ++c)
            {
                g = gain;
                float const* ring = ringOut[c];
                float* const o = out[c] + offset;
                for (int i = 0; i < k; ++i)
                {
                    g = std::max(g - fadeStep, 0.0f);
                    o[i] += ring[i] * g;
                }
            }
            gain = g;
        }
        droppingGain = gain;
        if (!fine || gain <= 0.0f)
        {
            Retire(dropping, Direct());
            dropping = nullptr;
        }
    }
    if (tail != nullptr)
    {
        bool fine = true;
        float peak = 0.0f;
        for (int offset = 0; offset < samples && fine; offset += Chunk)
        {
            int const k = std::min(Chunk, samples - offset);
            std::fill_n(silence.GetData(), k, 0.0f);
            fine = tail->driver.Process(ringIn.GetData(), ringOut.GetData(), k, n);
            for (int c = 0; c < n && fine; ++c)
            {
                float const* ring = ringOut[c];
                float* const o = out[c] + offset;
                for (int i = 0; i < k; ++i)
                {
                    o[i] += ring[i];
                    peak = std::max(peak, std::fabs(ring[i]));
                }
            }
        }
        tailRung += samples;
        tailQuiet = peak < SilenceLevel ? tailQuiet + samples : 0;
        if (!fine || static_cast<double>(tailQuiet) >= QuietSeconds * sampleRate)
        {
            Retire(tail, Direct());
            tail = nullptr;
        }
        else if (static_cast<double>(tailRung) >= LongestRingSeconds * sampleRate && dropping == nullptr)
        {
            dropping = tail;
            droppingGain = 1.0f;
            tail = nullptr;
        }
    }
}

void MLateReverbEngine::Retire(Network* network, bool direct) noexcept
{
    if (network == nullptr)
        return;
    if (direct)
    {
        delete network;
        return;
    }
    // Room enough: a swap lets go of one network at most and waits while
    // fewer than three places are free, and only the two ringing ones are
    // let go between swaps.
    if (retiredCount < RetiredCapacity)
        retired[retiredCount++] = network;
    else
        delete network; // not reached
}

void MLateReverbEngine::RetireRinging(bool direct) noexcept
{
    Retire(tail, direct);
    Retire(dropping, direct);
    tail = dropping = nullptr;
}

void MLateReverbEngine::HandOver() noexcept
{
    if (regenSpent != nullptr)
    {
        Regeneration* empty = nullptr;
        if (regenOutgoing.compare_exchange_strong(empty, regenSpent, std::memory_order_acq_rel))
            regenSpent = nullptr;
    }
    if (retiredCount == 0)
        return;
    bool handed = false;
    int kept = 0;
    for (int i = 0; i < retiredCount; ++i)
    {
        Network* const n = retired[i];
        bool placed = false;
        for (std::atomic<Network*>& slot : outgoing)
        {
            Network* expected = nullptr;
            if (slot.compare_exchange_strong(expected, n, std::memory_order_acq_rel))
            {
                placed = true;
                break;
            }
        }
        if (placed)
            handed = true;
        else
            retired[kept++] = n;
    }
    retiredCount = kept;
    if (handed)
        Wake();
}

void MLateReverbEngine::Worker::ProcessTask()
{
    MLateReverbEngine& e = engine;
    e.posted.store(false, std::memory_order_release);
    if (Network* a = e.adopted.exchange(nullptr, std::memory_order_acq_rel))
        e.Publish(*a);
    if (Network* r = e.failedBuild.exchange(nullptr, std::memory_order_acq_rel))
    {
        e.Publish(*r);
        delete r;
    }
    for (std::atomic<Network*>& slot : e.outgoing)
        delete slot.exchange(nullptr, std::memory_order_acq_rel);
    delete e.regenOutgoing.exchange(nullptr, std::memory_order_acq_rel);
    Regeneration* r = nullptr;
    MRS::Requirements requirements;
    try
    {
        std::lock_guard<std::mutex> guard(e.regenLock);
        if (e.regenPending)
        {
            r = new Regeneration;
            r->values = e.regenRequest;
            r->settings = e.regenRequestSettings;
            r->serial = e.regenRequestSerial;
            r->epoch = e.regenRequestEpoch;
            requirements = e.regenRequirements;
            e.regenPending = false;
        }
    }
    catch (...)
    {
        r = nullptr;
    }
    if (r != nullptr)
    {
        try
        {
            MRS::NetworkDriver::GenerateSettings(r->settings, requirements, r->channels);
            delete e.regenIncoming.exchange(r, std::memory_order_acq_rel);
        }
        catch (...)
        {
            delete r;
        }
    }
    MLateGeneratorValues values;
    double rate = 0.0;
    int count = 0;
    unsigned serial = 0;
    {
        std::lock_guard<std::mutex> guard(e.requestLock);
        if (!e.requestPending)
            return;
        values = e.request;
        rate = e.requestRate;
        count = e.requestChannels;
        serial = e.requestSerial;
        e.requestPending = false;
    }
    Network* n = nullptr;
    try
    {
        n = e.Build(values, rate, count, serial);
    }
    catch (...)
    {
        n = new Network;
        n->serial = serial;
        n->values = values;
        n->settings = MakeGeneratorSettings(values, rate, count);
        n->status = "The reverb network could not be built.";
        n->compileFailed = true;
    }
    // A build the audio thread has not taken yet is superseded.
    delete e.incoming.exchange(n, std::memory_order_acq_rel);
}
