// A component that counts its callbacks and writes them to a shared journal, for engine tests.
#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace zuv::test {

struct Probe : Component {
    explicit Probe(std::vector<std::string>* journal = nullptr, std::string tag = "")
        : journal(journal), tag(tag) {}

    // Not owned, and may be null: the counters then still work but nothing is written.
    std::vector<std::string>* journal;
    std::string tag;
    int awakes = 0, enables = 0, starts = 0, fixedUpdates = 0, updates = 0, disables = 0, destroys = 0;
    // One entry per report, repeats included, so its size serves as the counter for trigger
    // entries.
    std::vector<GameObject*> triggeredBy;

    void Awake() override { Note(awakes, "Awake"); }
    void OnEnable() override { Note(enables, "OnEnable"); }
    void Start() override { Note(starts, "Start"); }
    void FixedUpdate() override { Note(fixedUpdates, "FixedUpdate"); }
    void Update() override { Note(updates, "Update"); }
    void OnDisable() override { Note(disables, "OnDisable"); }
    void OnDestroy() override { Note(destroys, "OnDestroy"); }
    void OnTriggerEnter(GameObject* other) override {
        triggeredBy.push_back(other);
        if (journal) journal->push_back(tag + ".OnTriggerEnter");
    }

private:
    // Takes the counter by reference so that all hooks share one path. A tag of "p" and the hook
    // "Awake" give "p.Awake"; an empty tag leaves a leading dot.
    void Note(int& counter, const char* hook) {
        ++counter;
        if (journal) journal->push_back(tag + "." + hook);
    }
};

}  // namespace zuv::test
