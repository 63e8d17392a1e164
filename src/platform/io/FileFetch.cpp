/*
 * Copies one local file into another while the caller polls. The constructor starts Run, which
 * opens both ends, lets Copy move the bytes, flushes, closes and sets done last. The result fields
 * are not atomic: the release store to done and the acquire load in IsDone make them visible,
 * which is why their getters ask IsDone first.
 */
#include "platform/io/FileFetch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/core/Log.h"
#include "platform/io/Files.h"

namespace zuv {
namespace {

constexpr size_t kChunkBytes = 64 * 1024;

}  // namespace

std::unique_ptr<FileFetch> FileFetch::Start(std::string source, std::string bodyFile, uint64_t maxBytes) {
    return std::unique_ptr<FileFetch>(new FileFetch(std::move(source), std::move(bodyFile), maxBytes));
}

FileFetch::FileFetch(std::string source, std::string bodyFile, uint64_t maxBytes)
    : source(std::move(source)), bodyFile(std::move(bodyFile)), maxBytes(maxBytes) {
#ifdef __EMSCRIPTEN__
    Run();  // a page has one thread, and its files are in memory: the copy is done at once
#else
    // Started in the body, not the initialiser list: worker is declared before the flags and
    // results that Run uses, and those must be constructed first.
    worker = std::thread([this] { Run(); });
#endif
}

FileFetch::~FileFetch() {
    // Copy looks at the flag before each chunk, so the join may still wait for the chunk in hand
    // or the final flush. Without the join, Run would go on using destroyed members.
    cancel.store(true);
    if (worker.joinable()) worker.join();
}

// [SECTION] The copy (worker thread)

// Copies at most maxBytes + 1 bytes: one more than expected tells a longer file.
bool FileFetch::Copy(int from, int to, uint64_t size) {
    std::vector<uint8_t> chunk(kChunkBytes);
    const double expected = static_cast<double>(std::min<uint64_t>(size, maxBytes));
    while (copied <= maxBytes) {
        if (cancel.load(std::memory_order_relaxed)) {
            errorText = "cancelled";
            return false;
        }
        // With maxBytes 100000 and full reads, this asks for 65536 and then 34465 bytes. A file of
        // exactly 100000 is then asked for one more byte, gives 0 and succeeds; a longer one
        // reaches 100001 and leaves the loop as an error.
        const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunkBytes, maxBytes + 1 - copied));
        ssize_t n = ::read(from, chunk.data(), want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            errorText = "cannot read " + source + ": " + std::strerror(errno);
            return false;
        }
        if (n == 0) return true;
        if (!Files::WriteAll(to, chunk.data(), static_cast<size_t>(n))) {
            errorText = "cannot write " + bodyFile + ": " + std::strerror(errno);
            return false;
        }
        copied += static_cast<uint64_t>(n);
        // expected is 0 for an empty file, which must not be divided by; the clamp covers a file
        // that grew after its size was taken.
        if (expected > 0)
            progress.store(static_cast<float>(std::min(1.0, static_cast<double>(copied) / expected)),
                           std::memory_order_relaxed);
    }
    errorText = source + " is larger than the " + std::to_string(maxBytes) + " bytes expected";
    return false;
}

void FileFetch::Run() {
    Result<int> from = Files::OpenRegular(source);
    int to = -1;
    if (!from) {
        errorText = from.error().message;
    } else {
        to = ::open(bodyFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (to < 0) errorText = "cannot write " + bodyFile + ": " + std::strerror(errno);
    }
    bool ok = false;
    if (from && to >= 0) {
        // The size only scales the progress, as Copy finds the end by reading. It starts zeroed,
        // so a failed fstat costs the progress steps, not the copy.
        struct stat info {};
        ::fstat(*from, &info);
        ok = Copy(*from, to, static_cast<uint64_t>(std::max<off_t>(info.st_size, 0)));
        if (ok && ::fsync(to) != 0) {
            ok = false;
            errorText = "cannot write " + bodyFile + ": " + std::strerror(errno);
        }
    }
    if (from) ::close(*from);
    // close can report a write error that came late. ok is tested last so that the descriptor is
    // closed either way and an earlier error text survives.
    if (to >= 0 && ::close(to) != 0 && ok) {
        ok = false;
        errorText = "cannot write " + bodyFile + ": " + std::strerror(errno);
    }
    // If bodyFile could not be opened, to is still -1 and whatever lies at that path is left
    // alone.
    if (to >= 0 && !ok) ::unlink(bodyFile.c_str());
    failed = !ok;
    if (ok)
        progress.store(1.0f);
    else
        Log::Line("FileFetch: " + source + ": " + errorText);
    done.store(true, std::memory_order_release);
}

float FileFetch::Progress() const {
    return progress.load(std::memory_order_relaxed);
}
bool FileFetch::IsDone() const {
    return done.load(std::memory_order_acquire);
}
bool FileFetch::IsFailed() const {
    return IsDone() && failed;
}
uint64_t FileFetch::BodySize() const {
    return IsDone() ? copied : 0;
}
std::string FileFetch::ErrorText() const {
    return IsDone() ? errorText : std::string();
}

}  // namespace zuv
