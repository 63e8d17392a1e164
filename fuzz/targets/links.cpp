// Any text as a link: only web pages with a host and the store's page pass.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/io/Links.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view url(reinterpret_cast<const char*>(data), size);
    if (zuv::Links::IsAllowed(url) && !url.starts_with("https://") && !url.starts_with("market://details?id="))
        std::abort();
    return 0;
}
