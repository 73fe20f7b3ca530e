// BatchOut, BatchErr: the streams of the current run, per thread.
#include "batch/BatchStreams.h"

#include <iostream>

namespace {

thread_local std::ostream* t_Out = nullptr;
thread_local std::ostream* t_Err = nullptr;

} // namespace

std::ostream& BatchOut() {
    return t_Out ? *t_Out : std::cout;
}

std::ostream& BatchErr() {
    return t_Err ? *t_Err : std::cerr;
}

TBatchStreamsScope::TBatchStreamsScope(std::ostream& out, std::ostream& err)
    : m_OldOut(t_Out), m_OldErr(t_Err) {
    t_Out = &out;
    t_Err = &err;
}

TBatchStreamsScope::~TBatchStreamsScope() {
    t_Out = m_OldOut;
    t_Err = m_OldErr;
}
