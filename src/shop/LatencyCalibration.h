// The latency calibration in settings: a click track plays and the player taps along eight times;
// the median of the taps' offsets from the clicks, outliers left out, is proposed as the latency
// offset, which the player keeps (stored, applied to the song clock) or discards.
#pragma once

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/ObjectRef.h"
#include "platform/ui/Text.h"

class LatencyCalibration : public zuv::Component {
public:
    static LatencyCalibration* instance;
    zuv::ObjectRef<zuv::GameObject> CALIBRATE;      // the panel
    zuv::ObjectRef<zuv::Text> txtCalibrate;         // what to do, the taps counted, the result
    zuv::ObjectRef<zuv::GameObject> ButtonKeep;     // shown with a result
    zuv::ObjectRef<zuv::GameObject> ButtonDiscard;  // shown with a result (or a failed try)
    zuv::ObjectRef<zuv::Text> txtLatency;           // the settings row: the offset in use

    static constexpr int kTaps = 8;
    static constexpr double kClickEvery = 0.6;  // seconds between clicks
    static constexpr double kLeadIn = 1.2;      // before the first click
    static constexpr int kMaxClicks = 24;       // the track stops if the taps do not come
    static constexpr double kOutlier = 0.045;   // further than this from the median: left out
    static constexpr int kFewestKept = 5;       // fewer taps left than this: no proposal

    // The proposed offset (seconds) of these tap offsets: their median after the outliers are
    // left out, or nothing when too few agree.
    static std::optional<double> MedianOffset(std::vector<double> offsets);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ButtonCalibrate();  // opens the panel and starts the click track
    void ButtonKeep_Click();
    void ButtonDiscard_Click();
    void ShowLatency();  // the settings row's text

    bool isCalibrating() const { return running; }
    std::optional<double> proposed() const { return proposal; }

private:
    void Tap(double t);
    void Finish();
    void Close();

    bool running = false;
    bool musicWasPlaying = false;
    double nextClick = 0;
    int clicks = 0;
    std::vector<double> clickTimes;  // game time of each click
    std::vector<double> taps;        // game time of each tap
    double estimate = 0;             // the device's own latency estimate, when the clicks played
    std::optional<double> proposal;
};
