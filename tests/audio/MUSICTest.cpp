/*
 * Drives the music player of the audio test scene frame by frame and reads the results off its
 * audio source: volume, clip time, current clip and whether it plays. A song arrives either as a
 * looping menu preview (PlayMainMusic_L1) or as the next level's song (LoadMusicPlay, which fades
 * the old sound out), and PlayMusic then starts the run at full volume. Pause, continue and
 * restart act on that same source, so the tests mostly check that a fade left over from one mode
 * does not disturb the next. The last tests feed known tones and a packed song through the source
 * and read the visualizer bars.
 */
#include <algorithm>

#include "AudioTestScene.h"
#include "audio/MUSIC.h"
#include "platform/io/Resources.h"

using zuv::Headless;

namespace {
// One frame at 60 frames a second, about 0.0167 s. It moves a check just before or just after a
// boundary.
constexpr double kFrame = 1.0 / 60.0;
}

class MUSICTest : public AudioTestScene {};

TEST_F(MUSICTest, ClaimsInstance) {
    EXPECT_EQ(MUSIC::instance, player);
}

// One preview cycle lasts 16 s: 3 s of fade-in, full volume until 13 s, then 3 s of fade-out. The
// waits below add up to these marks.
TEST_F(MUSICTest, PreviewFadesInHoldsFadesOutAndRestartsFromTheClipsStart) {
    player->PlayMainMusic_L1(Song(30));
    // Checked before any frame has run, so the call itself must silence and rewind the source;
    // otherwise the first frame would be heard at the old volume.
    EXPECT_EQ(music->GetVolume(), 0.0f);
    EXPECT_EQ(music->GetTime(), 0.0);
    EXPECT_TRUE(music->IsPlaying());
    // Halfway through the fade-in. The wide bounds accept different easing curves but not a jump
    // to either end.
    Headless::RunSeconds(1.5);
    EXPECT_GT(music->GetVolume(), 0.2f);
    EXPECT_LT(music->GetVolume(), 0.95f);
    Headless::RunSeconds(1.5);
    EXPECT_NEAR(music->GetVolume(), 1.0f, 1e-3);
    EXPECT_NEAR(music->GetTime(), 3.0, 1e-6);
    Headless::RunSeconds(5);
    EXPECT_EQ(music->GetVolume(), 1.0f);
    Headless::RunSeconds(5);  // 13 s: the hold ends
    EXPECT_NEAR(music->GetVolume(), 1.0f, 1e-3);
    Headless::RunSeconds(1.5);
    EXPECT_GT(music->GetVolume(), 0.05f);
    EXPECT_LT(music->GetVolume(), 0.8f);
    Headless::RunSeconds(1.5 - kFrame);  // just before 16 s: nearly silent, 16 s into the clip
    EXPECT_LT(music->GetVolume(), 0.01f);
    EXPECT_NEAR(music->GetTime(), 16.0 - kFrame, 1e-6);
    // Two frames lead from 1/60 s before the 16 s mark to 1/60 s after it. The restart falls
    // within them, so the clip can have played two frames at most.
    Headless::RunSeconds(2 * kFrame);  // past 16 s: the clip starts over, silent, and rises again
    EXPECT_LE(music->GetTime(), 2 * kFrame + 1e-6);
    EXPECT_LT(music->GetVolume(), 0.05f);
    Headless::RunSeconds(3);
    EXPECT_NEAR(music->GetVolume(), 1.0f, 1e-2);
    EXPECT_NEAR(music->GetTime(), 3.0, 2 * kFrame);
}

TEST_F(MUSICTest, MusicSwitchSilencesThePreviewAndRestartsItFromTheBeginning) {
    auto first = Song(30);
    player->PlayMainMusic_L1(first);
    Headless::RunSeconds(5);
    player->SettingMusic();
    EXPECT_FALSE(MUSIC::isOnMusic);
    EXPECT_FALSE(music->IsPlaying());
    // Longer than a whole 16 s cycle, so a loop that was still alive would have restarted the clip
    // by now.
    Headless::RunSeconds(20);
    EXPECT_FALSE(music->IsPlaying()) << "no loop runs while the switch is off";
    EXPECT_EQ(SpectrumDc(*music), 0.0f);

    // Songs handed over while it is off still become current.
    auto second = Song(25);
    player->PlayMainMusic_L1(second);
    EXPECT_EQ(player->SongPlay, second);
    EXPECT_FALSE(music->IsPlaying());
    auto third = Song(20);
    player->LoadMusicPlay(third);
    Headless::RunSeconds(2);
    EXPECT_EQ(player->SongPlay, third);

    // Switching on again must pick up SongPlay, the last song handed over, and not the clip the
    // source held when it was silenced.
    player->SettingMusic();
    EXPECT_TRUE(MUSIC::isOnMusic);
    EXPECT_EQ(music->GetClip(), third);
    EXPECT_EQ(music->GetTime(), 0.0);
    EXPECT_EQ(music->GetVolume(), 0.0f);
    Headless::RunSeconds(3);
    EXPECT_NEAR(music->GetVolume(), 1.0f, 1e-3);
    EXPECT_NEAR(music->GetTime(), 3.0, 1e-6);
}

