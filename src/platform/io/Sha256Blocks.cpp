/*
 * Computes SHA-256 over input that comes in pieces of any size. Update gathers bytes in a 64-byte
 * block and has Compress mix each full one into the eight hash words; Finish pads what is left,
 * writes the words out as bytes and resets. Between calls blockFill stays below 64, which Finish
 * relies on for its first padding byte.
 */
#include "platform/io/Sha256Blocks.h"

#include <algorithm>

namespace zuv {
namespace {

// The standard's round constants, one for each of the 64 rounds in Compress; their order matters.
constexpr std::array<uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must be 1 to 31: at 0 the left shift would be by 32, which is undefined for a 32-bit value.
uint32_t RotateRight(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

}  // namespace

Sha256Blocks::Sha256Blocks() {
    Reset();
}

void Sha256Blocks::Reset() {
    hash = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    blockFill = 0;
    totalBytes = 0;
}

void Sha256Blocks::Update(std::span<const uint8_t> bytes) {
    totalBytes += bytes.size();
    while (!bytes.empty()) {
        // Takes no more than the block still has room for: with blockFill at 60, ten new bytes go
        // in as 4, a Compress, then 6.
        size_t take = std::min(bytes.size(), block.size() - blockFill);
        std::copy_n(bytes.begin(), take, block.begin() + static_cast<std::ptrdiff_t>(blockFill));
        blockFill += take;
        bytes = bytes.subspan(take);
        if (blockFill == block.size()) {
            Compress(block.data());
            blockFill = 0;
        }
    }
}

std::array<uint8_t, 32> Sha256Blocks::Finish() {
    // Padding: a one bit, zeros up to 56 bytes into a block, then the length in bits, big-endian.
    uint64_t bits = totalBytes * 8;
    // There is room for this byte, as Update never leaves a full block behind.
    block[blockFill++] = 0x80;
    // The length needs the last 8 bytes. After 55 bytes of input blockFill is now 56 and one block
    // is enough; after 56 it is 57, so this block is zeroed to its end and compressed, and the
    // length goes into another.
    if (blockFill > 56) {
        std::fill(block.begin() + static_cast<std::ptrdiff_t>(blockFill), block.end(), 0);
        Compress(block.data());
        blockFill = 0;
    }
    std::fill(block.begin() + static_cast<std::ptrdiff_t>(blockFill), block.begin() + 56, 0);
    for (int i = 0; i < 8; ++i) block[56 + i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
    Compress(block.data());

    std::array<uint8_t, 32> digest{};
    // Each word goes out high byte first: bytes 0 to 3 come from hash[0] shifted by 24, 16, 8 and
    // 0, byte 4 from the top of hash[1].
    for (size_t i = 0; i < 32; ++i) digest[i] = static_cast<uint8_t>(hash[i / 4] >> (24 - 8 * (i % 4)));
    Reset();
    return digest;
}

void Sha256Blocks::Compress(const uint8_t* data) {
    std::array<uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i) {
        // Reads the words big-endian whatever the machine's byte order. Each byte is widened to
        // uint32_t first, since a shift by 24 on a promoted int could reach the sign bit.
        w[i] = uint32_t{data[4 * i]} << 24 | uint32_t{data[4 * i + 1]} << 16 |
               uint32_t{data[4 * i + 2]} << 8 | uint32_t{data[4 * i + 3]};
    }
    // Stretches the 16 words of the block to 64, each from four earlier ones: w[16] from w[0],
    // w[1], w[9] and w[14]. Sums wrap at 32 bits, as the algorithm requires.
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = RotateRight(w[i - 15], 7) ^ RotateRight(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = RotateRight(w[i - 2], 17) ^ RotateRight(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = hash[0], b = hash[1], c = hash[2], d = hash[3];
    uint32_t e = hash[4], f = hash[5], g = hash[6], h = hash[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t s1 = RotateRight(e, 6) ^ RotateRight(e, 11) ^ RotateRight(e, 25);
        uint32_t choose = (e & f) ^ (~e & g);
        uint32_t t1 = h + s1 + choose + kRound[i] + w[i];
        uint32_t s0 = RotateRight(a, 2) ^ RotateRight(a, 13) ^ RotateRight(a, 22);
        uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        uint32_t t2 = s0 + majority;
        // Moves from h down to a, so that each variable is read before it is overwritten.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adds to the hash from the blocks before instead of replacing it, which chains the blocks
    // together.
    hash[0] += a;
    hash[1] += b;
    hash[2] += c;
    hash[3] += d;
    hash[4] += e;
    hash[5] += f;
    hash[6] += g;
    hash[7] += h;
}

}  // namespace zuv
