// The play world with the panels that end a run: helpers to reach a panel, press its buttons as a
// finger would, and read what the trace heard (panels, countdown, payout, sounds, store writes).
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/io/KeyValueStore.h"
#include "platform/ui/Button.h"
#include "play/PlayFixture.h"

class PanelFixture : public PlayFixture {
protected:
    // A straight map whose tile `missed` lies far to the side: a run without dragging misses it.
    void PlayToMiss(int missed, int count = 10) {
        auto map = StraightMap(count);
        map[static_cast<size_t>(missed)].x = 400;
        WriteMap(1, MapJson(map));
        SpawnAndArm(1);
        Tap();
        RunToEnd(10);
    }

    void PlayToWin(int count = 9) {
        WriteMap(1, MapJson(StraightMap(count)));
        SpawnAndArm(1);
        Tap();
        RunToEnd(30);
    }

    // The results of a run of `score` points and `stars` stars on level 1, as the ad manager opens them.
    void ShowResults(int score, int stars) {
        WriteMap(1, MapJson(StraightMap(6)));
        SpawnAndArm(1);
        screen().iScore = score;
        screen().iStar = stars;
        mark = trace.size();
        screen().ShowEndGame();
    }

    // The button at `path` under the gameplay screen, pressed as a finger would (active ones only).
    void Click(std::string_view path) {
        zuv::GameObject* o = screen().gameObject()->Find(path);
        ASSERT_NE(o, nullptr) << path;
        auto* button = o->GetComponent<zuv::Button>();
        ASSERT_NE(button, nullptr) << path;
        ASSERT_TRUE(o->activeInHierarchy()) << path << " is not showing";
        button->Click();
    }

    // Events named `ev` since `from` (an index into the trace).
    std::vector<zuv::Trace::Event> Events(std::string_view ev, size_t from = 0) const {
        std::vector<zuv::Trace::Event> out;
        for (size_t i = from; i < trace.size(); ++i)
            if (trace[i]["ev"] == ev) out.push_back(trace[i]);
        return out;
    }
    std::vector<std::string> Sounds(size_t from = 0) const {
        std::vector<std::string> out;
        for (const auto& e : Events("sound", from)) out.push_back(e["name"]);
        return out;
    }
    // Game times of one sound since `from`.
    std::vector<double> SoundTimes(std::string_view name, size_t from = 0) const {
        std::vector<double> out;
        for (const auto& e : Events("sound", from))
            if (e["name"] == name) out.push_back(e["t"]);
        return out;
    }

    static int32_t Balance() { return zuv::KeyValueStore::Instance().GetInt("KEY_DIAMOND"); }
    bool Showing(const zuv::ObjectRef<zuv::GameObject>& panel) const { return panel && panel->activeSelf(); }

    size_t mark = 0;  // trace index where the step under test began
};
