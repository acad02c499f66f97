#pragma once
// The threads that share one pass over a record file, or one sort. A pass is
// split into ranges of whole records; the calling thread and the pool's
// threads take the ranges one by one, and the caller returns only when every
// range is done, so a pass stays synchronous for whoever started it.
#include <functional>
#include <memory>

namespace lorvo {

// How many threads a pass uses: the count set by setScanThreads, else the
// LORVO_SCAN_THREADS environment variable, else one per processor core.
int scanThreads();
// 0 goes back to the default. For measurements and tests.
void setScanThreads(int threads);

// Runs work(i) for every i in [0, count) on up to scanThreads() threads, the
// calling one among them, and returns when all have returned. Ranges are
// taken in ascending order. `work` must not throw.
void runOnScanThreads(int count, const std::function<void(int)>& work);

// A pass run on a thread of its own (work done while the window is built)
// that the thread waiting for its result may join: instead of idling, the
// waiting thread takes the ranges not yet started.
class JoinablePass {
public:
    JoinablePass();
    ~JoinablePass();
    JoinablePass(const JoinablePass&) = delete;
    JoinablePass& operator=(const JoinablePass&) = delete;

    // As runOnScanThreads, on the calling thread and on any thread in join()
    // meanwhile, and no other. Once per JoinablePass.
    void run(int count, const std::function<void(int)>& work);
    // Called by the running thread when it is done, whether it ran a pass or
    // not (a file that could not be opened): join() then stops waiting.
    void finish();
    // Waits until the pass runs or is finished; takes the ranges of a running
    // pass not yet started, and returns when none is left to take. The pass
    // itself may still be busy with its last ranges then.
    void join();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace lorvo
