// TJobRunner: reports in input order, failed jobs, and runs that give up when a report fails.
#include "batch/TJobRunner.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

void Sleep(std::size_t i) {
    // Later jobs often end first.
    std::this_thread::sleep_for(std::chrono::microseconds(200 * ((i * 7) % 5)));
}

} // namespace

TEST(TJobRunner, ReportsEveryOutcomeInInputOrderAndAFailedJobAsItsMessage) {
    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(jobs);
        std::vector<std::string> reports;
        TJobRunner(jobs).Run(
            20,
            [](std::size_t i) -> TJobOutcome {
                Sleep(i);
                if (i == 7) throw std::runtime_error("job 7 failed");
                return {true, std::to_string(i), {}};
            },
            [&](std::size_t i, TJobOutcome& outcome) {
                reports.push_back(std::to_string(i) + (outcome.Ok ? " ok " : " failed ") +
                                  outcome.Text);
            });
        ASSERT_EQ(reports.size(), 20u);
        for (std::size_t i = 0; i < 20; ++i)
            EXPECT_EQ(reports[i], std::to_string(i) + (i == 7 ? " failed job 7 failed"
                                                              : " ok " + std::to_string(i)));
    }
}

TEST(TJobRunner, AFailedWindowedJobComesOutInPlaceOfItsReport) {
    for (const unsigned jobs : {1u, 4u}) {
        SCOPED_TRACE(jobs);
        std::vector<std::size_t> reported;
        EXPECT_THROW(TJobRunner(jobs).RunWindowed(
                         30, 6,
                         [](std::size_t i) {
                             Sleep(i);
                             if (i == 11) throw std::runtime_error("work 11 failed");
                         },
                         [&](std::size_t i) { reported.push_back(i); }),
                     std::runtime_error);
        EXPECT_EQ(reported.size(), 11u);
        for (std::size_t i = 0; i < reported.size(); ++i) EXPECT_EQ(reported[i], i);
    }
}

// A report that fails (a full disk, a closed standard output) ends the run: the jobs not yet
// started never start, and the error comes out once the running ones have ended.
TEST(TJobRunner, AReportThatThrowsStartsNoFurtherJob) {
    constexpr std::size_t kCount = 1000;
    for (const bool windowed : {false, true}) {
        SCOPED_TRACE(windowed ? "RunWindowed" : "Run");
        std::atomic<int> started{0}, ended{0};
        const auto work = [&](std::size_t) {
            ++started;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ended;
        };
        const auto report = [](std::size_t i) {
            if (i == 2) throw std::runtime_error("report 2 failed");
        };
        const TJobRunner runner(4);
        try {
            if (windowed)
                runner.RunWindowed(kCount, kCount, work, report);
            else
                runner.Run(
                    kCount,
                    [&](std::size_t i) {
                        work(i);
                        return TJobOutcome{};
                    },
                    [&](std::size_t i, TJobOutcome&) { report(i); });
            ADD_FAILURE() << "the report's error did not come out";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "report 2 failed");
        }
        EXPECT_LT(started.load(), 100);
        // No job is still running once the error is out.
        EXPECT_EQ(ended.load(), started.load());
    }
}
