// file: addresses of content on this machine: the songs read from a folder (the songs package, a
// mounted share) instead of a content server. Only file:///folder/name or file://localhost/folder/name,
// with an absolute path; the game takes them from its settings or its command line, never from a
// server (a download's redirects stay on the web).
#pragma once

#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace zuv {

class FileUrl {
public:
    static bool IsFileUrl(std::string_view url);  // "file:" in any case, whatever follows
    // The absolute path url names, its percent escapes decoded; an error says what is wrong with it.
    static Result<std::string> PathOf(std::string_view url);
    // Why the game will not read from url, or empty when it will: PathOf's rules, and the path's
    // folder (all before its last '/') must be an existing folder.
    static std::string Refused(std::string_view url);
    // The address of an absolute path, escaped where an address needs it.
    static std::string FromPath(std::string_view path);
};

}  // namespace zuv