// The switch holds back the preview but not the run: PlayMusic starts the song although isOnMusic
// is false.
TEST_F(MUSICTest, RunSongPlaysAtFullVolumeEvenWithTheSwitchOff) {
    MUSIC::isOnMusic = false;
    player->PlayMainMusic_L1(Song(30));
    EXPECT_FALSE(music->IsPlaying());
    player->PlayMusic();
    EXPECT_EQ(music->GetVolume(), 1.0f);
    Headless::RunSeconds(2);
    EXPECT_TRUE(music->IsPlaying());
    EXPECT_NEAR(music->GetTime(), 2.0, 1e-6);
}

TEST_F(MUSICTest, LoadTransitionFadesOutAndStopsUnlessTheRunCutsIt) {
    player->PlayMainMusic_L1(Song(30));
    Headless::RunSeconds(5);
    auto level = Song(40);
    player->LoadMusicPlay(level);
    EXPECT_EQ(player->SongPlay, level);
    // The old clip has to stay on the source while it fades; swapping it at once would make the
    // new song audible during the transition.
    EXPECT_NE(music->GetClip(), level) << "the delivered song is not assigned yet";
    Headless::RunSeconds(0.5);
    EXPECT_GT(music->GetVolume(), 0.0f);
    EXPECT_LT(music->GetVolume(), 1.0f);
    // Together with the previous wait this is one frame more than the 1 s fade, so its final stop
    // has run.
    Headless::RunSeconds(0.5 + kFrame);
    EXPECT_EQ(music->GetVolume(), 0.0f);
    EXPECT_FALSE(music->IsPlaying());
    Headless::RunSeconds(20);
    EXPECT_FALSE(music->IsPlaying()) << "the killed preview loop does not come back";
}

TEST_F(MUSICTest, TapDuringTheLoadTransitionStartsTheSongFromItsBeginning) {
    player->PlayMainMusic_L1(Song(30));
    Headless::RunSeconds(6);
    player->LoadMusicPlay(Song(40));
    // Inside the 1 s fade, so PlayMusic has to end a running tween as well as start the song.
    Headless::RunSeconds(0.4);
    player->PlayMusic();
    EXPECT_EQ(music->GetVolume(), 1.0f);
    EXPECT_EQ(music->GetTime(), 0.0);
    // The fade ends by stopping the source. If its tween survived PlayMusic, it would silence the
    // new song about 0.6 s later.
    EXPECT_FALSE(zuv::Tween::IsTweening(static_cast<const zuv::Component*>(music)));
    Headless::RunSeconds(3);
    EXPECT_TRUE(music->IsPlaying()) << "the fade's stop must not cut the song";
    EXPECT_EQ(music->GetVolume(), 1.0f);
    EXPECT_NEAR(music->GetTime(), 3.0, 1e-6);
    // Brings the song to 18 s, past the 13 s to 16 s stretch in which a preview would fade out.
    Headless::RunSeconds(15);
    EXPECT_EQ(music->GetVolume(), 1.0f) << "no preview fade runs during the song";
}

TEST_F(MUSICTest, MissAndContinueResumeWhereTheSongStoppedAndRestartPlaysItFromTheStart) {
    player->LoadMusicPlay(Song(40));
    // Outlasts the 1 s load fade, so the run starts from a stopped source.
    Headless::RunSeconds(1.2);
    player->PlayMusic();
    Headless::RunSeconds(4);
    player->MusicPause();
    const double atMiss = music->GetTime();
    EXPECT_NEAR(atMiss, 4.0, 1e-6);
    Headless::RunSeconds(10);  // the continue offer counts down
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(music->GetTime(), atMiss);
    player->ContinuesMusic();
    Headless::RunSeconds(1);
    EXPECT_NEAR(music->GetTime(), atMiss + 1.0, 1e-6);

    player->setPitchPlay(2.0f);  // a second one-shot at double speed
    EXPECT_EQ(music->GetPitch(), 2.0f);
    // Restart must also undo the speed: a pitch of 2 left behind would put the clip at 1.0 s
    // instead of 0.5 s in the check after PlayMusic.
    player->RestartMusic();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_EQ(music->GetPitch(), 1.0f);
    player->PlayMusic();
    Headless::RunSeconds(0.5);
    EXPECT_NEAR(music->GetTime(), 0.5, 1e-6);

    // Home: the menu previews the song just played from its beginning, with the fade-in.
    player->RestartMusic();
    // Takes no song as argument; the preview relies on SongPlay still holding the level's song.
    player->PlayMainMusicLoop();
    EXPECT_EQ(music->GetTime(), 0.0);
    EXPECT_EQ(music->GetVolume(), 0.0f);
    EXPECT_EQ(music->GetClip(), player->SongPlay);
    Headless::RunSeconds(3);
    EXPECT_NEAR(music->GetVolume(), 1.0f, 1e-3);
}

