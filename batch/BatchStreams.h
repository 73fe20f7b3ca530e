// BatchOut, BatchErr: where the commands of tervako-batch write what they tell: the process's
// standard output and error, or the streams of a run in-process (the Python module's tables).
#pragma once

#include <ostream>

// The streams of the current run on this thread; std::cout and std::cerr unless a
// TBatchStreamsScope is active. The commands write only from the thread that runs them (their
// jobs hand their texts back), so a run on another thread has streams of its own.
std::ostream& BatchOut();
std::ostream& BatchErr();

// Sends BatchOut and BatchErr of this thread to out and err while it lives.
class TBatchStreamsScope {
public:
    TBatchStreamsScope(std::ostream& out, std::ostream& err);
    ~TBatchStreamsScope();
    TBatchStreamsScope(const TBatchStreamsScope&) = delete;
    TBatchStreamsScope& operator=(const TBatchStreamsScope&) = delete;

private:
    std::ostream* m_OldOut;
    std::ostream* m_OldErr;
};
