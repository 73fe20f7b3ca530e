// Test support: a temporary folder that removes itself, and Oskan files built in the test.
#pragma once

#include "core/datafiles/oskan/OskanRecord.h"

#include <filesystem>
#include <string>
#include <vector>

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path operator/(const std::string& name) const { return m_Path / name; }

private:
    std::filesystem::path m_Path;
};

// Writes the records one after another, then extra bytes.
void WriteRecords(const std::filesystem::path& file, const std::vector<TOskanRecord>& records,
                  const std::string& extra = "");

// A record whose samples are given (the rest zero).
TOskanRecord RecordWithSamples(std::initializer_list<std::int16_t> samples);

std::string ReadFileBytes(const std::filesystem::path& file);

// A real recording of tests/data (ABF and ATF samples; see the README there).
std::filesystem::path SampleRecording(const std::string& name);

// Makes files that this process writes stop growing at bytes (writes past it fail, even for
// root, as on a full disk) for the life of the object.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(unsigned long bytes);
    ~TFileSizeLimit();
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    unsigned long m_Saved = 0;
    void (*m_SavedHandler)(int) = nullptr;
};
void WriteFileBytes(const std::filesystem::path& file, const std::string& bytes);
