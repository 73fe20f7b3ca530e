// TAtomicFile: writes a file through a temporary file beside it, renamed over the target when
// complete, so that an error, a signal or a kill leaves the old file as it was and no partial
// file behind.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

// The temporary file is "<target>.tervako-<n>.tmp" in the target's folder (n from 0 to
// kTempSlots - 1), locked by its writer for as long as it is written. A write of a target takes
// the first such name that no live writer holds, so that it reuses what a killed earlier write
// left, and removes every other one that no writer holds; a live writer's file, in this process
// or another, is never touched. SIGINT, SIGTERM and SIGHUP, when the program leaves them at their
// default, remove the temporary files being written and then end the program as the signal does.
class TAtomicFile {
public:
    // How many writes of one target may run at once.
    static constexpr int kTempSlots = 16;

    // Creates the temporary file in the target's folder. Throws EInOutError naming the target, also
    // when the target exists and is no regular file (a folder, a device, a pipe), which is never
    // replaced.
    explicit TAtomicFile(const std::filesystem::path& target);
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;
    // Removes the temporary file unless Commit succeeded.
    ~TAtomicFile();

    std::ostream& Stream() { return m_Stream; }
    const std::filesystem::path& Target() const { return m_Target; }
    // The temporary file being written.
    const std::filesystem::path& TempPath() const { return m_Temp; }

    // Flushes, closes and renames the temporary file over the target. Throws EInOutError
    // ("Unable to write to <target>: reason") when anything failed; the target is then unchanged.
    void Commit();

    // "Unable to write to <target>: <the system's reason>" for the first write to the stream that
    // failed ("No space left on device"), for writers that report a failed stream themselves.
    std::string WriteErrorText() const;

    // The temporary name of slot n for a target (after its symbolic link is followed).
    static std::filesystem::path TempName(const std::filesystem::path& target, int slot);

private:
    class TWriteBuffer;

    std::filesystem::path m_Target;
    std::filesystem::path m_Real; // the target with its symbolic link followed
    std::filesystem::path m_Temp;
    int m_Fd = -1;
    int m_Signalled = -1; // the entry that the signal handler removes, or -1
    std::unique_ptr<TWriteBuffer> m_Buffer;
    std::ostream m_Stream;
    bool m_Committed = false;
};

// Runs write on the stream of a TAtomicFile for target and commits it. Any exception from write
// leaves the target unchanged and passes on.
void WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<void(std::ostream&)>& write);
