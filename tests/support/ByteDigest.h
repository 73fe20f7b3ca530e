// Test support: a short fingerprint of a long output, for tests that hold the bytes an earlier
// build of the program wrote.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// FNV-1a over the bytes, 64 bits, with the size: "<size>:<16 hex digits>".
inline std::string ByteDigest(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ULL;
    }
    char text[48];
    std::snprintf(text, sizeof text, "%zu:%016llx", bytes.size(),
                  static_cast<unsigned long long>(hash));
    return text;
}
