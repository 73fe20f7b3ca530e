// TJobRunner: runs one job per input file on a few threads and hands the outcomes back in the
// order of the inputs.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

// What one job leaves for the calling thread: a result or error text, and bytes to pass on (an
// export meant for standard output, a slice of a table).
struct TJobOutcome {
    bool Ok = true;
    std::string Text;
    std::string Data;
};

class TJobRunner {
public:
    // jobs: the number of threads, at least 1 (0 means the number of cores).
    explicit TJobRunner(unsigned jobs);

    // Runs work(i) for i = 0 .. count - 1, up to the given number at a time, and calls
    // report(i, outcome) on the calling thread for i = 0, 1, ... in order, each as soon as its
    // own job and all jobs before it are done; an outcome is released after its report. An
    // exception leaving work becomes a failed outcome with its message. One from report stops the
    // run: no job starts after it, and it leaves Run as soon as the running jobs have ended.
    void Run(std::size_t count, const std::function<TJobOutcome(std::size_t)>& work,
             const std::function<void(std::size_t, TJobOutcome&)>& report) const;

    // Runs work(i) for i = 0 .. count - 1 on the threads, none more than window ahead of the last
    // one reported, and calls report(i) on the calling thread in order, each after its work. work
    // and report pass their results through the caller's own slots: slot i % window is free for
    // work(i), as report(i - window) has returned. So the results in memory stay within window.
    // An exception from work(i) comes out of RunWindowed in place of report(i); one from report
    // stops the work: no work starts after it. Either way it leaves as soon as the running work
    // has ended, and every thread has ended when it leaves.
    void RunWindowed(std::size_t count, std::size_t window,
                     const std::function<void(std::size_t)>& work,
                     const std::function<void(std::size_t)>& report) const;

    unsigned Jobs() const { return m_Jobs; }

    // The number of cores, at least 1.
    static unsigned Cores();

private:
    unsigned m_Jobs;
};
