// SHA-256 in plain C++ (FIPS 180-4), for a build without OpenSSL: the browser build's digests.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace zuv {

class Sha256Blocks {
public:
    Sha256Blocks();

    void Update(std::span<const uint8_t> bytes);
    // The digest of everything added; starts over afterwards.
    std::array<uint8_t, 32> Finish();

private:
    void Reset();
    void Compress(const uint8_t* block);

    std::array<uint32_t, 8> hash{};
    std::array<uint8_t, 64> block{};
    size_t blockFill = 0;
    uint64_t totalBytes = 0;
};

}  // namespace zuv
