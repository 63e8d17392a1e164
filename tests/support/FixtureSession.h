// A run for the fixtures that build a scene and drive its frames themselves: the harness installs
// the headless engine (clock, injected input, sound device) and builds the fixture's world with
// `build`; the tests run the frames; Close clears it all again.
#pragma once

#include <functional>
#include <utility>

#include "session/HeadlessRun.h"
#include "session/RunSession.h"

class FixtureSession : public session::RunSession {
public:
    explicit FixtureSession(std::function<void()> build) : build(std::move(build)) {}

    bool Build(bool) override {
        build();
        return true;
    }
    int AfterFrame(double) override { return kGoOn; }  // the test says when it has seen enough
    int Finish(const session::RunEnd&) override { return 0; }

private:
    std::function<void()> build;
};
