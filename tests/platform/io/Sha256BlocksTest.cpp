/*
 * Checks the incremental SHA-256 hasher against known digests and against zuv::Sha256, comparing
 * lower-case hex text. A hasher takes its message through one or more Update calls, and Finish
 * returns the digest of the bytes added so far.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/io/Sha256.h"
#include "platform/io/Sha256Blocks.h"

namespace {

std::string Hex(const std::array<uint8_t, 32>& digest) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (uint8_t byte : digest) {
        // High four bits first, so 0xe3 becomes "e3".
        hex += kHex[byte >> 4];
        hex += kHex[byte & 15];
    }
    return hex;
}

// The span borrows the string's storage, so the string must outlive its use.
std::span<const uint8_t> Bytes(const std::string& text) {
    return std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

TEST(Sha256Blocks, PublishedDigests) {
    struct Case {
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    // One hasher serves all the cases, so state left over by Finish would spoil the next digest.
    zuv::Sha256Blocks sha;
    for (const Case& c : cases) {
        sha.Update(Bytes(c.message));
        EXPECT_EQ(Hex(sha.Finish()), c.digest) << c.message.size() << " bytes";  // and starts over
    }
}

// Every length around the padding's block boundaries, added whole and in two pieces at every split,
// gives the digest the native build's Sha256 gives.
TEST(Sha256Blocks, SameDigestsAsTheNativeSha256AtEveryLengthAndSplit) {
    std::vector<uint8_t> data(200);
    // 37 is odd, so these 200 bytes all differ modulo 256 and a swapped or repeated byte shows in
    // the digest.
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
    for (size_t length = 0; length <= data.size(); ++length) {
        std::span<const uint8_t> message(data.data(), length);
        std::string expected = zuv::Sha256::Of(message);
        // The first and last splits make one piece empty.
        for (size_t split = 0; split <= length; ++split) {
            zuv::Sha256Blocks sha;
            sha.Update(message.subspan(0, split));
            sha.Update(message.subspan(split));
            ASSERT_EQ(Hex(sha.Finish()), expected) << length << " bytes split at " << split;
        }
    }
}

}  // namespace
