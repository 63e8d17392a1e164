/*
 * Keeps one process-wide callback pointer that Set replaces and Get returns, null initially.
 */
#include "platform/render/SpherePattern.h"

namespace zuv {
namespace {

SpherePattern::Accent current = nullptr;

}  // namespace

void SpherePattern::Set(Accent accent) {
    current = accent;
}

SpherePattern::Accent SpherePattern::Get() {
    return current;
}

}  // namespace zuv
