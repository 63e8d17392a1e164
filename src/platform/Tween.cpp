/*
 * Animates properties over time from one shared pool. A factory allocates a slot and returns a
 * handle of index and generation; Tweens::Update then steps each running top-level tween, runs
 * completions and frees dead slots at the end. Children of a sequence are never stepped on their
 * own: PlaceChildren sets them from the sequence's time. A killed slot stays reserved until the
 * next clean-up, where its generation goes up and old handles stop matching. Callbacks may create
 * tweens and so move the pool, which is why slots are fetched again by index after one has run.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "platform/GameObject.h"

namespace zuv {

// [SECTION] Easing

float Evaluate(Ease ease, float t) {
    // Maps progress 0..1 to eased progress. OutQuad is fast at first: 0.5 gives 0.75. The halves
    // of InOutCubic meet at 0.5, where both give 0.5. Curve is plain linear here, the fallback for
    // a tween whose curve pointer is unset.
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return -t * (t - 2.0f);
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u * 0.5f;
        }
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InCirc: return 1.0f - std::sqrt(std::max(0.0f, 1.0f - t * t));
        case Ease::OutCirc: return std::sqrt(std::max(0.0f, 1.0f - (t - 1.0f) * (t - 1.0f)));
        case Ease::Curve: return t;
    }
    return t;
}

float AnimationCurve::Evaluate(float t) const {
    // No keys means linear, and outside the keys the end values hold. Keys must be in time order
    // for the search below to find the right pair.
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
    // Cubic Hermite weights; the tangents are slopes per unit of time, hence the factor dt.
    // Between keys (0, 0) and (2, 10) with flat tangents, t = 1 gives s = 0.5, h01 = 0.5 and the
    // value 5.
    float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

// [SECTION] Pool

namespace {

// Single-number kinds keep their value in from.x and to.x; Scale and LocalEuler use all three
// components, Size uses x and y. Text has its own strings, and Sequence and Interval write no
// property themselves.
enum class Prop : uint8_t { LocalX, LocalY, LocalZ, WorldX, WorldY, WorldZ, Scale, LocalEuler, Alpha, Size, Text,
                            Sequence, Interval };

struct TweenData {
    // Hot: read every frame.
    uint32_t gen = 1;
    bool alive = false;
    bool paused = false;
    bool isChild = false;
    bool started = false;
    Prop prop = Prop::LocalX;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    bool completedInLoop = false;  // sequence children: completion ran in this loop
    int loops = 1;                 // -1: endless
    int loopsDone = 0;
    float duration = 0;
    float delay = 0;
    float elapsed = 0;  // time into the current loop, negative while delayed
    ObjectId ownerId;
    Transform* transform = nullptr;
    AlphaTarget* alpha = nullptr;
    SizeTarget* size = nullptr;
    TextTarget* text = nullptr;
    Vector3 from, to;
    // Cold.
    const void* key = nullptr;
    const AnimationCurve* curve = nullptr;
    uint64_t serial = 0;
    std::function<void()> onComplete;
    std::string textTo, textBuffer;
    bool richText = true, scramble = true;
    std::vector<uint32_t> children;  // sequences: child pool indices, in order
    std::vector<float> childStart;
};

struct Pool {
    std::vector<TweenData> items;
    std::vector<uint32_t> freeList;
    // Holds children and freshly killed slots too, so loops over it have to test `alive` and
    // `isChild`.
    std::vector<uint32_t> active;  // creation order; compacted after each update
    std::vector<uint32_t> scratch;
    uint64_t nextSerial = 1;
    uint32_t rng = 0x9E3779B9u;
};

Pool& P() {
    static Pool pool;
    return pool;
}

// A handle is good only while its slot is alive and the generation matches; a reused slot has a
// different generation.
TweenData* Get(uint32_t index, uint32_t gen) {
    Pool& p = P();
    if (index >= p.items.size()) return nullptr;
    TweenData& t = p.items[index];
    return t.alive && t.gen == gen ? &t : nullptr;
}

// Takes a free slot or grows the pool. Growth may move the slots, so references taken before this
// call are no longer good. `gen` is not reset with the rest, since it tells this use of the slot
// from earlier ones.
uint32_t Allocate(Prop prop, ObjectId owner, const void* key, float duration) {
    Pool& p = P();
    uint32_t index;
    if (!p.freeList.empty()) {
        index = p.freeList.back();
        p.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(p.items.size());
        p.items.emplace_back();
    }
    TweenData& t = p.items[index];
    t.alive = true;
    t.paused = t.isChild = t.started = t.completedInLoop = false;
    t.prop = prop;
    t.ease = Ease::OutQuad;
    t.loopType = LoopType::Restart;
    t.loops = 1;
    t.loopsDone = 0;
    t.duration = std::max(0.0f, duration);
    t.delay = t.elapsed = 0;
    t.ownerId = owner;
    t.transform = nullptr;
    t.alpha = nullptr;
    t.size = nullptr;
    t.text = nullptr;
    t.key = key;
    t.curve = nullptr;
    t.serial = p.nextSerial++;
    t.onComplete = nullptr;
    t.children.clear();
    t.childStart.clear();
    p.active.push_back(index);
    return index;
}

// A xorshift step: the state must not be 0, which it could never leave. The seed is fixed, so the
// same calls give the same digits in every run.
char RandomDigit() {
    uint32_t& x = P().rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return static_cast<char>('0' + x % 10);
}

// Brings an angle difference into (-180, 180], so that a rotation takes the shorter way: 350 gives
// -10.
float WrapDelta(float d) {
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

// Runs when a tween first acts, so one with a delay starts from the value found then, not from the
// one at its creation.
void CaptureFrom(TweenData& t) {
    switch (t.prop) {
        case Prop::LocalX: t.from.x = t.transform->localPosition().x; break;
        case Prop::LocalY: t.from.x = t.transform->localPosition().y; break;
        case Prop::LocalZ: t.from.x = t.transform->localPosition().z; break;
        case Prop::WorldX: t.from.x = t.transform->position().x; break;
        case Prop::WorldY: t.from.x = t.transform->position().y; break;
        case Prop::WorldZ: t.from.x = t.transform->position().z; break;
        case Prop::Scale: t.from = t.transform->localScale(); break;
        case Prop::LocalEuler: {
            t.from = t.transform->localEulerAngles();
            Vector3 goal = t.to;
            // From 350 to 10 degrees, the difference of -340 wraps to 20, so the goal becomes 370
            // and the turn goes forward through 360.
            t.to = {t.from.x + WrapDelta(goal.x - t.from.x), t.from.y + WrapDelta(goal.y - t.from.y),
                    t.from.z + WrapDelta(goal.z - t.from.z)};
            break;
        }
        case Prop::Alpha: t.from.x = t.alpha->GetAlpha(); break;
        case Prop::Size: {
            Vector2 s = t.size->GetSize();
            t.from = {s.x, s.y, 0};
            break;
        }
        default: break;
    }
    t.started = true;
}

void ApplyText(TweenData& t, float e) {
    const std::string& goal = t.textTo;
    if (e >= 1.0f) {
        t.text->SetText(goal);
        return;
    }
    // Tags in rich text do not count as visible, while a '<' without a '>' does. With five visible
    // characters and e = 0.5, two are revealed and, when scrambling, the other three are random
    // digits, so the length stays the same.
    size_t visible = 0;
    for (size_t i = 0; i < goal.size(); ++i) {
        if (t.richText && goal[i] == '<') {
            size_t close = goal.find('>', i);
            if (close != std::string::npos) {
                i = close;
                continue;
            }
        }
        ++visible;
    }
    size_t revealed = static_cast<size_t>(std::floor(std::max(0.0f, e) * static_cast<float>(visible)));
    t.textBuffer.clear();
    size_t seen = 0;
    for (size_t i = 0; i < goal.size(); ++i) {
        if (t.richText && goal[i] == '<') {
            size_t close = goal.find('>', i);
            if (close != std::string::npos) {
                t.textBuffer.append(goal, i, close - i + 1);
                i = close;
                continue;
            }
        }
        t.textBuffer.push_back(seen < revealed || !t.scramble ? goal[i] : RandomDigit());
        ++seen;
        if (!t.scramble && seen > revealed) break;
    }
    t.text->SetText(t.textBuffer);
}

// Writes the property at progress u (0..1 of one loop).
void Apply(TweenData& t, float u) {
    // Once the owner is gone the target pointer is no longer good, so nothing is written.
    if (!IsAlive(t.ownerId)) return;
    float e = t.ease == Ease::Curve && t.curve ? t.curve->Evaluate(u) : Evaluate(t.ease, u);
    // Makes the tween end exactly on `to` despite rounding in the easing. A curve is left out
    // because its last key may hold something other than 1.
    if (u >= 1.0f && t.ease != Ease::Curve) e = 1.0f;
    float v = Mathf::Lerp(t.from.x, t.to.x, e);
    switch (t.prop) {
        case Prop::LocalX: t.transform->SetLocalX(v); break;
        case Prop::LocalY: t.transform->SetLocalY(v); break;
        case Prop::LocalZ: t.transform->SetLocalZ(v); break;
        case Prop::WorldX: t.transform->SetX(v); break;
        case Prop::WorldY: t.transform->SetY(v); break;
        case Prop::WorldZ: t.transform->SetZ(v); break;
        case Prop::Scale: t.transform->SetLocalScale(Vector3::Lerp(t.from, t.to, e)); break;
        case Prop::LocalEuler: t.transform->SetLocalEulerAngles(Vector3::Lerp(t.from, t.to, e)); break;
        case Prop::Alpha: t.alpha->SetAlpha(v); break;
        case Prop::Size: {
            Vector3 s = Vector3::Lerp(t.from, t.to, e);
            t.size->SetSize({s.x, s.y});
            break;
        }
        case Prop::Text: ApplyText(t, e); break;
        default: break;
    }
}

// Incremental loops go on from where the previous loop ended.
void NextLoop(TweenData& t) {
    // After moving from 0 to 10, the second loop runs from 10 to 20. Sequences and texts have no
    // from and to to shift.
    if (t.loopType == LoopType::Incremental && t.prop != Prop::Sequence && t.prop != Prop::Text) {
        Vector3 delta = t.to - t.from;
        t.from = t.to;
        t.to = t.to + delta;
    }
}

void RunCompletion(uint32_t index) {
    // Moved out first because the callback may create tweens, and growing the pool would move the
    // stored function while it runs.
    std::function<void()> callback = std::move(P().items[index].onComplete);
    P().items[index].onComplete = nullptr;
    if (callback) callback();
}

// Marks the tween and its children dead without running a completion. The slots do not go on the
// free list here, since a loop over the active list may still hold their indices.
void KillQuietly(uint32_t index) {
    TweenData& t = P().items[index];
    t.alive = false;
    for (uint32_t c : t.children) P().items[c].alive = false;
}

// The end of the child that finishes last, not a sum: children at 0 for 0.5 s and at 0.75 for 1 s
// give 1.75. The children's own loops are not counted.
float SequenceLength(const TweenData& s) {
    float total = 0;
    for (size_t i = 0; i < s.children.size(); ++i)
        total = std::max(total, s.childStart[i] + P().items[s.children[i]].duration);
    return total;
}

// Puts the sequence's children at sequence time `at`; completions of children that end run here.
void PlaceChildren(uint32_t seqIndex, float at) {
    // The slots are fetched anew each round because a child's callback can grow the pool. A child
    // whose time has not come has not read its start value, so a second move of the same property
    // starts where the first ended. Finished children are written again at their end value, and
    // later ones overwrite them.
    for (size_t i = 0; i < P().items[seqIndex].children.size(); ++i) {
        TweenData& s = P().items[seqIndex];
        uint32_t ci = s.children[i];
        float local = at - s.childStart[i];
        TweenData& c = P().items[ci];
        if (local < 0 || c.prop == Prop::Interval || !IsAlive(c.ownerId)) continue;
        if (!c.started) CaptureFrom(c);
        float u = c.duration > 0 ? std::min(1.0f, local / c.duration) : 1.0f;
        Apply(c, u);
        if (u >= 1.0f && !c.completedInLoop) {
            // Set before the callback runs; it keeps the completion from running again on each
            // later frame of this loop.
            c.completedInLoop = true;
            if (c.onComplete) {
                std::function<void()> callback = c.onComplete;  // children keep theirs for the next loop
                callback();
            }
        }
    }
}

// Advances one top-level tween; returns true if it completed (its completion still to run).
bool Step(uint32_t index, float dt) {
    TweenData& t = P().items[index];
    // elapsed starts at minus the delay, so the tween does nothing until it reaches 0.
    t.elapsed += dt;
    if (t.elapsed < 0) return false;
    bool isSequence = t.prop == Prop::Sequence;
    float length = isSequence ? SequenceLength(t) : t.duration;
    if (!isSequence && !t.started) CaptureFrom(t);
    // Leftover time of a finished loop goes to the next one, so loops do not drift.
    for (;;) {
        TweenData& cur = P().items[index];
        if (!cur.alive) return false;
        if (cur.elapsed < length) {
            if (isSequence)
                PlaceChildren(index, cur.elapsed);
            else
                Apply(cur, length > 0 ? cur.elapsed / length : 1.0f);
            return false;
        }
        if (isSequence)
            PlaceChildren(index, length);
        else
            Apply(cur, 1.0f);
        TweenData& after = P().items[index];
        // A child's callback may have killed this sequence; then it must neither loop nor
        // complete.
        if (!after.alive) return false;
        ++after.loopsDone;
        if (after.loops >= 0 && after.loopsDone >= after.loops) return true;
        // A frame longer than a loop passes through several: elapsed 1.2 with length 0.5 finishes
        // two and leaves 0.2 in the third.
        after.elapsed -= length;
        NextLoop(after);
        if (isSequence)
            for (uint32_t c : after.children) P().items[c].completedInLoop = false;
        if (length <= 0) return false;  // a zero-length endless loop advances once per frame
    }
}

// Sends a finite tween to its end values as Complete would, without its completion.
void SendToEnd(uint32_t index) {
    TweenData& t = P().items[index];
    if (t.prop == Prop::Sequence) {
        PlaceChildren(index, SequenceLength(t));
        return;
    }
    if (!t.started) CaptureFrom(t);
    // Incremental loops still to come are added: from 0 to 10 with three loops and none done, two
    // shifts make it 20 to 30, so it ends at 30.
    int remaining = std::max(0, t.loops - t.loopsDone - 1);
    for (int i = 0; i < remaining; ++i) NextLoop(P().items[index]);
    Apply(P().items[index], 1.0f);
}

// A sequence also matches through the key of any child, so acting on one child's target acts on
// the whole sequence.
bool Matches(const TweenData& t, const void* key) {
    if (t.key == key) return true;
    if (t.prop == Prop::Sequence)
        for (uint32_t c : t.children)
            if (P().items[c].key == key) return true;
    return false;
}

TweenRef Make(Prop prop, Transform& tr, Vector3 to, float duration) {
    uint32_t index = Allocate(prop, tr.gameObject()->id(), &tr, duration);
    TweenData& t = P().items[index];
    t.transform = &tr;
    t.to = to;
    if (duration <= 0) {
        // A tween of no duration takes effect at once; its completion runs on the next update.
        CaptureFrom(t);
        Apply(t, 1.0f);
    }
    return TweenRef(index, t.gen);
}

void ApplyAtOnceIfInstant(uint32_t index) {
    TweenData& t = P().items[index];
    if (t.duration > 0) return;
    CaptureFrom(t);
    Apply(t, 1.0f);
}

}  // namespace

// [SECTION] Handles

TweenRef& TweenRef::SetEase(Ease ease) {
    if (TweenData* t = Get(index, gen)) t->ease = ease;
    return *this;
}

TweenRef& TweenRef::SetEase(const AnimationCurve& curve) {
    if (TweenData* t = Get(index, gen)) {
        t->ease = Ease::Curve;
        // Only the address is kept, so the curve has to outlive the tween.
        t->curve = &curve;
    }
    return *this;
}

TweenRef& TweenRef::SetDelay(float seconds) {
    if (TweenData* t = Get(index, gen)) {
        // For a child the delay must be set before Append, which reads it once to place the child.
        t->delay = std::max(0.0f, seconds);
        t->elapsed = -t->delay;
    }
    return *this;
}

TweenRef& TweenRef::SetLoops(int loops, LoopType type) {
    if (TweenData* t = Get(index, gen)) {
        t->loops = loops < 0 ? -1 : std::max(1, loops);
        t->loopType = type;
    }
    return *this;
}

TweenRef& TweenRef::OnComplete(std::function<void()> callback) {
    if (TweenData* t = Get(index, gen)) t->onComplete = std::move(callback);
    return *this;
}

TweenRef& TweenRef::SetTarget(const void* target) {
    if (TweenData* t = Get(index, gen)) t->key = target;
    return *this;
}

bool TweenRef::IsActive() const { return Get(index, gen) != nullptr; }

void TweenRef::Kill(bool complete) {
    TweenData* t = Get(index, gen);
    if (!t) return;
    // An endless tween has no end values, so it is only stopped. A finite one is already dead when
    // its completion runs, so the callback finds it inactive and can start a new tween on the same
    // target.
    if (complete && t->loops >= 0) {
        SendToEnd(index);
        KillQuietly(index);
        RunCompletion(index);
    } else {
        KillQuietly(index);
    }
}

void TweenRef::Pause() {
    if (TweenData* t = Get(index, gen)) t->paused = true;
}

void TweenRef::Play() {
    if (TweenData* t = Get(index, gen)) t->paused = false;
}

TweenRef& TweenRef::Append(TweenRef tween) {
    TweenData* s = Get(index, gen);
    TweenData* c = Get(tween.index, tween.gen);
    assert(s && s->prop == Prop::Sequence && "TweenRef::Append: only sequences take children");
    if (!s || !c || s->prop != Prop::Sequence || c->isChild) return *this;
    // A child starts when all earlier children have ended, plus its own delay. From then on only
    // the sequence's time moves it; its own pause and loop settings are not read.
    float at = SequenceLength(*s) + c->delay;
    c->isChild = true;
    s->children.push_back(tween.index);
    s->childStart.push_back(at);
    if (!s->key) s->key = c->key;
    return *this;
}

TweenRef& TweenRef::AppendInterval(float seconds) {
    TweenData* s = Get(index, gen);
    if (!s || s->prop != Prop::Sequence) return *this;
    float at = SequenceLength(*s);
    // The gap is a child with a length and no property: after a 0.3 s move, a 0.2 s interval makes
    // the next child start at 0.5 s.
    uint32_t ci = Allocate(Prop::Interval, {}, nullptr, seconds);
    TweenData& c = P().items[ci];
    c.isChild = true;
    c.started = true;
    TweenData& seq = P().items[index];  // Allocate may have moved the pool
    seq.children.push_back(ci);
    seq.childStart.push_back(at);
    return *this;
}

// [SECTION] Factories

TweenRef Tween::MoveX(Transform& t, float to, float d) { return Make(Prop::WorldX, t, {to, 0, 0}, d); }
TweenRef Tween::MoveY(Transform& t, float to, float d) { return Make(Prop::WorldY, t, {to, 0, 0}, d); }
TweenRef Tween::MoveZ(Transform& t, float to, float d) { return Make(Prop::WorldZ, t, {to, 0, 0}, d); }
TweenRef Tween::LocalMoveX(Transform& t, float to, float d) { return Make(Prop::LocalX, t, {to, 0, 0}, d); }
TweenRef Tween::LocalMoveY(Transform& t, float to, float d) { return Make(Prop::LocalY, t, {to, 0, 0}, d); }
TweenRef Tween::LocalMoveZ(Transform& t, float to, float d) { return Make(Prop::LocalZ, t, {to, 0, 0}, d); }
TweenRef Tween::Scale(Transform& t, Vector3 to, float d) { return Make(Prop::Scale, t, to, d); }
TweenRef Tween::LocalRotate(Transform& t, Vector3 to, float d, RotateMode) { return Make(Prop::LocalEuler, t, to, d); }

TweenRef Tween::FadeImpl(Component& owner, AlphaTarget& target, float to, float duration) {
    uint32_t index = Allocate(Prop::Alpha, owner.gameObject()->id(), &owner, duration);
    TweenData& t = P().items[index];
    t.alpha = &target;
    t.to = {to, 0, 0};
    ApplyAtOnceIfInstant(index);
    return TweenRef(index, t.gen);
}

TweenRef Tween::SizeImpl(Component& owner, SizeTarget& target, Vector2 to, float duration) {
    uint32_t index = Allocate(Prop::Size, owner.gameObject()->id(), &owner, duration);
    TweenData& t = P().items[index];
    t.size = &target;
    t.to = {to.x, to.y, 0};
    ApplyAtOnceIfInstant(index);
    return TweenRef(index, t.gen);
}

TweenRef Tween::TextImpl(Component& owner, TextTarget& target, std::string_view to, float duration, bool richText,
                         bool scramble) {
    uint32_t index = Allocate(Prop::Text, owner.gameObject()->id(), &owner, duration);
    TweenData& t = P().items[index];
    t.text = &target;
    t.textTo.assign(to);
    t.richText = richText;
    t.scramble = scramble;
    ApplyAtOnceIfInstant(index);
    return TweenRef(index, t.gen);
}

TweenRef Tween::NewSequence() {
    uint32_t index = Allocate(Prop::Sequence, {}, nullptr, 0);
    TweenData& t = P().items[index];
    // A sequence reads no start value, and its length comes from its children, not from
    // `duration`.
    t.started = true;
    return TweenRef(index, t.gen);
}

// [SECTION] By target

int Tween::Kill(const void* target, bool complete) {
    Pool& p = P();
    // Tweens made from here on have this serial or a higher one, so the last loop can tell those
    // started by completions.
    uint64_t firstSerial = p.nextSerial;
    std::vector<uint32_t> matched;  // kills are rare; a local list keeps this re-entrant
    for (uint32_t i : p.active) {
        const TweenData& t = p.items[i];
        if (t.alive && !t.isChild && Matches(t, target)) matched.push_back(i);
    }
    for (uint32_t i : matched) {
        TweenData& t = p.items[i];
        // An earlier completion in this loop may have killed this one already.
        if (!t.alive) continue;
        bool finite = t.loops >= 0;
        if (complete && finite) SendToEnd(i);
        KillQuietly(i);
        if (complete && finite) RunCompletion(i);
    }
    // Completions that started new tweens on this target: those go too.
    if (complete)
        for (uint32_t i : p.active) {
            TweenData& t = p.items[i];
            if (t.alive && !t.isChild && t.serial >= firstSerial && Matches(t, target)) KillQuietly(i);
        }
    return static_cast<int>(matched.size());
}

void Tween::Pause(const void* target) {
    for (uint32_t i : P().active) {
        TweenData& t = P().items[i];
        if (t.alive && !t.isChild && Matches(t, target)) t.paused = true;
    }
}

void Tween::Play(const void* target) {
    for (uint32_t i : P().active) {
        TweenData& t = P().items[i];
        if (t.alive && !t.isChild && Matches(t, target)) t.paused = false;
    }
}

// Paused and delayed tweens count as well.
bool Tween::IsTweening(const void* target) {
    for (uint32_t i : P().active) {
        const TweenData& t = P().items[i];
        if (t.alive && !t.isChild && Matches(t, target)) return true;
    }
    return false;
}

// [SECTION] Update

void Tweens::Update(float dt) {
    Pool& p = P();
    // Tweens made by callbacks during this update start on the next one.
    size_t count = p.active.size();
    for (size_t k = 0; k < count; ++k) {
        uint32_t index = p.active[k];
        TweenData& t = p.items[index];
        if (!t.alive || t.isChild || t.paused) continue;
        // A sequence has no owner to test; PlaceChildren skips its children one by one when their
        // targets are gone.
        if (t.prop != Prop::Sequence && !IsAlive(t.ownerId)) {
            KillQuietly(index);  // the target was destroyed
            continue;
        }
        if (Step(index, dt) && p.items[index].alive) {
            KillQuietly(index);
            RunCompletion(index);
        }
    }
    // Stable compaction keeps creation order; freed slots are reused by later tweens.
    size_t out = 0;
    for (size_t k = 0; k < p.active.size(); ++k) {
        uint32_t index = p.active[k];
        TweenData& t = p.items[index];
        if (t.alive) {
            p.active[out++] = index;
        } else {
            // Handles to this use of the slot stop matching before it can be given out again;
            // clearing the callback releases what it captured.
            ++t.gen;
            t.onComplete = nullptr;
            p.freeList.push_back(index);
        }
    }
    p.active.resize(out);
}

// Drops every tween without running completions, and raises the generations so that handles still
// held become inactive.
void Tweens::Clear() {
    Pool& p = P();
    for (uint32_t index : p.active) {
        p.items[index].alive = false;
        ++p.items[index].gen;
        p.items[index].onComplete = nullptr;
        p.freeList.push_back(index);
    }
    p.active.clear();
}

// A sequence counts as one, whatever its children.
int Tweens::ActiveCount() {
    int n = 0;
    for (uint32_t index : P().active)
        if (P().items[index].alive && !P().items[index].isChild) ++n;
    return n;
}

void Tweens::Reserve(size_t count) {
    Pool& p = P();
    p.items.reserve(count);
    p.active.reserve(count);
    p.freeList.reserve(count);
}

}  // namespace zuv
