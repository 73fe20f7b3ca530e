// TBatchCommandLine: what the options of a command are parsed into, kept by RunBatch for one run.
#pragma once

// The values that the options of one or more commands are parsed into. Each Add...Command makes
// its own and hands it to RunBatch, which keeps it for the run: the options and the callbacks
// refer to it as long as the application lives, and the next run makes new ones.
class TBatchCommandLine {
public:
    TBatchCommandLine() = default;
    TBatchCommandLine(const TBatchCommandLine&) = delete;
    TBatchCommandLine& operator=(const TBatchCommandLine&) = delete;
    virtual ~TBatchCommandLine() = default;
};
