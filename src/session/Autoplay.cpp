#include "session/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/Camera.h"
#include "play/InfoNode.h"
#include "play/PlayReach.h"
#include "play/PlayerController.h"

using namespace zuv;

namespace session {

void Autoplay::AfterFrame(const PlayerController& ball, double frameSeconds) {
    const float sy = static_cast<float>(Screen::height()) * 0.3f;
    const float width = static_cast<float>(Screen::width());
    if (!ball.isRunGame) {
        // Armed (or waiting to resume): a fresh press starts the run and takes the drag anchor.
        regripJump = -1;
        if (pressed) {
            send(Phase::Up, last);
            pressed = false;
        } else if (ball.isStartGame || ball.isContinues) {
            last = {width * 0.5f, sy};
            send(Phase::Down, last);
            pressed = true;
        }
        return;
    }
    if (!pressed) {
        // Lifted at the edge of the screen: the finger comes down again on the other side.
        if (regripJump == ball.idNote) {
            last = {regripX, sy};
            send(Phase::Down, last);
            pressed = true;
        }
        return;
    }
    if (ball.idNote >= ball.numNode || !ball.Cam) return;
    const Transform& tile = *ball.lstNote[static_cast<size_t>(ball.idNote)];
    const InfoNode& info = *ball.lstInfoNode[static_cast<size_t>(ball.idNote)];
    const Vector3 at = ball.transform().position();

    // Where the tile will be when the ball comes down: a moving tile at its sway on that frame.
    float target = tile.position().x;
    if (info.isMove) {
        double remaining =
            std::max(0.0, static_cast<double>(tile.position().y - at.y) / PlayerController::speedMove);
        double landing = Time::time() + std::ceil(remaining / frameSeconds - 1e-6) * frameSeconds;
        target =
            static_cast<float>(std::sin(landing * PlayerController::speedMove / PlayReach::kSwayLength)) *
            PlayReach::kSwayAmplitude;
    }

    // The ball's x is kDragGain times the pointer's world x (at the drag depth) less the anchor. The
    // camera moves before the ball reads the pointer, a fifth of the ball's x behind it, so aim
    // through the camera as it will stand then.
    const float pointerWorld = target / PlayReach::kDragGain + ball.posDown;
    const Camera& cam = *ball.Cam;
    Vector3 camNow = cam.transform().position();
    Vector3 velocity{};
    Vector3 goal{at.x / PlayReach::kCameraDivisor, camNow.y, camNow.z};
    float camNext = Mathf::SmoothDamp(camNow, goal, velocity, 0.01f, static_cast<float>(frameSeconds)).x;
    float shift = camNext - camNow.x;
    float w0 = cam.ScreenToWorldPoint({0, sy, ball.speedDrag}).x + shift;
    float w1 = cam.ScreenToWorldPoint({width, sy, ball.speedDrag}).x + shift;
    if (std::fabs(w1 - w0) < 1e-3f) return;
    float sx = (pointerWorld - w0) / (w1 - w0) * width;
    // A finger stays on the screen. Where the tile lies beyond its edge, it lifts and comes down on
    // the other side once per jump, the way a player takes a fresh grip; beyond that it misses.
    const float edge = width - 1;
    if ((sx < 0 || sx > edge) && regripJump != ball.idNote) {
        regripJump = ball.idNote;
        regripX = sx > edge ? width * kGripMargin : width * (1 - kGripMargin);
        send(Phase::Up, last);
        pressed = false;
        return;
    }
    last = {std::clamp(sx, 0.0f, edge), sy};
    send(Phase::Move, last);
}

}  // namespace session
