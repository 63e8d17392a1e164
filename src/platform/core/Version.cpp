#include "platform/core/Version.h"

// Given to this one file by CMake, so that a new version rebuilds nothing else.
#ifndef ZUV_VERSION
#define ZUV_VERSION "0.0.0"
#endif

namespace zuv {

const char* Version::Text() {
    return ZUV_VERSION;
}

std::string Version::Line(std::string_view program) {
    return std::string(program) + " " + ZUV_VERSION;
}

}  // namespace zuv
