#include "threads/MThreadPool.h"

#include <benchmark/benchmark.h>

namespace
{
class EmptyTask : public MThreadPool::Task
{
public:
    void ProcessTask() override {}
};
} // namespace

// Queue one empty task and wait for it: the latency a convolution stage
// pays on top of its work.
static void BM_ThreadPoolRoundTrip(benchmark::State& state)
{
    MThreadPool pool;
    pool.Initialize(-1);
    EmptyTask task;
    for (auto _ : state)
    {
        pool.AddTask(task, 4, 0);
        task.TaskWait(false);
    }
}
BENCHMARK(BM_ThreadPoolRoundTrip)->UseRealTime();

// A burst of tasks queued at once and waited for, as the partitioned
// convolution queues its stages.
static void BM_ThreadPoolBurst(benchmark::State& state)
{
    MThreadPool pool;
    pool.Initialize(-1);
    std::vector<EmptyTask> tasks(static_cast<size_t>(state.range(0)));
    for (auto _ : state)
    {
        int priority = 4;
        for (EmptyTask& t : tasks)
        {
            pool.AddTask(t, priority, 0);
            priority = priority > 2 ? priority - 1 : 2;
        }
        for (EmptyTask& t : tasks)
            t.TaskWait(false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ThreadPoolBurst)->Arg(4)->Arg(16)->UseRealTime();
