// Any label text with mark-up: runs stay inside the text and in order.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/ui/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<zuv::TextRun> runs;
    zuv::RichText::Parse(text, true, runs);
    uint32_t last = 0;
    for (const zuv::TextRun& run : runs) {
        if (run.begin > run.end || run.end > text.size() || run.begin < last) std::abort();
        last = run.end;
    }
    return 0;
}
