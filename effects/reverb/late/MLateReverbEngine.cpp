#include "reverb/late/MLateReverbEngine.h"

#include "reverb/late/MLateAlgorithmText.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"

namespace
{
MThreadPool& SharedPool()
{
    return MGlobalsInstance.GetThreadPool();
}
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
    delete outgoing.exchange(nullptr, std::memory_order_acq_rel);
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
    wanted = values;
    switchedOn = false;
    rebuild = false;
    retry = false;
    requestValid = false;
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
        Replace(Build(values, rate, count, ++serial));
    requested = values;
    requestedSettings = settings;
    requestValid = true;
}

void MLateReverbEngine::Replace(Network* network)
{
    Network* const old = current;
    current = network;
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

bool MLateReverbEngine::IsActive() const noexcept
{
    return wanted.enabled && Runs(current);
}

void MLateReverbEngine::Change(MLateGeneratorValues const& values) noexcept
{
    bool const wasOn = wanted.enabled;
    wanted = values;
    if (!values.enabled)
        return;
    if (!wasOn)
        switchedOn = true;
    Reconcile();
}

bool MLateReverbEngine::Adopt() noexcept
{
    if (incoming.load(std::memory_order_acquire) == nullptr)
        return false;
    // The worker has not yet dealt with the last swap: wait a block.
    if (outgoing.load(std::memory_order_acquire) != nullptr || adopted.load(std::memory_order_acquire) != nullptr)
        return false;
    Network* const n = incoming.exchange(nullptr, std::memory_order_acq_rel);
    if (n == nullptr)
        return false;
    if (n->serial < dropBelow)
    {
        // Built for values that changed back meanwhile: the worker frees it.
        // (A build overtaken by newer requests still plays until the newest
        // arrives, so that steadily automated values keep being heard.)
        outgoing.store(n, std::memory_order_release);
        Wake();
        return false;
    }
    Network* const old = current;
    current = n;
    outgoing.store(old, std::memory_order_release);
    adopted.store(n, std::memory_order_release);
    Wake();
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
    if (n == nullptr)
        needsBuild = true;
    else if (n->compileFailed)
        needsBuild = !n->values.SameCompileInputs(wanted);
    else
        needsBuild = rebuild || !n->values.SameCompileInputs(wanted) || n->values.panic != wanted.panic ||
                     !KeepsDelays(n->settings, target);
    if (needsBuild)
    {
        bool const inFlight = requestValid && !rebuild && requested.SameCompileInputs(wanted) &&
                              requested.panic == wanted.panic && KeepsDelays(requestedSettings, target);
        if (!inFlight || retry)
            Request(target);
        return;
    }
    // The running network is what is wanted: a build still under way is
    // stale and will not be taken over.
    if (requestValid && n->serial != serial)
        dropBelow = serial + 1;
    requestValid = false;
    bool const force = switchedOn;
    switchedOn = false;
    if (n->compileFailed || n->refused)
        return;
    if (!force && n->settings.EqualsForGeneration(target))
        return;
    // Same delay lengths: the running network takes the new gains and
    // coefficients between blocks without allocating.
    try
    {
        n->driver.Generate(target, force);
    }
    catch (...)
    {
        n->refused = true;
    }
    n->settings = target;
    n->values = wanted;
}

void MLateReverbEngine::Request(MRS::GeneratorSettings const& target) noexcept
{
    if (synchronous || !poolReady)
    {
        // Offline: build here. A network still arriving from the worker
        // is taken first, so that it cannot replace this one later.
        Adopt();
        try
        {
            Replace(Build(wanted, sampleRate, channels, ++serial));
        }
        catch (...)
        {
            return;
        }
        requested = wanted;
        requestedSettings = target;
        requestValid = true;
        rebuild = false;
        retry = false;
        return;
    }
    if (!requestLock.try_lock())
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

void MLateReverbEngine::BeginBlock() noexcept
{
    if (wakeAgain.load(std::memory_order_relaxed) && wakeAgain.exchange(false, std::memory_order_acq_rel))
        Wake();
    if (Adopt() || retry)
        Reconcile();
}

bool MLateReverbEngine::Process(float* const* in, float* const* out, int samples, int count) noexcept
{
    BeginBlock();
    if (!IsActive())
        return false;
    if (!current->driver.Process(in, out, samples, count))
    {
        rebuild = true;
        Reconcile();
    }
    return true;
}

void MLateReverbEngine::Worker::ProcessTask()
{
    MLateReverbEngine& e = engine;
    e.posted.store(false, std::memory_order_release);
    if (Network* a = e.adopted.exchange(nullptr, std::memory_order_acq_rel))
        e.Publish(*a);
    delete e.outgoing.exchange(nullptr, std::memory_order_acq_rel);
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
