// TJobRunner: parallel jobs, outcomes in input order.
#include "batch/TJobRunner.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Turns an exception of a job into a failed outcome. One that left a worker's thread function
// would end the process, and Run would wait forever for an outcome that was not stored.
TJobOutcome Guarded(const std::function<TJobOutcome(std::size_t)>& work, std::size_t i) {
    try {
        return work(i);
    } catch (const std::bad_alloc&) {
        // The readers name what the file holds; memory that failed elsewhere in a job is told
        // the same way, with the job's file before it.
        return {false, "not enough memory to read it", {}};
    } catch (const std::exception& e) {
        return {false, e.what(), {}};
    } catch (...) {
        return {false, "unknown error", {}};
    }
}

} // namespace

TJobRunner::TJobRunner(unsigned jobs) : m_Jobs(jobs == 0 ? Cores() : jobs) {}

unsigned TJobRunner::Cores() {
    // hardware_concurrency may return 0 when the number is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

// Workers take indexes from a shared counter and store outcomes by index; the calling thread alone
// reports them, in order. Nothing holds the workers back, so outcomes can pile up behind a slow
// job.
void TJobRunner::Run(std::size_t count, const std::function<TJobOutcome(std::size_t)>& work,
                     const std::function<void(std::size_t, TJobOutcome&)>& report) const {
    const auto inTurn = [&] {
        for (std::size_t i = 0; i < count; ++i) {
            TJobOutcome outcome = Guarded(work, i);
            report(i, outcome);
        }
    };
    const std::size_t threads = std::min<std::size_t>(m_Jobs, count);
    if (threads <= 1) {
        inTurn();
        return;
    }
    // An empty slot means that the job has not ended.
    std::vector<std::optional<TJobOutcome>> outcomes(count);
    std::atomic<std::size_t> next{0};
    // Set when the run gives up (a report threw): no job starts after it.
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable done;
    {
        // Declared after the state the workers share, so that leaving the block joins them while
        // that state still exists.
        std::vector<std::jthread> workers;
        workers.reserve(threads);
        const auto worker = [&] {
            while (!stop) {
                // The atomic step gives each index to one worker; the counter may run past count,
                // which ends the loop.
                const std::size_t i = next++;
                if (i >= count) return;
                TJobOutcome outcome = Guarded(work, i);
                {
                    const std::lock_guard lock(mutex);
                    outcomes[i] = std::move(outcome);
                }
                done.notify_one();
            }
        };
        // A huge --jobs may ask for more threads than the system gives: the jobs then run on
        // those it gave, or on this thread when it gave none.
        for (std::size_t t = 0; t < threads; ++t) {
            try {
                workers.emplace_back(worker);
            } catch (const std::system_error&) {
                break;
            }
        }
        // No worker took an index, so the whole range is still to do.
        if (workers.empty()) {
            inTurn();
            return;
        }
        try {
            for (std::size_t i = 0; i < count; ++i) {
                std::unique_lock lock(mutex);
                // If job 2 ends before job 0, its outcome stays in its slot until 0 and 1 are
                // reported.
                done.wait(lock, [&] { return outcomes[i].has_value(); });
                TJobOutcome outcome = std::move(*outcomes[i]);
                outcomes[i].reset();
                // Released first, so that a slow report does not keep workers from storing
                // outcomes.
                lock.unlock();
                report(i, outcome);
            }
        } catch (...) {
            // The exception leaves once the workers have ended the jobs they are running.
            stop = true;
            throw;
        }
    } // the workers have all ended here
}

// Job i starts only when i < reported + window, so a caller may keep its results in slot i %
// window. With a window of 6, job 6 reuses slot 0 and waits until report(0) has returned. Unlike
// in Run, an exception from work is rethrown here, at that job's turn.
void TJobRunner::RunWindowed(std::size_t count, std::size_t window,
                             const std::function<void(std::size_t)>& work,
                             const std::function<void(std::size_t)>& report) const {
    // A window of 0 would let no job start and make i % window a division by zero.
    window = std::max<std::size_t>(window, 1);
    const std::size_t threads = std::min<std::size_t>(m_Jobs, count);
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) {
            work(i);
            report(i);
        }
        return;
    }
    std::mutex mutex;
    std::condition_variable workerWake, reporterWake;
    std::vector<char> done(window, 0);                // by slot: work(i) has ended
    std::vector<std::exception_ptr> failures(window); // by slot
    std::size_t next = 0, reported = 0;
    bool stop = false;
    const auto worker = [&] {
        std::unique_lock lock(mutex);
        while (true) {
            workerWake.wait(lock,
                            [&] { return stop || next >= count || next < reported + window; });
            if (stop || next >= count) return;
            const std::size_t i = next++;
            lock.unlock();
            std::exception_ptr failure;
            try {
                work(i);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
            failures[i % window] = failure;
            done[i % window] = 1;
            // The reporter waits for this job alone; a later one leaves its flag, which is checked
            // before the reporter sleeps.
            if (i == reported) reporterWake.notify_one();
        }
    };
    std::vector<std::jthread> workers;
    const auto finish = [&] {
        {
            // Setting stop under the mutex keeps a worker from missing the wake-up between its
            // check and its sleep. The lock must be gone before the join, as the workers need it
            // to end.
            const std::lock_guard lock(mutex);
            stop = true;
        }
        workerWake.notify_all();
        workers.clear(); // joins
    };
    workers.reserve(threads);
    for (std::size_t t = 0; t < threads; ++t) {
        try {
            workers.emplace_back(worker);
        } catch (const std::system_error&) {
            break;
        }
    }
    if (workers.empty()) {
        for (std::size_t i = 0; i < count; ++i) {
            work(i);
            report(i);
        }
        return;
    }
    try {
        for (std::size_t i = 0; i < count; ++i) {
            std::exception_ptr failure;
            {
                std::unique_lock lock(mutex);
                reporterWake.wait(lock, [&] { return done[i % window] != 0; });
                failure = failures[i % window];
            }
            // A failed job is not reported, nor is any after it; the earlier reports have been
            // made.
            if (failure) std::rethrow_exception(failure);
            report(i);
            {
                const std::lock_guard lock(mutex);
                // The slot is cleared under the same lock that raises reported, and only after
                // report(i), so job i + window cannot start on a slot still in use.
                done[i % window] = 0;
                failures[i % window] = nullptr;
                ++reported;
            }
            // One report makes room for one job, so one worker is woken.
            workerWake.notify_one();
        }
    } catch (...) {
        finish();
        throw;
    }
    // Wakes the workers still waiting for room, which now find no job left.
    finish();
}
