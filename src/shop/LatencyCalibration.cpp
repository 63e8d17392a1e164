/*
 * Plays a click track, times the player's taps against it and turns them into a proposed latency
 * offset. ButtonCalibrate resets the state and sets running; Update then plays clicks and collects
 * taps until enough taps or the click limit lead to Finish. Finish leaves the panel open with the
 * proposal or a failure text, and nothing is stored until ButtonKeep_Click. Both closing buttons
 * go through Close, which resumes the music. Click and tap times share the game clock in seconds,
 * while the stored setting is in whole milliseconds.
 */
#include "shop/LatencyCalibration.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "audio/MUSIC.h"
#include "audio/SFX.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/io/Trace.h"
#include "progress/DATA.h"
#include "shop/LatencySetting.h"

using namespace zuv;

LatencyCalibration* LatencyCalibration::instance = nullptr;

namespace {

// Needs at least one value: an empty vector would be read out of bounds. An even count averages
// the middle two.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Only the plus sign is added by hand: 35 gives "+35 ms", -20 gives "-20 ms" and 0 gives "0 ms".
std::string Milliseconds(int ms) {
    return (ms > 0 ? "+" : "") + std::to_string(ms) + " ms";
}

}  // namespace

std::optional<double> LatencyCalibration::MedianOffset(std::vector<double> offsets) {
    if (offsets.empty()) return std::nullopt;
    const double first = Median(offsets);
    std::erase_if(offsets, [first](double d) { return std::fabs(d - first) > kOutlier; });
    if (static_cast<int>(offsets.size()) < kFewestKept) return std::nullopt;
    return Median(offsets);
}

void LatencyCalibration::Awake() {
    if (!instance) instance = this;
}

void LatencyCalibration::Start() {
    ShowLatency();
}

void LatencyCalibration::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void LatencyCalibration::ShowLatency() {
    if (txtLatency && DATA::instance)
        txtLatency->SetText("CALIBRATE LATENCY (" + Milliseconds(DATA::instance->Get_Latency()) + ")");
}

void LatencyCalibration::ButtonCalibrate() {
    SFX::instance->Sound_Click();
    GameObject* panel = CALIBRATE.get();
    if (!panel || running) return;
    panel->SetActive(true);
    Trace::Emit("panel", {{"name", panel->name()}, {"open", true}});
    // The menu's music would cover the clicks: it waits, and goes on where it was afterwards.
    AudioSource* music = MUSIC::instance ? MUSIC::instance->auSource.get() : nullptr;
    // Remembered so that Close resumes only music that was paused here.
    musicWasPlaying = music && music->IsPlaying();
    if (musicWasPlaying) music->Pause();
    running = true;
    proposal.reset();
    clicks = 0;
    clickTimes.clear();
    taps.clear();
    nextClick = Time::time() + kLeadIn;
    // Headless there is no sound card: what is mixed is what is "heard".
    estimate = AudioDevice::IsHeadless() ? 0.0 : AudioDevice::OutputLatency();
    if (txtCalibrate) txtCalibrate->SetText("Tap along with the clicks: 0 / " + std::to_string(kTaps));
    if (ButtonKeep) ButtonKeep->SetActive(false);
    if (ButtonDiscard) ButtonDiscard->SetActive(false);
}

void LatencyCalibration::Update() {
    if (!running) return;
    const double now = Time::time();
    // A press counts when it goes down, not on release: the release comes a finger's lift later.
    if (Input::GetMouseButtonDown(0) || Input::GetKeyDown(Key::Space)) Tap(now);
    // The last tap needed ends the run inside Tap; without this second check another click could
    // still play after the result.
    if (!running) return;
    // The small tolerance keeps rounding in the summed times from delaying a click by a frame.
    if (now + 1e-6 >= nextClick) {
        // Checked when the click after the last one falls due, so the last click also gets its
        // full interval for a tap.
        if (clicks >= kMaxClicks) {
            Finish();
            return;
        }
        // Through the effects source whatever the effects switch says: the track is the point.
        if (SFX::instance && SFX::instance->aSource && SFX::instance->clipClick)
            SFX::instance->aSource->PlayOneShot(SFX::instance->clipClick);
        Trace::Emit("sound", {{"name", "Sound_Click"}});
        clickTimes.push_back(now);
        ++clicks;
        // Steps from the planned time, not from now, so late frames do not add up to a slower
        // track.
        nextClick += kClickEvery;
    }
}

void LatencyCalibration::Tap(double t) {
    if (clickTimes.empty()) return;  // before the first click: nothing to tap along to
    taps.push_back(t);
    if (txtCalibrate)
        txtCalibrate->SetText("Tap along with the clicks: " + std::to_string(taps.size()) + " / " +
                              std::to_string(kTaps));
    if (static_cast<int>(taps.size()) >= kTaps) Finish();
}

void LatencyCalibration::Finish() {
    running = false;
    // Each tap against the click nearest to it, the next one still to come included.
    std::vector<double> offsets;
    for (double tap : taps) {
        // Starting from the coming click lets an early tap count as early: with clicks at 1.2 and
        // 1.8 and the next due at 2.4, a tap at 2.35 is 0.05 early, not 0.55 late.
        double best = nextClick;
        for (double click : clickTimes)
            if (std::fabs(tap - click) < std::fabs(tap - best)) best = click;
        // Only what the device's estimate does not explain remains: a tap 0.08 late with an
        // estimate of 0.05 gives 0.03.
        offsets.push_back(tap - best - estimate);
    }
    // A track that ran out of clicks before enough taps came proposes nothing, even if those taps
    // agree.
    proposal = static_cast<int>(taps.size()) >= kTaps ? MedianOffset(offsets) : std::nullopt;
    if (txtCalibrate) {
        if (proposal)
            txtCalibrate->SetText(
                "Your offset: " + Milliseconds(static_cast<int>(std::lround(*proposal * 1000))) +
                ". Keep it?");
        else
            txtCalibrate->SetText("The taps did not agree. Try again.");
    }
    if (ButtonKeep) ButtonKeep->SetActive(proposal.has_value());
    if (ButtonDiscard) ButtonDiscard->SetActive(true);
    if (Trace::On()) {
        Trace::Fields e{{"name", "CALIBRATE"}, {"taps", static_cast<int>(taps.size())}};
        if (proposal) e.push_back({"offset_ms", static_cast<int>(std::lround(*proposal * 1000))});
        Trace::Emit("calibration", e);
    }
}

void LatencyCalibration::ButtonKeep_Click() {
    SFX::instance->Sound_Click();
    // Must come before Close, which clears the proposal and redraws the settings row from the
    // stored value.
    if (proposal && LatencySetting::instance)
        LatencySetting::instance->Set(static_cast<int>(std::lround(*proposal * 1000)));
    Close();
}

void LatencyCalibration::ButtonDiscard_Click() {
    SFX::instance->Sound_Click();
    Close();
}

void LatencyCalibration::Close() {
    running = false;
    proposal.reset();
    if (musicWasPlaying && MUSIC::instance && MUSIC::instance->auSource) MUSIC::instance->auSource->UnPause();
    musicWasPlaying = false;
    ShowLatency();
    GameObject* panel = CALIBRATE.get();
    if (!panel || !panel->activeSelf()) return;
    panel->SetActive(false);
    Trace::Emit("panel", {{"name", panel->name()}, {"open", false}});
}
