#include "threads/MThread.h"

#include <cstdint>

#include "runtime/MException.h"

MThread::MThread() : m_StartSignal(), m_BodyLock(65535, 1) {}

MThread::~MThread()
{
    StopSystemThread();
}

void MThread::CreateSystemThread()
{
    MLockerT<1> lock(m_ThreadLock, true, 1);
    if (m_HasSystemThread.load(std::memory_order_acquire))
        return;
    // Default attributes: the system's stack size and priority.
    if (pthread_create(&m_SystemThread, nullptr, MThreadProc, this) == 0)
        m_HasSystemThread.store(true, std::memory_order_release);
}

void MThread::Run()
{
    MLockerT<1> lock(m_ThreadLock, true, 1);
    m_Result.store(ResultStarted, std::memory_order_release);
    m_StopRequests.store(0, std::memory_order_release);
    CreateSystemThread();
    m_StartSignal.Exit(1);
}

int MThread::Thread()
{
    return 0;
}

void MThread::FinishThread() {}

void MThread::StopSystemThread()
{
    MLockerT<1> lock(m_ThreadLock, true, 1);
    if (!m_HasSystemThread.load(std::memory_order_acquire))
        return;
    RequestStop();
    // A thread still waiting to start wakes, sees the request and skips its
    // body.
    m_StartSignal.Exit(1);
    pthread_join(m_SystemThread, nullptr);
    m_HasSystemThread.store(false, std::memory_order_release);
}

void* MThreadProc(void* argument)
{
    if (argument == nullptr)
        return nullptr;
    MThread& thread = *static_cast<MThread*>(argument);
    // A failed wait (an interrupted system call) is simply retried.
    while (!thread.m_StartSignal.Enter(true, 1, false))
    {
    }
    while (!thread.m_BodyLock.Enter(true, 1, false))
    {
    }
    intptr_t value = 0;
    try
    {
        if (!thread.IsStopRequested())
        {
            MOnThreadNotifyParams started(nullptr, &thread);
            thread.StartEvent.ExecuteImmediately(started);
            try
            {
                int const result = thread.Thread();
                thread.m_Result.store(result, std::memory_order_release);
                value = result;
            }
            catch (MException const&)
            {
                value = -1; // the result field keeps ResultStarted
            }
            thread.FinishThread();
            if (thread.m_EventProcessor != nullptr)
                thread.FinishEvent.Execute(thread.m_EventProcessor, MOnThreadNotifyParams(nullptr, &thread));
        }
    }
    catch (...)
    {
        MReportUnexpectedException("MThreadProc");
        value = 0;
    }
    thread.m_BodyLock.Exit(1);
    return reinterpret_cast<void*>(value);
}
