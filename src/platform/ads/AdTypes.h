// Plain data shared by the mobile-ads calls: the two full-screen formats, errors and rewards.
#pragma once

#include <string>

namespace zuv {

enum class AdFormat : unsigned char { Interstitial, Rewarded };

inline const char* FormatName(AdFormat format) {
    return format == AdFormat::Interstitial ? "interstitial" : "rewarded";
}

struct AdError {
    int code = 0;         // one of the codes below
    std::string message;  // what went wrong, for the log

    static constexpr int kInternal = 0;
    static constexpr int kInvalidRequest = 1;
    static constexpr int kNoFill = 3;
    static constexpr int kNotReady = 4;    // show without a loaded advertisement
    static constexpr int kShowFailed = 5;  // the advertisement could not take the screen
};

struct AdReward {
    std::string type = "coins";
    double amount = 1;
};

}  // namespace zuv
