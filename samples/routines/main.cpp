// Timed routines and delayed calls: a countdown that restarts itself by name, a builder that
// makes one piece per frame, and a delayed call that still runs after its object was hidden.
#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"
#include "platform/core/Time.h"

using namespace zuv;

struct Offer : Component {
    int count = 3;
    int rounds = 0;

    // One number a second; at zero it starts over, twice, under the same name.
    Routine CountDown() {
        for (int i = count; i >= 0; --i) {
            std::printf("t=%.2f  countdown %d\n", Time::time(), i);
            co_await WaitSeconds(1);
        }
        if (++rounds < 2) StartRoutine("CountDown", CountDown());
    }

    // One piece per frame: a short wait still resumes at most once per frame tick.
    Routine Build(int pieces) {
        for (int i = 0; i < pieces; ++i) {
            GameObject::Create("piece", gameObject());
            co_await WaitSeconds(0.002f);
        }
        std::printf("t=%.2f  built %d pieces on frame %lld\n", Time::time(), pieces, Time::frameCount());
    }
};

int main() {
    // Initialisation
    Headless::Install();
    GameObject* panel = GameObject::Create("CONTINUES");
    auto* offer = panel->AddComponent<Offer>();
    offer->StartRoutine("CountDown", offer->CountDown());  // prints "3" inside this call
    offer->StartRoutine("Build", offer->Build(5));
    offer->Invoke("ShowWin", 1.5f, [] { std::printf("t=%.2f  ShowWin\n", Time::time()); });

    // Update (the frame loop draws nothing here; the routines print as they go)
    Headless::RunSeconds(1);
    GameObject* other = GameObject::Create("WINNER");
    auto* winner = other->AddComponent<Offer>();
    winner->Invoke("ShowWin", 0.25f,
                   [] { std::printf("t=%.2f  ShowWin of a hidden panel\n", Time::time()); });
    other->SetActive(false);  // delayed calls survive deactivation; routines do not
    Headless::RunSeconds(8);

    // Shutdown
    int pieces = panel->transform().childCount();
    Headless::Install();
    return pieces == 5 ? 0 : 1;
}