TEST_F(MUSICTest, SetPitchPlayPlaysTheSongOnceAtThatSpeed) {
    player->LoadMusicPlay(Song(10));
    Headless::RunSeconds(1.2);
    player->setPitchPlay(2.0f);
    Headless::RunSeconds(1);
    EXPECT_NEAR(music->GetTime(), 2.0, 1e-6);
    // 5.1 s in all at double speed is 10.2 s of song, just past its 10 s end. A looping source
    // would still be playing.
    Headless::RunSeconds(4.1);
    EXPECT_FALSE(music->IsPlaying()) << "a 10 s song at double speed is over after 5 s";
}

TEST_F(MUSICTest, BarsFollowTheirSpectrumSampleWithinTheirLimitsAndKeepTheirWidths) {
    player->isWaveMusic = true;
    Headless::Frames(2);
    std::vector<float> heights = BarHeights();
    EXPECT_TRUE(std::all_of(heights.begin(), heights.end(), [](float h) { return h == 15.0f; }))
        << "with no song the bars sit at the bottom";

    // A loud tone in bin 3 and a soft one in bin 10, each on its bin's centre (the bins are a
    // 128-point transform's: 345 Hz wide at 44.1 kHz).
    const int rate = zuv::AudioDevice::Frequency();
    const double bin = rate / 128.0;
    std::vector<float> samples(static_cast<size_t>(rate * 5));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The amplitudes are chosen for two outcomes: 0.6 drives bar 3 into its upper limit, while
        // 0.02 lifts bar 10 clear of the bottom without reaching the top.
        samples[i] = static_cast<float>(0.6 * std::sin(2 * std::numbers::pi * 3 * bin * t) +
                                        0.02 * std::sin(2 * std::numbers::pi * 10 * bin * t));
    }
    player->LoadMusicPlay(zuv::AudioClip::FromSamples(std::move(samples), 1, rate, "tones"));
    player->PlayMusic();
    Headless::RunSeconds(0.5);
    heights = BarHeights();
    for (size_t k = 0; k < heights.size(); ++k) {
        EXPECT_GE(heights[k], 15.0f) << "bar " << k;
        EXPECT_LE(heights[k], 425.0f) << "bar " << k;
    }
    EXPECT_EQ(heights[3], 425.0f);
    EXPECT_GT(heights[10], 25.0f);
    EXPECT_LT(heights[10], 425.0f);
    // No tone lies near bin 20, so this bar shows that neighbouring bins do not leak far enough to
    // raise it.
    EXPECT_LT(heights[20], 20.0f);
    for (const auto& bar : player->visualizerObjects)
        EXPECT_EQ(bar->GetComponent<zuv::RectTransform>()->size.x, kBarWidth);

    // During a run the bars keep their last heights.
    player->isWaveMusic = false;
    // The flag is cleared before the song stops. Bars that still followed the source would drop to
    // 15 in the silence, so unchanged heights prove that they are frozen.
    player->RestartMusic();
    Headless::RunSeconds(0.5);
    EXPECT_EQ(BarHeights(), heights);
}

// The packed level-1 song, streamed as in the game: the bars spread over their range instead of
// sitting at the bottom or all hitting the top, and the song's miss and continue keep their place.
TEST_F(MUSICTest, PackedSongDrivesTheBarsAcrossTheirRange) {
    auto bytes = zuv::Resources::LoadBytes("songs/song_1.ogg");
    ASSERT_TRUE(bytes.ok()) << bytes.error().message;
    auto song = zuv::AudioClip::FromOgg(std::move(*bytes), "song_1.ogg", true);
    ASSERT_TRUE(song.ok()) << song.error().message;
    player->isWaveMusic = true;
    player->LoadMusicPlay(*song);
    player->PlayMusic();
    // Each extreme starts at the opposite limit, so the first heights read replace both.
    float lowest = 425, highest = 15;
    int pinned = 0, samples = 0;
    for (int frame = 0; frame < 60 * 30; ++frame) {  // the intro and into the first verse
        Headless::Frame();
        // Heights are read on every 30th frame, which gives 60 readings of all bars over the 30 s.
        if (frame % 30 != 0) continue;
        for (float h : BarHeights()) {
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
            pinned += h == 425.0f;
            ++samples;
        }
    }
    EXPECT_EQ(lowest, 15.0f);
    EXPECT_GT(highest, 200.0f);
    EXPECT_LT(pinned, samples / 4) << "most bars should move below the top";
    player->MusicPause();
    const double atMiss = music->GetTime();
    // The tolerance is slightly more than one frame. The later check after the continue is
    // stricter, because it measures from the position actually reached.
    EXPECT_NEAR(atMiss, 30.0, 0.02);
    Headless::RunSeconds(3);
    player->ContinuesMusic();
    Headless::RunSeconds(1);
    EXPECT_NEAR(music->GetTime(), atMiss + 1.0, 1e-6);
}
