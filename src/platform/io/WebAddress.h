// An absolute web address taken apart without any library: where the browser build has no libcurl
// to ask, it says whether a link or a content address is one the game may open or fetch. Strict by
// design: blanks, control and non-ASCII bytes, backslashes (which browsers read as slashes) and
// anything but letters, digits, dots and dashes in a host name make it no address at all.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zuv {

struct WebAddress {
    std::string scheme;    // lower case: "https", "http", ...
    std::string host;      // lower case; an IPv6 address keeps its brackets
    int port = -1;         // -1: none given
    bool hasUser = false;  // a user name or password before the host (which can disguise it)

    static std::optional<WebAddress> Parse(std::string_view url);
    bool IsLoopback() const;                              // 127.0.0.0/8, [::1] or localhost
    static bool IsLoopbackHost(const std::string& host);  // the same test of a host name alone
};

}  // namespace zuv
