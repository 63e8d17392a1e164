/*
 * Turns bytes into SHA-256 digests in lower-case hex, through one of two back ends picked at build
 * time: Sha256Blocks when ZUV_PLAIN_SHA256 is defined, OpenSSL's EVP calls otherwise. Both hide
 * behind Sha256::State, so the header names neither. Of and OfFile use only Update and HexDigest,
 * and so work the same over either one.
 */
#include "platform/io/Sha256.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/io/Files.h"

// The browser build has no OpenSSL; its digests come from plain C++.
#ifdef ZUV_PLAIN_SHA256
#include "platform/io/Sha256Blocks.h"
#else
#include <openssl/evp.h>
#endif

namespace zuv {
namespace {

// Writes the high four bits of each byte first: 0xAF becomes "af", and 32 bytes give 64 digits.
std::string Hex(const unsigned char* digest, size_t length) {
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

}  // namespace

#ifdef ZUV_PLAIN_SHA256

struct Sha256::State {
    Sha256Blocks blocks;
};

Sha256::Sha256() : state(std::make_unique<State>()) {}

// Defined here, where State is a complete type, as the unique_ptr needs it to delete one.
Sha256::~Sha256() = default;

void Sha256::Update(std::span<const uint8_t> bytes) {
    state->blocks.Update(bytes);
}

std::string Sha256::HexDigest() {
    std::array<uint8_t, 32> digest = state->blocks.Finish();
    return Hex(digest.data(), digest.size());
}

#else

struct Sha256::State {
    EVP_MD_CTX* context = nullptr;
};

Sha256::Sha256() : state(std::make_unique<State>()) {
    state->context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(state->context, EVP_sha256(), nullptr);
}

Sha256::~Sha256() {
    EVP_MD_CTX_free(state->context);
}

void Sha256::Update(std::span<const uint8_t> bytes) {
    if (!bytes.empty()) EVP_DigestUpdate(state->context, bytes.data(), bytes.size());
}

std::string Sha256::HexDigest() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(state->context, digest, &length);
    // A finished EVP context takes no more bytes until it is initialised again; this lets the
    // object start over.
    EVP_DigestInit_ex(state->context, EVP_sha256(), nullptr);
    return Hex(digest, length);
}

#endif

std::string Sha256::Of(std::span<const uint8_t> bytes) {
    Sha256 sha;
    sha.Update(bytes);
    return sha.HexDigest();
}

Result<Sha256::FileDigest> Sha256::OfFile(const std::string& path, uint64_t maxBytes) {
    Result<int> opened = Files::OpenRegular(path);
    if (!opened) return opened.error();
    const int fd = *opened;
    Sha256 sha;
    FileDigest result;
    uint8_t chunk[64 * 1024];
    while (result.size <= maxBytes) {
        // Asks for one byte past maxBytes, so that a longer file shows: with maxBytes 10, a file
        // of 10 bytes ends at a read of 0, a longer one stops the loop at size 11. The default
        // maxBytes is UINT64_MAX - 1, so that the + 1 cannot wrap to 0.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof chunk, maxBytes + 1 - result.size));
        ssize_t n = ::read(fd, chunk, want);
        // A signal cut the read short before any byte came; the same read is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Kept before close, which may overwrite errno.
            int err = errno;
            ::close(fd);
            return Error{"cannot read " + path + ": " + std::strerror(err)};
        }
        if (n == 0) break;
        sha.Update(std::span(chunk, static_cast<size_t>(n)));
        result.size += static_cast<uint64_t>(n);
    }
    ::close(fd);
    result.hex = sha.HexDigest();
    return result;
}

}  // namespace zuv
