// Runs a fuzz target over saved inputs, once each: every file named on the command line, and every
// file in every folder named. The normal and sanitizer builds use this in place of libFuzzer, so a
// crash that was found and fixed stays fixed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int RunFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int inputs = 0;
    for (int i = 1; i < argc; ++i) {
        std::filesystem::path path(argv[i]);
        std::error_code ec;
        if (std::filesystem::is_directory(path, ec)) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(path, ec))
                if (entry.is_regular_file()) inputs += RunFile(entry.path());
        } else if (std::filesystem::is_regular_file(path, ec)) {
            inputs += RunFile(path);
        }
    }
    std::printf("replayed %d inputs\n", inputs);
    // An empty corpus means the replay tested nothing: a mistake in the build, not a pass.
    return inputs > 0 ? 0 : 1;
}
