/*
 * Splits an absolute web address into scheme, host and port, and tells whether a host is this
 * machine. Parse refuses unwanted bytes first, then cuts off the scheme, the authority, the user
 * part and the port in that order, and checks what remains as the host. Scheme and host are stored
 * in lower case, so later comparisons can be exact. Path, query and fragment are not kept.
 */
#include "platform/io/WebAddress.h"

#include <cctype>

namespace zuv {
namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Refuses the space and control bytes (up to 0x20), DEL and anything beyond ASCII, and
// backslashes, anywhere in the address.
bool IsPlainText(std::string_view url) {
    for (char c : url) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || c == '\\') return false;
    }
    return true;
}

bool IsHostName(std::string_view host) {
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host)
        if (!IsLetter(c) && !IsDigit(c) && c != '.' && c != '-') return false;
    return true;
}

bool IsIpv6Literal(std::string_view host) {
    // The shortest form is "[::]", four characters. Only the brackets and the characters between
    // them are checked, not the grouping.
    if (host.size() < 4 || host.front() != '[' || host.back() != ']') return false;
    for (char c : host.substr(1, host.size() - 2))
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
    return true;
}

// "" or up to five digits no larger than 65535; -2 when it is neither.
int ReadPort(std::string_view digits) {
    // Five digits at most keep the sum at 99999 or less, so it cannot overflow; 70000 is then
    // turned down by the range test below.
    if (digits.empty() || digits.size() > 5) return -2;
    int port = 0;
    for (char c : digits) {
        if (!IsDigit(c)) return -2;
        port = port * 10 + (c - '0');
    }
    return port <= 65535 ? port : -2;
}

}  // namespace

std::optional<WebAddress> WebAddress::Parse(std::string_view url) {
    if (!IsPlainText(url)) return std::nullopt;
    const size_t colon = url.find("://");
    // The test for colon 0 comes before url[0] is read, and "://" without a scheme is refused.
    if (colon == std::string_view::npos || colon == 0 || !IsLetter(url[0])) return std::nullopt;
    for (char c : url.substr(0, colon))
        if (!IsLetter(c) && !IsDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    WebAddress address;
    address.scheme = Lower(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 3);
    // The authority ends at the first slash, question mark or hash, so an @ or a colon further on
    // is not taken for a user or a port.
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
        address.hasUser = true;
        authority.remove_prefix(at + 1);
    }
    // The port's colon is the last one outside an IPv6 address's brackets.
    const size_t close = authority.rfind(']');
    const size_t portColon = authority.rfind(':');
    std::string_view host = authority;
    // In "[::1]" the last colon is inside the brackets, so no port is read; in "[::1]:8080" it
    // comes after them and the port is 8080.
    if (portColon != std::string_view::npos && (close == std::string_view::npos || portColon > close)) {
        address.port = ReadPort(authority.substr(portColon + 1));
        if (address.port < 0) return std::nullopt;
        host = authority.substr(0, portColon);
    }
    if (!IsHostName(host) && !IsIpv6Literal(host)) return std::nullopt;
    address.host = Lower(host);
    return address;
}

bool WebAddress::IsLoopback() const {
    return IsLoopbackHost(host);
}

// Compares exactly, so the host must be in lower case and an IPv6 one in its brackets, as Parse
// stores them.
bool WebAddress::IsLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 written as a dotted address: four numbers, the first 127.
    if (host.rfind("127.", 0) != 0) return false;
    int dots = 0;
    // Any letter ends the test, so "127.0.0.1.example.com" is not loopback; "127.1" fails for
    // having one dot instead of three.
    for (char c : host) {
        if (c == '.')
            ++dots;
        else if (!IsDigit(c))
            return false;
    }
    return dots == 3;
}

}  // namespace zuv
