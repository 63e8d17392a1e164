/*
 * Converts between file: addresses and paths. PathOf takes an address apart, scheme, then host,
 * then path, and Decode undoes the escapes; FromPath goes the other way. Refused builds on PathOf
 * and is the one that touches the disk, to tell whether the folder is there; an empty string from
 * it means no objection.
 */
#include "platform/io/FileUrl.h"

#include <sys/stat.h>

#include "platform/core/Ascii.h"

namespace zuv {
namespace {

constexpr std::string_view kScheme = "file:";

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Kept as they are in an address: letters, digits and a few marks that never need escaping.
bool IsPlain(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
           c == '-' || c == '_' || c == '.' || c == '~' || c == '+' || c == ',';
}

Error Bad(std::string_view url, const std::string& why) {
    return Error{"\"" + std::string(url) + "\" " + why};
}

// The path part with its escapes decoded. A query or fragment has no meaning for a file, and an
// escaped '/' or NUL would name another file than it shows.
Result<std::string> Decode(std::string_view url, std::string_view path) {
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
        // Unsigned, so that UTF-8 bytes from 0x80 up are not negative and taken for control
        // characters below.
        const auto c = static_cast<unsigned char>(path[i]);
        if (c == '?' || c == '#')
            return Bad(url, "has a query or fragment ('?' or '#'), which a file address cannot have");
        if (c < 0x20 || c == 0x7f) return Bad(url, "holds a control character");
        if (c != '%') {
            decoded += static_cast<char>(c);
            continue;
        }
        // Both digits must lie inside the path, so "%4" at the end is refused. "%20" gives 2 * 16
        // + 0 = 32, a space.
        int high = i + 2 < path.size() ? HexValue(path[i + 1]) : -1;
        int low = i + 2 < path.size() ? HexValue(path[i + 2]) : -1;
        if (high < 0 || low < 0) return Bad(url, "has a '%' that is not followed by two hex digits");
        const char byte = static_cast<char>(high * 16 + low);
        // Tested after decoding, so "%2F" and "%2f" are both caught. Other control bytes are
        // accepted when escaped, which lets a path with a newline survive the trip through
        // FromPath and back.
        if (byte == '\0' || byte == '/') return Bad(url, "escapes a NUL or a '/'");
        decoded += byte;
        i += 2;
    }
    return decoded;
}

}  // namespace

bool FileUrl::IsFileUrl(std::string_view url) {
    return Ascii::StartsWithIgnoreCase(url, kScheme);
}

Result<std::string> FileUrl::PathOf(std::string_view url) {
    if (!IsFileUrl(url)) return Bad(url, "is not a file: address");
    std::string_view rest = url.substr(kScheme.size());
    if (!rest.starts_with("//"))
        return Bad(url, "needs the form file:///folder/name (three slashes before an absolute path)");
    rest.remove_prefix(2);
    const size_t slash = rest.find('/');
    const std::string_view host = rest.substr(0, slash);
    if (!host.empty() && !Ascii::EqualsIgnoreCase(host, "localhost"))
        return Bad(url, "names the machine \"" + std::string(host) +
                            "\"; a file: address reads this machine's files only (file:///folder/name)");
    if (slash == std::string_view::npos) return Bad(url, "has no absolute path after its host");
    return Decode(url, rest.substr(slash));
}

std::string FileUrl::Refused(std::string_view url) {
    Result<std::string> path = PathOf(url);
    if (!path) return path.error().message;
    // The decoded path starts with '/', so rfind finds one: "/music/a.zip" gives "/music", and
    // "/a.zip" gives an empty text that stands for the root. The file itself is not looked for.
    std::string folder = path->substr(0, path->rfind('/'));
    if (folder.empty()) folder = "/";
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0)
        return "\"" + std::string(url) + "\": the folder " + folder + " does not exist";
    if (!S_ISDIR(info.st_mode)) return "\"" + std::string(url) + "\": " + folder + " is not a folder";
    return {};
}

std::string FileUrl::FromPath(std::string_view path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // The path must be absolute: its own first '/' makes the third slash, and without it PathOf
    // would read the first folder as a host.
    std::string url = "file://";
    for (char c : path) {
        // Unsigned, so that the shift gives an index from 0 to 15: the byte 0xC3 becomes "%C3". A
        // '%' in the path is not plain either and becomes "%25", so Decode restores it.
        const auto byte = static_cast<unsigned char>(c);
        if (IsPlain(c)) {
            url += c;
        } else {
            url += '%';
            url += kHex[byte >> 4];
            url += kHex[byte & 0xF];
        }
    }
    return url;
}

}  // namespace zuv
