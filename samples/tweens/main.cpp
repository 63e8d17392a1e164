// The tween engine: a hand that swings by restarting itself from its completion, a score that
// counts up as number text, and a fade loop built as a sequence. Runs headless and prints what
// a screen would show.
#include <cstdio>

#include "platform/core/GameObject.h"
#include "platform/app/Headless.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"

using namespace zuv;

// A hint that swings between two sides, one leg a second, until told to stop.
struct Hand : Component {
    float side = 250;
    void Swing() {
        side = -side;
        Tween::LocalMoveX(transform(), side, 1).SetEase(Ease::InOutCubic).OnComplete([this] { Swing(); });
    }
    void Stop() { Tween::Kill(&transform(), true); }  // ends the running leg; the next leg goes too
};

int main() {
    // Initialisation
    Headless::Install();
    GameObject* hand = GameObject::Create("Hand");
    hand->transform().SetLocalX(250);
    hand->AddComponent<Hand>()->Swing();

    auto* score = GameObject::Create("Score")->AddComponent<Text>();
    score->SetText("0");
    Tween::Text(*score, "1250", 1.5f);  // digits settle left to right over scrambled ones

    auto* glow = GameObject::Create("Glow")->AddComponent<Image>();
    glow->color.a = 0;
    TweenRef pulse = Tween::NewSequence();
    pulse.Append(Tween::Fade(*glow, 1, 0.5f));
    pulse.Append(Tween::Fade(*glow, 0, 0.5f).SetDelay(0.25f));
    pulse.SetLoops(-1);

    for (int step = 0; step < 12; ++step) {
        // Update
        Headless::RunSeconds(0.25);
        if (step == 9) hand->GetComponent<Hand>()->Stop();

        // Draw
        std::printf("t=%.2f  hand x=%7.1f  score=%-5s  glow=%.2f\n", Time::time(),
                    hand->transform().localPosition().x, score->text().c_str(), glow->color.a);
    }

    // Shutdown
    bool counted = score->text() == "1250";
    pulse.Kill();
    Headless::Install();  // destroys every object
    return counted ? 0 : 1;
}
