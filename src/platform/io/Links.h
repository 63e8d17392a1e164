// Opens the store's rating page or a web page outside the app. Main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zuv {

class Links {
public:
    // Opens url with the system's handler if it passes IsAllowed; a refused link is logged.
    // In headless mode the link is only recorded.
    static bool Open(std::string_view url);
    // https: pages and the store's market://details?id= link; nothing with blanks, control or
    // non-ASCII characters, nothing starting with '-'.
    static bool IsAllowed(std::string_view url);

    // True where the system has an app for the store's market: links (phones with the store app);
    // desktops have none, and opening such a link there does nothing visible.
    static bool HandlesStoreLinks();
    static void SetStoreLinksHandled(bool handled);  // tests and headless runs: pretend either way

    static void SetHeadless(bool headless);
    static const std::vector<std::string>& Opened();  // links opened in headless mode, in order
    static void ClearOpened();
};

}  // namespace zuv
