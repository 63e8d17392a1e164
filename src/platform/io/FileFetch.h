// A file of this machine copied into another on a background thread and polled like a download:
// a song archive from a folder named by a file: content address. Only a regular file is read (a
// symbolic link must end at one), in small pieces and never more than the expected size and one
// byte: a longer file fails, and nothing of it is held in memory.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "platform/io/Transfer.h"

namespace zuv {

class FileFetch : public Transfer {
public:
    // Copies source into bodyFile (created or emptied, flushed to disk once complete); a copy that
    // fails or is cancelled removes bodyFile.
    static std::unique_ptr<FileFetch> Start(std::string source, std::string bodyFile, uint64_t maxBytes);

    ~FileFetch() override;
    FileFetch(const FileFetch&) = delete;
    FileFetch& operator=(const FileFetch&) = delete;

    float Progress() const override;
    bool IsDone() const override;
    bool IsFailed() const override;
    uint64_t BodySize() const override;
    std::string ErrorText() const override;

private:
    FileFetch(std::string source, std::string bodyFile, uint64_t maxBytes);
    void Run();
    bool Copy(int from, int to, uint64_t size);

    std::string source;
    std::string bodyFile;
    uint64_t maxBytes;
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::atomic<float> progress{0.0f};

    // Written by the worker only; read by the main thread after done is seen true.
    bool failed = false;
    std::string errorText;
    uint64_t copied = 0;
};

}  // namespace zuv
