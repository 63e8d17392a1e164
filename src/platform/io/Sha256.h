// SHA-256 digests, written as 64 lower-case hex digits: how a song archive is told from a damaged one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/core/Result.h"

namespace zuv {

class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    // Adds bytes to the digest; any thread, one at a time.
    void Update(std::span<const uint8_t> bytes);
    // The digest of everything added; the object starts over afterwards.
    std::string HexDigest();

    static std::string Of(std::span<const uint8_t> bytes);
    // Reads the file a piece at a time, so a large file costs no memory; also gives its size. Only
    // a regular file is read (Files::OpenRegular), and no more than maxBytes + 1 bytes of it: a
    // longer one gives a size past maxBytes and the digest of that much.
    struct FileDigest {
        std::string hex;
        uint64_t size = 0;
    };
    static Result<FileDigest> OfFile(const std::string& path, uint64_t maxBytes = UINT64_MAX - 1);

private:
    struct State;
    std::unique_ptr<State> state;
};

}  // namespace zuv
