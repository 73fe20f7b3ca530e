// TAtomicFile: writes a file through a temporary file beside it, renamed over the target when
// complete, so that an error leaves the old file as it was and no partial file behind.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

class TAtomicFile {
public:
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

    // Flushes, closes and renames the temporary file over the target. Throws EInOutError
    // ("Unable to write to <target>: reason") when anything failed; the target is then unchanged.
    void Commit();

private:
    std::filesystem::path m_Target;
    std::filesystem::path m_Temp;
    std::ofstream m_Stream;
    bool m_Committed = false;
};

// Runs write on the stream of a TAtomicFile for target and commits it. Any exception from write
// leaves the target unchanged and passes on.
void WriteFileAtomically(const std::filesystem::path& target,
                         const std::function<void(std::ostream&)>& write);
