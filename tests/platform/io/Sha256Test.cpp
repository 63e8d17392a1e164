/*
 * Checks the digest of the same bytes taken whole, fed in pieces and read from a file, and that a
 * missing file gives an error.
 */
#include "platform/io/Sha256.h"

#include <gtest/gtest.h>

#include "platform/io/Files.h"
#include "support/TestSupport.h"

namespace {

TEST(Sha256, KnownDigestsInMemoryInPiecesAndFromAFile) {
    const std::string abc = "abc";
    const auto bytes = std::span(reinterpret_cast<const uint8_t*>(abc.data()), abc.size());
    const std::string expected = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
    EXPECT_EQ(zuv::Sha256::Of(bytes), expected);
    EXPECT_EQ(zuv::Sha256::Of({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    zuv::Sha256 pieces;
    // Pieces of 1 and 2 bytes must give the digest of the whole.
    pieces.Update(bytes.subspan(0, 1));
    pieces.Update(bytes.subspan(1));
    EXPECT_EQ(pieces.HexDigest(), expected);

    zuv::test::TempDir dir;
    std::vector<uint8_t> large(200 * 1024 + 7);  // several read chunks
    // The cast keeps the low byte, so i = 9 gives 279 - 256 = 23.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 31);
    ASSERT_TRUE(zuv::Files::WriteBytes(dir.File("f"), large));
    auto file = zuv::Sha256::OfFile(dir.File("f"));
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(file->size, large.size());
    EXPECT_EQ(file->hex, zuv::Sha256::Of(large));
    EXPECT_FALSE(zuv::Sha256::OfFile(dir.File("missing")).ok());
}

}  // namespace
