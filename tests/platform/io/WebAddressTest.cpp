// Web addresses taken apart without libcurl (the browser build's link and content checks): what is
// an address, its host and port, and the tricks that disguise a host.
#include <gtest/gtest.h>

#include "platform/io/WebAddress.h"

namespace zuv::test {
namespace {

TEST(WebAddress, TakesApartSchemeHostAndPort) {
    struct Case {
        const char* url;
        const char* scheme;
        const char* host;
        int port;
        bool hasUser;
    };
    const Case cases[] = {
        {"https://play.example/app?id=1", "https", "play.example", -1, false},
        {"HTTPS://Play.Example", "https", "play.example", -1, false},
        {"http://127.0.0.1:8080/song_", "http", "127.0.0.1", 8080, false},
        {"http://[::1]:9/song_", "http", "[::1]", 9, false},
        {"https://host.example#frag", "https", "host.example", -1, false},
        {"https://user:pw@host.example/", "https", "host.example", -1, true},
        // The host is what follows the last '@', whatever the user part says.
        {"https://good.example@evil.example/", "https", "evil.example", -1, true},
        {"https://host.example:65535/", "https", "host.example", 65535, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::optional<WebAddress> address = WebAddress::Parse(c.url);
        ASSERT_TRUE(address.has_value());
        EXPECT_EQ(address->scheme, c.scheme);
        EXPECT_EQ(address->host, c.host);
        EXPECT_EQ(address->port, c.port);
        EXPECT_EQ(address->hasUser, c.hasUser);
    }
}

TEST(WebAddress, RefusesWhatIsNoPlainAddress) {
    const char* cases[] = {
        "",
        "play.example",                  // no scheme
        "://play.example",               // empty scheme
        "1https://play.example",         // a scheme starts with a letter
        "https://",                      // no host
        "https:///path",                 // no host
        "https://play example/",         // a blank
        "https://play.example/\n",       // a control character
        "https://pl\xC3\xA4y.example/",  // non-ASCII (a look-alike host)
        "https://play.example\\@evil/",  // a backslash, which browsers read as a slash
        "https://play_example/",         // not a host name
        "https://-play.example/",        // starts with a dash
        "https://play.example:/",        // an empty port
        "https://play.example:65536/",   // beyond the ports
        "https://play.example:80a/",     // not a number
        "https://[::1/",                 // an open bracket
        "https://[zz::1]/",              // not an IPv6 address
    };
    for (const char* url : cases) EXPECT_FALSE(WebAddress::Parse(url).has_value()) << url;
}

TEST(WebAddress, LoopbackIsThisMachineOnly) {
    struct Case {
        const char* url;
        bool loopback;
    };
    const Case cases[] = {
        {"http://127.0.0.1/", true},   {"http://127.1.2.3:80/", true}, {"http://localhost/", true},
        {"http://LOCALHOST:1/", true}, {"http://[::1]/", true},        {"http://127.0.0.1.example/", false},
        {"http://128.0.0.1/", false},  {"http://127.0.0/", false},     {"http://localhost.example/", false},
        {"http://[::2]/", false},
    };
    for (const Case& c : cases) {
        std::optional<WebAddress> address = WebAddress::Parse(c.url);
        ASSERT_TRUE(address.has_value()) << c.url;
        EXPECT_EQ(address->IsLoopback(), c.loopback) << c.url;
    }
}

}  // namespace
}  // namespace zuv::test
