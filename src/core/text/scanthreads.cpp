#include "core/text/scanthreads.h"

#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace lorvo {

namespace {

std::atomic<int> g_threads{0};

int defaultThreads()
{
    bool ok = false;
    const int fromEnvironment = qEnvironmentVariableIntValue("LORVO_SCAN_THREADS", &ok);
    if (ok && fromEnvironment > 0)
        return std::min(fromEnvironment, 256);
    return std::max(1, QThread::idealThreadCount());
}

// A pool of its own, so that a pass never waits behind other work queued on
// the application's global pool; its threads stay alive between passes.
QThreadPool& pool()
{
    static QThreadPool* const threads = [] {
        auto* p = new QThreadPool;
        p->setExpiryTimeout(-1);
        p->setMaxThreadCount(256);
        return p;
    }();
    return *threads;
}

} // namespace

// Shared with the pool's tasks, which may start after the pass is over: they
// then find no range left and never touch the caller's work.
struct ScanPass {
    ScanPass(int count, const std::function<void(int)>& work) : count(count), work(&work) {}

    std::atomic<int> next{0};
    const int count;
    const std::function<void(int)>* const work;
    std::mutex mutex;
    std::condition_variable allDone;
    int done = 0;

    void takeRanges()
    {
        for (;;) {
            const int i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count)
                return;
            (*work)(i);
            const std::lock_guard lock(mutex);
            if (++done == count)
                allDone.notify_all();
        }
    }

    void waitUntilDone()
    {
        std::unique_lock lock(mutex);
        allDone.wait(lock, [&] { return done == count; });
    }
};

int scanThreads()
{
    const int set = g_threads.load(std::memory_order_relaxed);
    if (set > 0)
        return set;
    static const int threads = defaultThreads();
    return threads;
}

void setScanThreads(int threads)
{
    g_threads.store(std::max(threads, 0), std::memory_order_relaxed);
}

void runOnScanThreads(int count, const std::function<void(int)>& work)
{
    const int helpers = std::min(scanThreads(), count) - 1;
    if (helpers <= 0) {
        for (int i = 0; i < count; ++i)
            work(i);
        return;
    }
    const auto pass = std::make_shared<ScanPass>(count, work);
    for (int t = 0; t < helpers; ++t)
        pool().start([pass] { pass->takeRanges(); });
    pass->takeRanges();
    pass->waitUntilDone();
}

struct JoinablePass::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::shared_ptr<ScanPass> running;
    bool finished = false;
};

JoinablePass::JoinablePass() : m_state(std::make_unique<State>()) {}
JoinablePass::~JoinablePass() = default;

void JoinablePass::run(int count, const std::function<void(int)>& work)
{
    const auto pass = std::make_shared<ScanPass>(count, work);
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->running = pass;
    }
    m_state->changed.notify_all();
    pass->takeRanges();
    pass->waitUntilDone();
    // A thread that joins from now on finds no range left.
}

void JoinablePass::finish()
{
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->finished = true;
    }
    m_state->changed.notify_all();
}

void JoinablePass::join()
{
    std::shared_ptr<ScanPass> pass;
    {
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [&] { return m_state->running || m_state->finished; });
        pass = m_state->running;
    }
    if (pass)
        pass->takeRanges();
}

} // namespace lorvo
