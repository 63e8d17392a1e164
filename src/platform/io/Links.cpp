#include "platform/io/Links.h"

#include <SDL.h>

#include <cctype>
#include <memory>
#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "platform/core/Log.h"
#ifdef __EMSCRIPTEN__
#include "platform/io/WebAddress.h"
#else
#include "platform/io/CurlLibrary.h"
#endif

namespace zuv {
namespace {

// SDL hands links to the system, and only Android ships a handler for the store scheme.
bool PlatformHandlesStoreLinks() {
    return std::string_view(SDL_GetPlatform()) == "Android";
}

struct LinkState {
    bool headless = false;
    bool storeLinks = PlatformHandlesStoreLinks();
    std::vector<std::string> opened;
};

LinkState& State() {
    static LinkState state;
    return state;
}

// Blanks, control characters and non-ASCII bytes (which hide other blanks) are never part of a
// link we open: proper links percent-encode them.
bool IsPlainAscii(std::string_view url) {
    for (char c : url) {
        auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) return false;
    }
    return true;
}

// For the log: the link as far as it is printable.
std::string Printable(std::string_view url) {
    std::string text;
    for (char c : url.substr(0, 200)) text += (c > 0x20 && c < 0x7F) ? c : '?';
    return text;
}

#ifdef __EMSCRIPTEN__
// A web page: an https link with a real host name and no user name or password in it (which can
// disguise the host a player is sent to). A page has no libcurl: the address is taken apart here.
bool IsWebPage(std::string_view url) {
    std::optional<WebAddress> address = WebAddress::Parse(url);
    return address && address->scheme == "https" && !address->hasUser;
}

// In a new tab, without a handle back to the game's page; the page opens it on the next tap when
// the browser wants a tap for it (Module.openLink).
EM_JS(int, OpenInNewTab, (const char* url), {
    var link = UTF8ToString(url);
    if (Module.openLink) return Module.openLink(link) ? 1 : 0;
    return window.open(link, "_blank", "noopener") ? 1 : 0;
});
#else
// A web page: libcurl's own URL parser must find an https link with a real host name and no user
// name or password in it (which can disguise the host a player is sent to).
bool IsWebPage(std::string_view url) {
    const CurlLibrary* curl = CurlLibrary::Get();
    if (!curl) {
        Log::Line("Links: no link can be checked (" + CurlLibrary::loadError() + ")");
        return false;
    }
    std::unique_ptr<CURLU, decltype(curl->url_cleanup)> parsed(curl->url(), curl->url_cleanup);
    if (!parsed || curl->url_set(parsed.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK)
        return false;
    auto part = [&parsed, curl](CURLUPart which) {
        char* text = nullptr;
        std::string value;
        if (curl->url_get(parsed.get(), which, &text, 0) == CURLUE_OK && text) value = text;
        curl->free(text);
        return value;
    };
    return part(CURLUPART_SCHEME) == "https" && !part(CURLUPART_HOST).empty() &&
           part(CURLUPART_USER).empty() && part(CURLUPART_PASSWORD).empty();
}
#endif

// The store's page of an app: an id of letters, digits, dots and underscores.
bool IsStorePage(std::string_view id) {
    if (id.empty()) return false;
    for (char c : id)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_') return false;
    return true;
}

}  // namespace

bool Links::IsAllowed(std::string_view url) {
    if (url.empty() || url.front() == '-' || !IsPlainAscii(url)) return false;
    constexpr std::string_view web = "https://";
    constexpr std::string_view store = "market://details?id=";
    if (url.starts_with(web)) return url.size() > web.size() && url[web.size()] != '/' && IsWebPage(url);
    if (url.starts_with(store)) return IsStorePage(url.substr(store.size()));
    return false;
}

bool Links::Open(std::string_view url) {
    if (!IsAllowed(url)) {
        Log::Line("Links: refused to open " + Printable(url));
        return false;
    }
    LinkState& state = State();
    if (state.headless) {
        state.opened.emplace_back(url);
        return true;
    }
#ifdef __EMSCRIPTEN__
    if (!OpenInNewTab(std::string(url).c_str()))
        Log::Line("Links: the browser holds " + Printable(url) + " for the next tap");
    return true;
#endif
    // SDL hands the link to the system (the browser or the store app) without a shell.
    if (SDL_OpenURL(std::string(url).c_str()) != 0) {
        Log::Line("Links: cannot open " + Printable(url) + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool Links::HandlesStoreLinks() {
    return State().storeLinks;
}

void Links::SetStoreLinksHandled(bool handled) {
    State().storeLinks = handled;
}

void Links::SetHeadless(bool headless) {
    State().headless = headless;
}

const std::vector<std::string>& Links::Opened() {
    return State().opened;
}

void Links::ClearOpened() {
    State().opened.clear();
}

}  // namespace zuv
