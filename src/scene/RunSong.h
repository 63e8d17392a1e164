// Which sound the window's clock follows: the music source while a run is under way (the ball
// running, the song playing), nothing in the menus, in a missed run or after the win.
#pragma once

namespace zuv {
class AudioSource;
}

namespace scene {

class RunSong {
public:
    static const zuv::AudioSource* Source();
};

}  // namespace scene
