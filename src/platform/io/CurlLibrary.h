// libcurl, loaded on the first download or link rather than linked: with the TLS, Kerberos and
// LDAP libraries it brings (about 25) it would cost every start of the game some 11 ms, before
// the window opens, for what only a song's first play and a few buttons use.
#pragma once

#include <string>

// The function-like macros that check setopt's argument types would swallow the calls through
// the members below.
#define CURL_DISABLE_TYPECHECK 1
#include <curl/curl.h>

namespace zuv {

// The functions the game calls, each as a member named after it without the "curl_".
// The list is packed by hand: the formatter would stack one name a line.
// clang-format off
#define ZUV_CURL_FUNCTIONS(X)                                                                           \
    X(global_init) X(easy_init) X(easy_cleanup) X(easy_setopt) X(easy_getinfo) X(easy_strerror) X(free) \
    X(multi_init) X(multi_cleanup) X(multi_add_handle) X(multi_remove_handle) X(multi_perform)           \
    X(multi_poll) X(multi_wakeup) X(multi_info_read) X(url) X(url_cleanup) X(url_set) X(url_get)
// clang-format on

struct CurlLibrary {
#define ZUV_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    ZUV_CURL_FUNCTIONS(ZUV_CURL_MEMBER)
#undef ZUV_CURL_MEMBER

    // Loads and initialises it once, from any thread; null when it cannot be, with the reason in
    // loadError().
    static const CurlLibrary* Get();
    static const std::string& loadError();
};

}  // namespace zuv
