// The built songs: they decode, last as long as their descriptions say, and every note time the
// level generator gets is an audible onset in the song.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/audio/AudioClip.h"

namespace {

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// The song as mono samples, read through the streamed decoder the game uses.
std::vector<float> DecodeMono(const std::shared_ptr<zuv::AudioClip>& clip) {
    auto stream = zuv::AudioStream::Open(clip);
    std::vector<float> mono;
    if (!stream.ok()) return mono;
    mono.reserve(static_cast<size_t>(clip->Frames()));
    float l, r;
    for (int64_t i = 0; (*stream)->Frame(i, l, r); ++i) mono.push_back(0.5f * (l + r));
    return mono;
}

// Where, within +-20 ms of `t`, the energy of the sound's slope (which favours attacks) jumps by the
// largest factor: the 3 ms after a point against the 3 ms before it. A factor, not a difference, so
// the flicker inside a loud noisy sound does not outweigh the quiet-to-loud step where it starts.
struct Onset {
    double at;     // seconds
    double ratio;  // energy after / energy before
};

Onset StrongestOnsetNear(const std::vector<double>& prefix, double t, int rate) {
    const int w = rate * 3 / 1000, reach = rate * 20 / 1000;
    const int centre = static_cast<int>(std::lround(t * rate));
    const int first = std::max(0, centre - reach);
    const int last = std::min(centre + reach, static_cast<int>(prefix.size()) - 1 - w);
    auto energy = [&](int from, int to) {
        return prefix[static_cast<size_t>(to)] - prefix[static_cast<size_t>(std::max(0, from))];
    };
    double loudest = 0.0;
    for (int p = first; p <= last; ++p) loudest = std::max(loudest, energy(p, p + w));
    const double floor = 0.01 * loudest + 1e-12;  // below this, silence, whose ratios mean nothing
    Onset best{t, 0.0};
    for (int p = first; p <= last; ++p) {
        const double ratio = (energy(p, p + w) + floor) / (energy(p - w, p) + floor);
        if (ratio > best.ratio) best = {static_cast<double>(p) / rate, ratio};
    }
    return best;
}

}  // namespace

class SongsynthSong : public testing::TestWithParam<int> {};

TEST_P(SongsynthSong, DecodesAtItsLengthWithOnsetsOnItsNoteTimes) {
    const std::string name = "song_" + std::to_string(GetParam());
    const std::string built = std::string(ZUV_BINARY_DIR) + "/content/songs/" + name;
    const nlohmann::json description =
        ReadJson(std::string(ZUV_SOURCE_DIR) + "/content/songs/" + name + ".json");
    const nlohmann::json notes = ReadJson(built + ".notes.json");
    ASSERT_FALSE(description.is_discarded()) << name << ": no description";
    ASSERT_FALSE(notes.is_discarded()) << built << ".notes.json missing: build the content_audio target";

    auto clip = zuv::AudioClip::FromOgg(ReadBytes(built + ".ogg"), name, true);
    ASSERT_TRUE(clip.ok()) << clip.error().message;
    const double length = description["length"].get<double>();
    EXPECT_GE(length, 60.0);
    EXPECT_LE(length, 150.0);
    EXPECT_NEAR((*clip)->Length(), length, 1.0 / (*clip)->Frequency());
    EXPECT_NEAR(notes["length"].get<double>(), length, 0.001);
    EXPECT_EQ(notes["bpm"].get<double>(), description["bpm"].get<double>());

    const std::vector<double> times = notes["notes"].get<std::vector<double>>();
    ASSERT_GT(times.size(), 50u);
    EXPECT_EQ(times.front(), 0.0);
    const double beat = 60.0 / description["bpm"].get<double>();
    int withinTwoBeats = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        const double gap = times[i] - times[i - 1];
        EXPECT_GE(gap, 0.18 - 0.001) << name << " note " << i;
        if (gap <= 2 * beat + 0.001) ++withinTwoBeats;
    }
    EXPECT_EQ(withinTwoBeats, static_cast<int>(times.size()) - 1) << "no gap longer than two beats";
    EXPECT_LT(times.back(), length);

    const std::vector<float> mono = DecodeMono(*clip);
    ASSERT_EQ(static_cast<int64_t>(mono.size()), (*clip)->Frames());
    std::vector<double> prefix(mono.size() + 1, 0.0);  // running energy of the slope, which favours attacks
    for (size_t i = 1; i < mono.size(); ++i) {
        const double d = mono[i] - mono[i - 1];
        prefix[i + 1] = prefix[i] + d * d;
    }
    // Nearly every note is found within a millisecond or two. A few sit under a crash or a snare roll
    // whose noise, or the codec's pre-echo, can hide the attack's first milliseconds: allow those.
    int onTime = 0;
    double worst = 0.0;
    for (double t : times) {
        const Onset onset = StrongestOnsetNear(prefix, t, (*clip)->Frequency());
        const double error = std::fabs(onset.at - t);
        worst = std::max(worst, error);
        if (error <= 0.004) ++onTime;
        EXPECT_GT(onset.ratio, 1.5) << name << ": no clear attack near " << t << " s";
    }
    EXPECT_GE(onTime, static_cast<int>(std::ceil(0.97 * static_cast<double>(times.size()))))
        << name << ": " << onTime << " of " << times.size() << " notes have their onset within 4 ms";
    RecordProperty("notes_within_4ms", std::to_string(onTime) + "/" + std::to_string(times.size()));
    RecordProperty("worst_onset_error_ms", std::to_string(worst * 1000.0));
}

INSTANTIATE_TEST_SUITE_P(EverySong, SongsynthSong, testing::Range(1, 13),
                         [](const testing::TestParamInfo<int>& info) {
                             return "song_" + std::to_string(info.param);
                         });

TEST(SongsynthEffects, EveryEffectDecodesShortAndClean) {
    const std::vector<std::string> names = {"click",      "mainclick", "play",          "endgame",
                                            "die",        "starline",  "countcont",     "starend",
                                            "upscore",    "rewardwin", "rewarddiamond", "notdiamond",
                                            "diamondbuy", "clickball", "unlockball"};
    for (const std::string& name : names) {
        const std::string path = std::string(ZUV_BINARY_DIR) + "/content/sfx/" + name + ".ogg";
        auto clip = zuv::AudioClip::FromOgg(ReadBytes(path), name, false);
        ASSERT_TRUE(clip.ok()) << path << ": " << clip.error().message;
        EXPECT_GE((*clip)->Length(), 0.03) << name;
        // The count-up's ticks run as long as the longest count-up; every other effect is short.
        EXPECT_LE((*clip)->Length(), name == "upscore" ? 3.0 : 1.5) << name;
        float peak = 0.0f;
        for (float v : (*clip)->Samples()) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.1f) << name << " is too quiet";
        EXPECT_LE(peak, 1.0f) << name << " clips";
    }
}
