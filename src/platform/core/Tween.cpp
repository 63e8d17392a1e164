#include "platform/core/Tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"

namespace zuv {

// [SECTION] Easing

float Evaluate(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return -t * (t - 2.0f);
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u * 0.5f;
        }
        case Ease::OutSine:
            return std::sin(t * kPi * 0.5f);
        case Ease::InCirc:
            return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
        case Ease::OutCirc:
            return std::sqrt(std::max(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f)));
        case Ease::Curve:
            return t;
    }
    return t;
}

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return t;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    size_t i = 1;
    while (keys[i].time < t) ++i;
    const Keyframe& a = keys[i - 1];
    const Keyframe& b = keys[i];
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    float s = (t - a.time) / dt;
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// [SECTION] Pool

namespace {

// Scrambled digits repeat from every engine reset, so headless runs repeat too.
constexpr uint32_t kDigitSeed = 0x9E3779B9u;

// A loop is over when its time is reached; the margin absorbs rounding of summed frame deltas.
constexpr double kEndEpsilon = 1e-6;

enum class Prop : uint8_t {
    LocalX,
    LocalY,
    LocalZ,
    WorldX,
    WorldY,
    WorldZ,
    Scale,
    LocalEuler,
    Alpha,
    Size,
    Text,
    Sequence,
    Interval
};

// Read and written every frame; kept small so that ten thousand tweens stream through the cache.
struct TweenState {
    double elapsed = 0;  // time into the current loop, negative while delayed
    float duration = 0;
    int loops = 1;  // -1: endless
    int loopsDone = 0;
    Prop prop = Prop::LocalX;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    bool alive = false;
    bool paused = false;
    bool isChild = false;          // a part of a sequence: the sequence drives it
    bool started = false;          // start values captured
    bool completedInLoop = false;  // sequence parts: ended (and completed) in this loop
    bool stepped = false;          // has had its first update
    void* target = nullptr;        // Transform, AlphaTarget, SizeTarget or TextTarget, by prop
    Vector3 from, to;
};

// Set up once; read by handles, at completion, by kills and by the rarer properties.
struct TweenSetup {
    uint32_t gen = 1;  // bumped when the slot is freed, so stale handles miss
    float delay = 0;
    ObjectId ownerId;  // the object whose destruction ends the tween
    const void* key = nullptr;
    const AnimationCurve* curve = nullptr;
    uint64_t serial = 0;  // creation order, to find tweens started by a kill's completions
    std::function<void()> onComplete;
    std::string textTo, textBuffer;
    bool richText = true, scramble = true;
    std::vector<uint32_t> children;  // sequences: parts' pool indices, in order
    std::vector<float> childStart;   // sequences: start time of each part
    double carried = 0;              // made by a completion: how far the frame overshot the tween that ended
    bool chained = false;            // made by a completion callback during an update
    bool madeInFrame = false;  // made during a frame before its tween update: starts at that frame's time
};

// While a completion callback of Tweens::Update runs: how far the frame overshot the end of the
// tween that completed. Tweens the callback makes start that far in, so that a chain of tweens
// (each starting where the last ended, like the two halves of a jump) keeps to its own clock
// instead of losing up to a frame at every link.
struct Chaining {
    bool inCompletion = false;
    double carried = 0;
    bool frameOpen = false;  // between the start of a frame and its tween update
};
Chaining& Chain() {
    static Chaining chain;
    return chain;
}
// A chain of tweens that take no time ends within one update; this many links at most.
constexpr int kMaxChainedPerUpdate = 1000;

static_assert(sizeof(TweenState) <= 64, "TweenState: keep the per-frame part of a tween within a cache line");

struct Pool {
    std::vector<TweenState> state;  // indexed like setup
    std::vector<TweenSetup> setup;
    std::vector<uint32_t> freeList;
    std::vector<uint32_t> active;  // creation order; compacted after each update
    uint64_t nextSerial = 1;
    uint64_t destroyedSeen = 0;
    uint32_t rng = kDigitSeed;
};

Pool& P() {
    static Pool pool;
    return pool;
}

Transform& TransformOf(const TweenState& t) {
    return *static_cast<Transform*>(t.target);
}
AlphaTarget& AlphaOf(const TweenState& t) {
    return *static_cast<AlphaTarget*>(t.target);
}
SizeTarget& SizeOf(const TweenState& t) {
    return *static_cast<SizeTarget*>(t.target);
}
TextTarget& TextOf(const TweenState& t) {
    return *static_cast<TextTarget*>(t.target);
}

void KillQuietly(uint32_t index) {
    Pool& p = P();
    p.state[index].alive = false;
    for (uint32_t c : p.setup[index].children) p.state[c].alive = false;
}

// A sequence lives while every part's target does.
bool TargetsAlive(uint32_t index) {
    const Pool& p = P();
    if (p.state[index].prop != Prop::Sequence) return IsAlive(p.setup[index].ownerId);
    for (uint32_t c : p.setup[index].children)
        if (p.state[c].prop != Prop::Interval && !IsAlive(p.setup[c].ownerId)) return false;
    return true;
}

// Targets vanish only when objects are destroyed, so the tweens are checked only after that
// happened; every other path may then use the target pointers freely.
void SweepDestroyedTargets() {
    Pool& p = P();
    uint64_t destroyed = Engine::Get().destroyedCount();
    if (destroyed == p.destroyedSeen) return;
    p.destroyedSeen = destroyed;
    for (uint32_t index : p.active)
        if (p.state[index].alive && !p.state[index].isChild && !TargetsAlive(index)) KillQuietly(index);
}

TweenState* Get(uint32_t index, uint32_t gen) {
    Pool& p = P();
    if (index >= p.state.size() || p.setup[index].gen != gen) return nullptr;
    SweepDestroyedTargets();
    return p.state[index].alive ? &p.state[index] : nullptr;
}

uint32_t Allocate(Prop prop, ObjectId owner, const void* key, void* target, float duration) {
    Pool& p = P();
    uint32_t index;
    if (!p.freeList.empty()) {
        index = p.freeList.back();
        p.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(p.state.size());
        p.state.emplace_back();
        p.setup.emplace_back();
    }
    TweenState& t = p.state[index];
    t = TweenState{};
    t.alive = true;
    t.prop = prop;
    t.duration = std::max(0.0f, duration);
    t.target = target;
    TweenSetup& s = p.setup[index];
    s.delay = 0;
    s.ownerId = owner;
    s.key = key;
    s.curve = nullptr;
    s.serial = p.nextSerial++;
    s.onComplete = nullptr;
    s.children.clear();
    s.childStart.clear();
    s.chained = Chain().inCompletion;
    s.carried = s.chained ? Chain().carried : 0.0;
    s.madeInFrame = !s.chained && Chain().frameOpen;
    t.elapsed = s.carried;
    p.active.push_back(index);
    return index;
}

char RandomDigit() {
    uint32_t& x = P().rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return static_cast<char>('0' + x % 10);
}

float WrapDelta(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

void CaptureFrom(TweenState& t) {
    switch (t.prop) {
        case Prop::LocalX:
            t.from.x = TransformOf(t).localPosition().x;
            break;
        case Prop::LocalY:
            t.from.x = TransformOf(t).localPosition().y;
            break;
        case Prop::LocalZ:
            t.from.x = TransformOf(t).localPosition().z;
            break;
        case Prop::WorldX:
            t.from.x = TransformOf(t).position().x;
            break;
        case Prop::WorldY:
            t.from.x = TransformOf(t).position().y;
            break;
        case Prop::WorldZ:
            t.from.x = TransformOf(t).position().z;
            break;
        case Prop::Scale:
            t.from = TransformOf(t).localScale();
            break;
        case Prop::LocalEuler: {
            // Fast mode: each axis turns the short way round.
            t.from = TransformOf(t).localEulerAngles();
            Vector3 goal = t.to;
            t.to = {t.from.x + WrapDelta(goal.x - t.from.x), t.from.y + WrapDelta(goal.y - t.from.y),
                    t.from.z + WrapDelta(goal.z - t.from.z)};
            break;
        }
        case Prop::Alpha:
            t.from.x = AlphaOf(t).GetAlpha();
            break;
        case Prop::Size: {
            Vector2 size = SizeOf(t).GetSize();
            t.from = {size.x, size.y, 0};
            break;
        }
        default:
            break;
    }
    t.started = true;
}

void ApplyText(const TweenState& t, TweenSetup& s, float e) {
    const std::string& goal = s.textTo;
    if (e >= 1.0f) {
        TextOf(t).SetText(goal);
        return;
    }
    size_t visible = 0;
    for (size_t i = 0; i < goal.size(); ++i) {
        if (s.richText && goal[i] == '<') {
            size_t close = goal.find('>', i);
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        ++visible;
    }
    size_t revealed = static_cast<size_t>(std::floor(std::max(0.0f, e) * static_cast<float>(visible)));
    s.textBuffer.clear();
    size_t seen = 0;
    for (size_t i = 0; i < goal.size(); ++i) {
        if (s.richText && goal[i] == '<') {
            size_t close = goal.find('>', i);
            if (close != std::string::npos) {
                s.textBuffer.append(goal, i, close - i + 1);
                i = close;
                continue;
            }
        }
        // Without scrambling, unrevealed characters are left out; mark-up still goes through.
        if (seen < revealed)
            s.textBuffer.push_back(goal[i]);
        else if (s.scramble)
            s.textBuffer.push_back(RandomDigit());
        ++seen;
    }
    TextOf(t).SetText(s.textBuffer);
}

// Writes the property at progress u (0..1 of one loop).
void Apply(uint32_t index, float u) {
    TweenState& t = P().state[index];
    u = Mathf::Clamp01(u);
    float e;
    if (t.ease == Ease::Curve) {
        const AnimationCurve* curve = P().setup[index].curve;
        e = curve ? curve->Evaluate(u) : u;
    } else {
        e = u >= 1.0f ? 1.0f : Evaluate(t.ease, u);
    }
    float v = Mathf::Lerp(t.from.x, t.to.x, e);
    switch (t.prop) {
        case Prop::LocalX:
            TransformOf(t).SetLocalX(v);
            break;
        case Prop::LocalY:
            TransformOf(t).SetLocalY(v);
            break;
        case Prop::LocalZ:
            TransformOf(t).SetLocalZ(v);
            break;
        case Prop::WorldX:
            TransformOf(t).SetX(v);
            break;
        case Prop::WorldY:
            TransformOf(t).SetY(v);
            break;
        case Prop::WorldZ:
            TransformOf(t).SetZ(v);
            break;
        case Prop::Scale:
            TransformOf(t).SetLocalScale(Vector3::Lerp(t.from, t.to, e));
            break;
        case Prop::LocalEuler:
            TransformOf(t).SetLocalEulerAngles(Vector3::Lerp(t.from, t.to, e));
            break;
        case Prop::Alpha:
            AlphaOf(t).SetAlpha(v);
            break;
        case Prop::Size: {
            Vector3 size = Vector3::Lerp(t.from, t.to, e);
            SizeOf(t).SetSize({size.x, size.y});
            break;
        }
        case Prop::Text:
            ApplyText(t, P().setup[index], e);
            break;
        default:
            break;
    }
}

// Incremental loops go on from where the previous loop ended.
void NextLoop(TweenState& t) {
    if (t.loopType == LoopType::Incremental && t.prop != Prop::Sequence && t.prop != Prop::Text) {
        Vector3 delta = t.to - t.from;
        t.from = t.to;
        t.to = t.to + delta;
    }
}

void RunCompletion(uint32_t index) {
    std::function<void()> callback = std::move(P().setup[index].onComplete);
    P().setup[index].onComplete = nullptr;
    if (callback) callback();
}

float SequenceLength(uint32_t index) {
    const Pool& p = P();
    const TweenSetup& s = p.setup[index];
    float total = 0;
    for (size_t i = 0; i < s.children.size(); ++i)
        total = std::max(total, s.childStart[i] + p.state[s.children[i]].duration);
    return total;
}

// Puts the sequence's parts at sequence time `at`; completions of parts that end run here.
// Parts that have ended in this loop are left alone, so a later part may take over a property.
void PlaceChildren(uint32_t seqIndex, double at) {
    // Completions may start tweens and so move the pool: index again after each call.
    for (size_t i = 0; i < P().setup[seqIndex].children.size(); ++i) {
        uint32_t ci = P().setup[seqIndex].children[i];
        double local = at - P().setup[seqIndex].childStart[i];
        TweenState& c = P().state[ci];
        if (local < 0 || c.completedInLoop || c.prop == Prop::Interval) continue;
        if (!c.started) CaptureFrom(c);
        float u = local + kEndEpsilon >= c.duration ? 1.0f : static_cast<float>(local / c.duration);
        Apply(ci, u);
        if (u >= 1.0f) {
            P().state[ci].completedInLoop = true;
            if (P().setup[ci].onComplete) {
                std::function<void()> callback =
                    P().setup[ci].onComplete;  // parts keep theirs for the next loop
                callback();
            }
        }
    }
}

// A tween's clock starts when it is made. One made during a frame (a frame tick, a routine, a
// delayed call) is made at that frame's time, so the frame's own update gives it no time yet; one
// made between frames started at the last frame's time and gets the whole next frame; one made by
// a completion already starts where the last one ended.
double FirstStep(uint32_t index, double dt) {
    TweenState& t = P().state[index];
    if (t.stepped) return dt;
    t.stepped = true;
    return P().setup[index].madeInFrame ? 0.0 : dt;
}

// Advances a sequence; returns true if it completed (its completion still to run).
bool StepSequence(uint32_t index, double dt) {
    dt = FirstStep(index, dt);
    P().state[index].elapsed += dt;
    if (P().state[index].elapsed < 0) return false;
    double length = SequenceLength(index);
    // Leftover time of a finished loop goes to the next one, so loops do not drift.
    for (;;) {
        TweenState& cur = P().state[index];
        if (!cur.alive) return false;
        if (cur.elapsed + kEndEpsilon < length) {
            PlaceChildren(index, cur.elapsed);
            return false;
        }
        PlaceChildren(index, length);
        TweenState& after = P().state[index];
        if (!after.alive) return false;
        ++after.loopsDone;
        if (after.loops >= 0 && after.loopsDone >= after.loops) return true;
        after.elapsed = std::max(0.0, after.elapsed - length);
        for (uint32_t c : P().setup[index].children) P().state[c].completedInLoop = false;
        if (length <= 0) return false;  // a zero-length endless loop advances once per frame
    }
}

// Advances a single-property tween; returns true if it completed (its completion still to run).
bool Step(uint32_t index, double dt) {
    dt = FirstStep(index, dt);
    TweenState& t = P().state[index];
    t.elapsed += dt;
    if (t.elapsed < 0) return false;  // still delayed
    if (!t.started) CaptureFrom(t);
    const double length = t.duration;
    while (t.elapsed + kEndEpsilon >= length) {
        Apply(index, 1.0f);
        ++t.loopsDone;
        if (t.loops >= 0 && t.loopsDone >= t.loops) return true;
        // Leftover time of a finished loop goes to the next one, so loops do not drift.
        t.elapsed = std::max(0.0, t.elapsed - length);
        NextLoop(t);
        if (length <= 0) return false;  // a zero-length endless loop advances once per frame
    }
    Apply(index, static_cast<float>(t.elapsed / length));
    return false;
}

// Sends a finite tween to its end values as Complete would, without its completion.
void SendToEnd(uint32_t index) {
    TweenState& t = P().state[index];
    if (t.prop == Prop::Sequence) {
        PlaceChildren(index, SequenceLength(index));
        return;
    }
    if (!t.started) CaptureFrom(t);
    int remaining = std::max(0, t.loops - t.loopsDone - 1);
    for (int i = 0; i < remaining; ++i) NextLoop(t);
    Apply(index, 1.0f);
}

bool Matches(uint32_t index, const void* key) {
    const Pool& p = P();
    return p.state[index].alive && !p.state[index].isChild && p.setup[index].key == key;
}

// A tween of no duration takes effect at once; its completion runs on the next update.
TweenRef Started(uint32_t index) {
    TweenState& t = P().state[index];
    if (t.duration <= 0) {
        CaptureFrom(t);
        Apply(index, 1.0f);
    }
    return TweenRef(index, P().setup[index].gen);
}

TweenRef Make(Prop prop, Transform& tr, Vector3 to, float duration) {
    uint32_t index = Allocate(prop, tr.gameObject()->id(), &tr, &tr, duration);
    P().state[index].to = to;
    return Started(index);
}

}  // namespace

// [SECTION] Handles

TweenRef& TweenRef::SetEase(Ease ease) {
    if (TweenState* t = Get(index, gen)) t->ease = ease;
    return *this;
}

TweenRef& TweenRef::SetEase(const AnimationCurve& curve) {
    if (TweenState* t = Get(index, gen)) {
        t->ease = Ease::Curve;
        P().setup[index].curve = &curve;
    }
    return *this;
}

TweenRef& TweenRef::SetDelay(float seconds) {
    if (TweenState* t = Get(index, gen)) {
        P().setup[index].delay = std::max(0.0f, seconds);
        t->elapsed = P().setup[index].carried - P().setup[index].delay;
    }
    return *this;
}

TweenRef& TweenRef::SetLoops(int loops, LoopType type) {
    if (TweenState* t = Get(index, gen)) {
        t->loops = loops < 0 ? -1 : std::max(1, loops);
        t->loopType = type;
    }
    return *this;
}

TweenRef& TweenRef::OnComplete(std::function<void()> callback) {
    if (Get(index, gen)) P().setup[index].onComplete = std::move(callback);
    return *this;
}

TweenRef& TweenRef::SetTarget(const void* target) {
    if (Get(index, gen)) P().setup[index].key = target;
    return *this;
}

bool TweenRef::IsActive() const {
    return Get(index, gen) != nullptr;
}

void TweenRef::Kill(bool complete) {
    TweenState* t = Get(index, gen);
    if (!t || t->isChild) return;
    bool finish = complete && t->loops >= 0;
    if (finish) SendToEnd(index);
    KillQuietly(index);
    if (finish) RunCompletion(index);
}

void TweenRef::Pause() {
    if (TweenState* t = Get(index, gen); t && !t->isChild) t->paused = true;
}

void TweenRef::Play() {
    if (TweenState* t = Get(index, gen); t && !t->isChild) t->paused = false;
}

TweenRef& TweenRef::Append(TweenRef tween) {
    TweenState* s = Get(index, gen);
    TweenState* c = Get(tween.index, tween.gen);
    assert(s && s->prop == Prop::Sequence && "TweenRef::Append: only sequences take parts");
    if (!s || !c || s->prop != Prop::Sequence || c->isChild || tween.index == index) return *this;
    // A part's delay places it later in the sequence.
    float at = SequenceLength(index) + P().setup[tween.index].delay;
    c->isChild = true;
    c->elapsed = 0;
    P().setup[index].children.push_back(tween.index);
    P().setup[index].childStart.push_back(at);
    return *this;
}

TweenRef& TweenRef::AppendInterval(float seconds) {
    TweenState* s = Get(index, gen);
    if (!s || s->prop != Prop::Sequence) return *this;
    float at = SequenceLength(index);
    uint32_t ci = Allocate(Prop::Interval, {}, nullptr, nullptr, seconds);  // may move the pool
    P().state[ci].isChild = true;
    P().state[ci].started = true;
    P().setup[index].children.push_back(ci);
    P().setup[index].childStart.push_back(at);
    return *this;
}

// [SECTION] Factories

TweenRef Tween::MoveX(Transform& t, float to, float d) {
    return Make(Prop::WorldX, t, {to, 0, 0}, d);
}
TweenRef Tween::MoveY(Transform& t, float to, float d) {
    return Make(Prop::WorldY, t, {to, 0, 0}, d);
}
TweenRef Tween::MoveZ(Transform& t, float to, float d) {
    return Make(Prop::WorldZ, t, {to, 0, 0}, d);
}
TweenRef Tween::LocalMoveX(Transform& t, float to, float d) {
    return Make(Prop::LocalX, t, {to, 0, 0}, d);
}
TweenRef Tween::LocalMoveY(Transform& t, float to, float d) {
    return Make(Prop::LocalY, t, {to, 0, 0}, d);
}
TweenRef Tween::LocalMoveZ(Transform& t, float to, float d) {
    return Make(Prop::LocalZ, t, {to, 0, 0}, d);
}
TweenRef Tween::Scale(Transform& t, Vector3 to, float d) {
    return Make(Prop::Scale, t, to, d);
}
TweenRef Tween::LocalRotate(Transform& t, Vector3 to, float d, RotateMode) {
    return Make(Prop::LocalEuler, t, to, d);
}

TweenRef Tween::FadeImpl(Component& owner, AlphaTarget& target, const void* key, float to, float duration) {
    uint32_t index = Allocate(Prop::Alpha, owner.gameObject()->id(), key, &target, duration);
    P().state[index].to = {to, 0, 0};
    return Started(index);
}

TweenRef Tween::SizeImpl(Component& owner, SizeTarget& target, const void* key, Vector2 to, float duration) {
    uint32_t index = Allocate(Prop::Size, owner.gameObject()->id(), key, &target, duration);
    P().state[index].to = {to.x, to.y, 0};
    return Started(index);
}

TweenRef Tween::TextImpl(Component& owner, TextTarget& target, const void* key, std::string_view to,
                         float duration, bool richText, bool scramble) {
    uint32_t index = Allocate(Prop::Text, owner.gameObject()->id(), key, &target, duration);
    TweenSetup& s = P().setup[index];
    s.textTo.assign(to);
    s.richText = richText;
    s.scramble = scramble;
    return Started(index);
}

TweenRef Tween::NewSequence() {
    uint32_t index = Allocate(Prop::Sequence, {}, nullptr, nullptr, 0);
    P().state[index].started = true;
    return TweenRef(index, P().setup[index].gen);
}

// [SECTION] By target

int Tween::Kill(const void* target, bool complete) {
    SweepDestroyedTargets();
    Pool& p = P();
    uint64_t firstSerial = p.nextSerial;
    std::vector<uint32_t> matched;  // kills are rare; a local list keeps this re-entrant
    for (uint32_t i : p.active)
        if (Matches(i, target)) matched.push_back(i);
    for (uint32_t i : matched) {
        if (!p.state[i].alive) continue;  // a completion before it killed it
        bool finish = complete && p.state[i].loops >= 0;
        if (finish) SendToEnd(i);
        KillQuietly(i);
        if (finish) RunCompletion(i);
    }
    // Completions that started new tweens on this target: those go too.
    if (complete)
        for (uint32_t i : p.active)
            if (p.setup[i].serial >= firstSerial && Matches(i, target)) KillQuietly(i);
    return static_cast<int>(matched.size());
}

void Tween::Pause(const void* target) {
    SweepDestroyedTargets();
    for (uint32_t i : P().active)
        if (Matches(i, target)) P().state[i].paused = true;
}

void Tween::Play(const void* target) {
    SweepDestroyedTargets();
    for (uint32_t i : P().active)
        if (Matches(i, target)) P().state[i].paused = false;
}

bool Tween::IsTweening(const void* target) {
    SweepDestroyedTargets();
    for (uint32_t i : P().active)
        if (Matches(i, target)) return true;
    return false;
}

// [SECTION] Update

void Tweens::BeginFrame() {
    Chain().frameOpen = true;
}

void Tweens::Update(double dt) {
    Chain().frameOpen = false;
    SweepDestroyedTargets();
    Pool& p = P();
    // Tweens made by completions during this update run at once from where the tween that ended
    // left off (so a chain of instant tweens ends in this update); others start on the next one.
    const size_t count = p.active.size();
    int chainedNow = 0;
    for (size_t k = 0; k < p.active.size(); ++k) {
        uint32_t index = p.active[k];
        const TweenState& t = p.state[index];
        bool madeNow = k >= count;
        if (madeNow && (!p.setup[index].chained || ++chainedNow > kMaxChainedPerUpdate)) continue;
        if (!t.alive || t.isChild || t.paused) continue;
        double step = madeNow ? 0.0 : dt;
        bool completed = t.prop == Prop::Sequence ? StepSequence(index, step) : Step(index, step);
        if (completed && p.state[index].alive) {
            const TweenState& done = p.state[index];
            double length = done.prop == Prop::Sequence ? SequenceLength(index) : done.duration;
            double overshoot = std::clamp(done.elapsed - length, 0.0, dt);
            KillQuietly(index);
            Chaining saved = Chain();
            Chain() = {true, overshoot};
            RunCompletion(index);
            Chain() = saved;
        }
    }
    // Stable compaction keeps creation order; freed slots are reused by later tweens.
    size_t out = 0;
    for (size_t k = 0; k < p.active.size(); ++k) {
        uint32_t index = p.active[k];
        if (p.state[index].alive) {
            p.active[out++] = index;
        } else {
            ++p.setup[index].gen;
            p.setup[index].onComplete = nullptr;
            p.freeList.push_back(index);
        }
    }
    p.active.resize(out);
}

void Tweens::Clear() {
    Pool& p = P();
    Chain().frameOpen = false;
    p.rng = kDigitSeed;
    for (uint32_t index : p.active) {
        p.state[index].alive = false;
        ++p.setup[index].gen;
        p.setup[index].onComplete = nullptr;
        p.freeList.push_back(index);
    }
    p.active.clear();
}

int Tweens::ActiveCount() {
    SweepDestroyedTargets();
    int n = 0;
    for (uint32_t index : P().active)
        if (P().state[index].alive && !P().state[index].isChild) ++n;
    return n;
}

void Tweens::Reserve(size_t count) {
    Pool& p = P();
    p.state.reserve(count);
    p.setup.reserve(count);
    p.active.reserve(count);
    p.freeList.reserve(count);
}

}  // namespace zuv
