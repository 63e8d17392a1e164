/*
 * Each call adds to the request held inside the builder and returns the builder, so calls chain.
 * Repeated keywords, devices and extras are all kept in call order; the child-directed tag keeps
 * its last value.
 */
#include "platform/ads/AdRequest.h"

namespace zuv {

AdRequest::Builder& AdRequest::Builder::AddTestDevice(std::string id) {
    request.testDevices.push_back(std::move(id));
    return *this;
}

AdRequest::Builder& AdRequest::Builder::AddKeyword(std::string keyword) {
    request.keywords.push_back(std::move(keyword));
    return *this;
}

AdRequest::Builder& AdRequest::Builder::TagForChildDirectedTreatment(bool childDirected) {
    request.childDirected = childDirected;
    return *this;
}

AdRequest::Builder& AdRequest::Builder::AddExtra(std::string key, std::string value) {
    request.extras.emplace_back(std::move(key), std::move(value));
    return *this;
}

}  // namespace zuv
