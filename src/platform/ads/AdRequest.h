// One ad request: test devices, targeting keywords, child-directed treatment and extra key-value
// pairs. Built fresh for each load through its Builder.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zuv {

struct AdRequest {
    std::vector<std::string> testDevices;
    std::vector<std::string> keywords;
    std::optional<bool> childDirected;  // empty: not specified
    std::vector<std::pair<std::string, std::string>> extras;

    class Builder;
};

class AdRequest::Builder {
public:
    Builder& AddTestDevice(std::string id);
    Builder& AddKeyword(std::string keyword);
    Builder& TagForChildDirectedTreatment(bool childDirected);
    Builder& AddExtra(std::string key, std::string value);
    AdRequest Build() const { return request; }

private:
    AdRequest request;
};

}  // namespace zuv
