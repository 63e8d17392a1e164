/*
 * Passes loading, showing and destroying to the shared AdNetwork. LoadAd and Show need this object
 * to be owned by a shared pointer already, as Create arranges.
 */
#include "platform/ads/FullScreenAd.h"

#include "platform/ads/AdNetwork.h"

namespace zuv {

FullScreenAd::FullScreenAd(AdFormat format, std::string unitId) : adFormat(format), unit(std::move(unitId)) {}

void FullScreenAd::LoadAd(const AdRequest& request) {
    AdNetwork::Get().Load(shared_from_this(), request);
}

void FullScreenAd::Show() {
    AdNetwork::Get().Show(shared_from_this());
}

void FullScreenAd::Destroy() {
    AdNetwork::Get().Destroy(*this);
}

}  // namespace zuv
