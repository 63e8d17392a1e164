/*
 * Turns key presses into tiles under MAP, keeps them as a template file, and rebuilds such a file
 * later to write it out as a level map. The two halves share idCreate but not their tiles: placing
 * and saving work on MAP, while K builds a container of its own, held in obj, which L reads, so K
 * has to succeed before L can write. Update handles the keys, FixedUpdate moves the recorder, and
 * a tile key takes its y from where that motion has brought it. The tile's NoteRecord carries its
 * type and template from placing to saving and export.
 */
#include "authoring/GMS_CREATE.h"

#include <algorithm>
#include <cmath>

#include "authoring/MapCheck.h"
#include "authoring/NoteRecord.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Prefabs.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/io/Files.h"
#include "platform/io/Trace.h"
#include "play/LevelMap.h"
#include "progress/DATA.h"

using namespace zuv;

namespace {

// Names the container, the recording's file and the status line alike, so K can find what
// SaveTemplate kept: with idCreate at 4, K looks for level_5.template.json.
std::string TemplateName(int32_t id) {
    return "level_" + std::to_string(id);
}

// One tile of a kept recording, read whole before anything is built.
struct KeptSub {
    // Tells which child of the tile the position belongs to; RestoreSubs matches by it, so
    // ReadKept refuses an empty one.
    std::string name;
    Vector3 pos;  // local
};
struct KeptTile {
    std::string name;
    std::string Template;
    Vector3 pos;  // world
    std::vector<KeptSub> subs;
};

// Takes exactly three numbers and leaves `out` untouched when it returns false.
bool ReadVector(const Json& v, Vector3& out) {
    if (!v.IsArray() || v.Size() != 3 || !v.At(0).IsNumber() || !v.At(1).IsNumber() || !v.At(2).IsNumber())
        return false;
    out = {v.At(0).AsFloat(), v.At(1).AsFloat(), v.At(2).AsFloat()};
    return true;
}

// Writes the order and count that ReadVector asks for, so a kept position can be read back.
Json WriteVector(Vector3 v) {
    Json a = Json::Array();
    a.Push(Json::Float(v.x));
    a.Push(Json::Float(v.y));
    a.Push(Json::Float(v.z));
    return a;
}

// The tiles of a kept recording, or why it cannot be used.
std::string ReadKept(const std::string& text, const std::vector<std::string>& templates,
                     std::vector<KeptTile>& out) {
    // An empty return means success. On an error `out` may already hold the tiles before the bad
    // one, so the caller must look at the returned text before it uses them.
    Result<Json> doc = Json::Parse(text);
    if (!doc) return doc.error().message;
    Json tiles = doc->Get("tiles");
    if (!doc->IsObject() || !tiles.IsArray()) return "no \"tiles\" array";
    for (size_t i = 0; i < tiles.Size(); ++i) {
        Json t = tiles.At(i);
        KeptTile tile;
        tile.name = t.GetString("name");
        tile.Template = t.GetString("template");
        std::string where = "tile " + std::to_string(i);
        if (!t.IsObject() || !ReadVector(t.Get("pos"), tile.pos))
            return where + " has no \"pos\" of three numbers";
        // K goes straight on to use the tile it instantiates, so a template that does not exist
        // has to be stopped here. Being one of the eight names also gives the tile its type
        // number.
        if (std::find(templates.begin(), templates.end(), tile.Template) == templates.end() ||
            !Prefabs::Has(tile.Template))
            return where + " names the template \"" + tile.Template + "\", which is none of Note1..Note8";
        Json subs = t.Get("sub");
        for (size_t k = 0; k < subs.Size(); ++k) {
            KeptSub sub;
            sub.name = subs.At(k).GetString("name");
            if (sub.name.empty() || !ReadVector(subs.At(k).Get("pos"), sub.pos))
                return where + " has a sub-object without a name or a \"pos\"";
            tile.subs.push_back(std::move(sub));
        }
        out.push_back(std::move(tile));
    }
    return {};
}

// Gives the tile the kept sub-objects: those its template made are moved into place, the others
// (markers) are made anew, from a template of that name when there is one.
void RestoreSubs(GameObject* tile, const std::vector<KeptSub>& subs) {
    // One flag per child, by index, so that sub-objects sharing a name each get their own child:
    // if the template makes two of a name and three were kept, the first two are moved and the
    // third is made anew. Template children that no kept entry names stay where the template put
    // them.
    std::vector<bool> used(static_cast<size_t>(tile->transform().childCount()), false);
    for (const KeptSub& sub : subs) {
        GameObject* child = nullptr;
        for (int c = 0; c < tile->transform().childCount() && !child; ++c) {
            GameObject* candidate = tile->transform().GetChild(c)->gameObject();
            if (!used[static_cast<size_t>(c)] && candidate->name() == sub.name) {
                used[static_cast<size_t>(c)] = true;
                child = candidate;
            }
        }
        if (!child) {
            std::string base = sub.name;
            // "StarLine(Clone)" is looked up as the template "StarLine". The full kept name is set
            // again afterwards, because the deletion on K and the search for the moving mark
            // compare whole names.
            if (size_t at = base.find("(Clone)"); at != std::string::npos) base.erase(at);
            child = Prefabs::Has(base) ? Prefabs::Instantiate(base) : GameObject::Create(sub.name);
            child->SetName(sub.name);
            child->transform().SetParent(&tile->transform(), false);
            // The search above runs over the current child count, so the flags must grow with each
            // child added, or the next kept entry would read past their end.
            used.push_back(true);
        }
        child->transform().SetLocalPosition(sub.pos);
    }
}

// A child marked as destroyed does not count, even while it is still listed under its parent.
bool HasLiveChild(const Transform& t, const std::string& name) {
    for (int c = 0; c < t.childCount(); ++c) {
        const GameObject* child = t.GetChild(c)->gameObject();
        if (child->name() == name && !child->isDestroyed()) return true;
    }
    return false;
}

}  // namespace

// [SECTION] Lifecycle

void GMS_CREATE::Start() {
    countNote = 0;
    isRun = false;
    DATA::getJsonDataLevel();
    // K compares these with whole sub-object names, so the "(Clone)" ending belongs to each entry.
    // They are added to whatever the list already holds.
    lstNameDelete.push_back("TextLine(Clone)");
    lstNameDelete.push_back("StarLine(Clone)");
    lstNameDelete.push_back("ParticleStarLine(Clone)");
    lastAction = "Space starts the song";
    ShowStatus();
}

// The tests are independent, so several keys pressed in one frame all act, in this order; K comes
// before L. Apart from Space no key asks for isRun: tiles can be placed before the song starts, at
// the y where the recorder stands.
void GMS_CREATE::Update() {
    CamFollowV2();
    if (Input::GetKeyDown(Key::K)) RemoveStarAndPercent();
    if (Input::GetKeyDown(Key::L)) SpawnJson();
    if (Input::GetKeyDown(Key::Space) && !isRun) StartRecording();
    if (Input::GetKeyDown(Key::Z)) SPAWNNODE_1(false);
    if (Input::GetKeyDown(Key::X)) SPAWNNODE_1(true);
    if (Input::GetKeyDown(Key::A)) SPAWNNODE_2(Note2);
    if (Input::GetKeyDown(Key::S)) SPAWNNODE_2(Note3);
    if (Input::GetKeyDown(Key::D)) SPAWNNODE_2(Note4);
    if (Input::GetKeyDown(Key::F)) SPAWNNODE_2(Note5);
    if (Input::GetKeyDown(Key::Q)) SPAWNNODE_2(Note6);
    if (Input::GetKeyDown(Key::W)) SPAWNNODE_2(Note7);
    if (Input::GetKeyDown(Key::E)) SPAWNNODE_2(Note8);
    if (Input::GetKeyDown(Key::Escape)) EndRecording();
}

void GMS_CREATE::FixedUpdate() {
    if (!isRun) return;
    // The same forward motion as the ball's, summed in double so a long song does not drift.
    travelled += static_cast<double>(speed) * Time::fixedDeltaTime();
    Transform& t = transform();
    // The position is worked out from startPos and the whole distance at each step, so it is
    // rounded to float once and not step upon step. With speed 1000, a step of 0.02 seconds adds
    // 20 units.
    t.SetPosition(startPos + t.up() * static_cast<float>(travelled));
}

// The recorder going away with its window keeps what was recorded. The recorder is the scene's first
// root, so the container still stands when it is destroyed.
void GMS_CREATE::OnDestroy() {
    if (!isSaved) SaveTemplate();
}

// The isSaved test limits the saving to one attempt, but onEnd is called each time, also when
// there was nothing to keep or the write failed.
void GMS_CREATE::EndRecording() {
    if (!isSaved) SaveTemplate();
    if (onEnd) onEnd();
}

void GMS_CREATE::CamFollowV2() {
    Transform& t = transform();
    if (Cam) {
        Vector3 p = t.position() - t.forward() * 500.0f;
        Vector3 current = Cam->position();
        // The camera follows a fifth of the sideways position, stays 600 units behind in y and
        // keeps its own z. An unturned recorder at x 100, y 5000 gives the goal 20, 4400.
        Vector3 goal{p.x / 5.0f, p.y - 600.0f, current.z};
        Vector3 velocity{};  // starts at zero on every call
        Cam->SetPosition(Mathf::SmoothDamp(current, goal, velocity, 0.01f, Time::deltaTime()));
    }
    // Done with or without a camera: FixedUpdate moves along up(), so a turned recorder would
    // leave its straight course.
    t.SetEulerAngles({0, 0, 0});
}

// [SECTION] Recording

void GMS_CREATE::StartRecording() {
    if (aSource && aClip) {
        aSource->PlayOneShot(aClip);
        if (Trace::On()) Trace::Emit("music", {{"action", "play"}, {"clip", aClip->Name()}});
    } else {
        Log::Line("GMS_CREATE: no song to record against; recording in silence");
    }
    // Raised before PlaceNote, which names the tile after it; the first tile of a recording is
    // thus "1" when none was placed before Space.
    countNote += 1;
    // FixedUpdate adds travelled to startPos, so the two are reset together, before isRun lets it
    // move the recorder.
    startPos = transform().position();
    travelled = 0;
    // The opening tile goes to the world's origin, not to the recorder's own position.
    PlaceNote(Note1, {0, 0, 0}, false);
    if (MAP) MAP->gameObject()->SetName(TemplateName(idCreate));
    isRun = true;
    lastAction = "recording";
    ShowStatus();
}

void GMS_CREATE::SPAWNNODE_1(bool isMove) {
    countNote += 1;
    // The upper bound is exclusive, so 211 lets x reach 210.
    int x = Random::Range(-210, 211);
    // The moment of the key press becomes the tile's y: at speed 1000, a press 2.5 seconds into
    // the recording lands 2500 units beyond startPos.
    GameObject* tile = PlaceNote(Note1, {static_cast<float>(x), transform().position().y, 0}, false);
    if (isMove && tile) {
        // The moving mark points to the lane's middle, where a moving tile sways.
        GameObject* mark =
            Prefabs::Has(kMoveMark) ? Prefabs::Instantiate(kMoveMark) : GameObject::Create(kMoveMark);
        // L decides whether a tile moves by looking for this exact name, and the recording stores
        // it, so it is set whatever name the new object came with.
        mark->SetName(kMoveMark);
        mark->transform().SetParent(&tile->transform(), false);
        // A tile at x 150 gets its mark at -60, one at -150 gets it at 60; x 0 counts as the left
        // side.
        mark->transform().SetLocalPosition({x > 0 ? -60.0f : 60.0f, 0, 0});
    }
    ShowStatus();
}

void GMS_CREATE::SPAWNNODE_2(const std::string& note) {
    countNote += 1;
    // The x of 0 is a filler, which PlaceNote replaces with the template's own.
    PlaceNote(note, {0, transform().position().y, 0}, true);
    ShowStatus();
}

GameObject* GMS_CREATE::PlaceNote(const std::string& note, Vector3 at, bool fromTemplateX) {
    const std::string* notes[] = {&Note1, &Note2, &Note3, &Note4, &Note5, &Note6, &Note7, &Note8};
    // The type is the note's place among Note1 to Note8, so Note3 gives 3. It stays 0 when no name
    // matches, and the record then gets type 1.
    int type = 0;
    for (int i = 0; i < 8 && type == 0; ++i)
        if (*notes[i] == note) type = i + 1;
    GameObject* tile = Prefabs::Instantiate(note);  // at the template's own pose
    // The caller has already raised countNote, so a template that cannot be instantiated leaves a
    // gap in the tile names.
    if (!tile) return nullptr;
    // Must be read before SetPosition below overwrites the template's pose.
    if (fromTemplateX) at.x = tile->transform().position().x;
    tile->transform().SetPosition(at);
    tile->transform().SetRotation(Quaternion::Identity());
    if (MAP) tile->transform().SetParent(MAP.get(), true);
    tile->SetName(std::to_string(countNote));
    NoteRecord* record = tile->GetComponent<NoteRecord>();
    if (!record) record = tile->AddComponent<NoteRecord>();
    // SaveTemplate takes the template name from this record; a tile without one would be kept as
    // Note1.
    record->LoadNoteRecord(type > 0 ? type : 1, note);
    return tile;
}

void GMS_CREATE::SaveTemplate() {
    // Set before anything can fail, so OnDestroy does not save a second time after Escape,
    // whatever the outcome here.
    isSaved = true;
    // Returning here leaves a file already kept under this name as it was.
    if (!MAP || MAP->childCount() == 0) {
        Log::Line("GMS_CREATE: nothing recorded; no template kept");
        return;
    }
    const std::string name = TemplateName(idCreate);
    Json tiles = Json::Array();
    for (int i = 0; i < MAP->childCount(); ++i) {
        Transform* t = MAP->GetChild(i);
        if (t->gameObject()->isDestroyed()) continue;
        const NoteRecord* record = t->gameObject()->GetComponent<NoteRecord>();
        Json tile = Json::Object();
        tile.Set("name", t->gameObject()->name());
        tile.Set("template", record ? record->Template : Note1);
        // Tiles are kept in world coordinates and their sub-objects in local ones, the same split
        // K uses when it places them again.
        tile.Set("pos", WriteVector(t->position()));
        Json subs = Json::Array();
        for (int c = 0; c < t->childCount(); ++c) {
            Transform* sub = t->GetChild(c);
            if (sub->gameObject()->isDestroyed()) continue;
            Json s = Json::Object();
            s.Set("name", sub->gameObject()->name());
            s.Set("pos", WriteVector(sub->localPosition()));
            subs.Push(std::move(s));
        }
        tile.Set("sub", std::move(subs));
        tiles.Push(std::move(tile));
    }
    Json doc = Json::Object();
    doc.Set("name", name);
    // K reads back the tiles alone; L checks the map at the recorder's own speed.
    doc.Set("speed", speed);
    doc.Set("tiles", std::move(tiles));
    const std::string path = Files::Join(templateDir, name + ".template.json");
    Status written = Files::WriteText(path, doc.Dump(1) + "\n");
    if (!written) {
        Log::Line("GMS_CREATE: cannot keep the recording " + name + ": " + written.error().message);
        if (onWriteFailed) onWriteFailed();
        return;
    }
    Log::Line("GMS_CREATE: kept " + name + " (" + std::to_string(MAP->childCount()) + " tiles) in " + path);
}

// [SECTION] Export

std::string GMS_CREATE::StarLine(int n) {
    const float f = static_cast<float>(n);
    // A third and two thirds of the tiles, rounded down, then all of them, then half rounded up.
    // The text places lie at fifths of the way from tile 1 to tile n. For n = 25 the line reads
    // STAR 8, 16, 25, 13 and TEXT 5, 10, 15, 20.
    const int a = static_cast<int>(f / 3.0f);
    const int b = static_cast<int>((f + f) / 3.0f);
    const int h = n / 2 + (n % 2 != 0 ? 1 : 0);
    auto text = [n](float part) { return static_cast<int>(static_cast<float>(n - 1) * part) + 1; };
    auto s = [](int v) { return std::to_string(v); };
    return "STAR: " + s(a) + " : " + s(b) + " : " + s(n) + " : " + s(h) + "-------TEXT: " + s(text(0.2f)) +
           " : " + s(text(0.4f)) + " : " + s(text(0.6f)) + " : " + s(text(0.8f));
}

// Each successful K moves on to the next recording, while a failed one leaves idCreate alone, so
// pressing K again tries the same file.
void GMS_CREATE::RemoveStarAndPercent() {
    const int32_t next = idCreate + 1;
    const std::string name = TemplateName(next);
    const std::string path = Files::Join(templateDir, name + ".template.json");
    // Everything is read and checked first: a missing or broken recording changes nothing.
    if (!Files::Exists(path)) {
        Log::Line("K: there is no recording " + name + " (" + path + "); nothing loaded");
        return;
    }
    Result<std::string> text = Files::ReadText(path);
    std::vector<KeptTile> kept;
    std::string why = text ? ReadKept(*text, {Note1, Note2, Note3, Note4, Note5, Note6, Note7, Note8}, kept)
                           : text.error().message;
    if (!why.empty()) {
        Log::Line("K: the recording " + name + " cannot be loaded: " + why + "; nothing loaded");
        return;
    }

    // From here on the state changes, with every template name already checked by ReadKept. The
    // new idCreate also names the file that L writes.
    idCreate = next;
    ListNote = Json::Object();
    arrListNote = Json::Array();
    GameObject* root = GameObject::Create(name);
    for (const KeptTile& k : kept) {
        GameObject* tile =
            Prefabs::Instantiate(k.Template, k.pos, Quaternion::Identity(), &root->transform());
        tile->SetName(k.name);
        NoteRecord* record = tile->GetComponent<NoteRecord>();
        if (!record) record = tile->AddComponent<NoteRecord>();
        const std::string* notes[] = {&Note1, &Note2, &Note3, &Note4, &Note5, &Note6, &Note7, &Note8};
        int type = 1;
        for (int i = 0; i < 8; ++i)
            if (*notes[i] == k.Template) type = i + 1;
        record->LoadNoteRecord(type, k.Template);
        // Marker sub-objects are restored too, and those named in lstNameDelete are destroyed in
        // the pass below.
        RestoreSubs(tile, k.subs);
    }
    obj = root;

    const int n = root->transform().childCount();
    Log::Line(StarLine(n));
    for (int i = 0; i < n; ++i) {
        GameObject* tile = root->transform().GetChild(i)->gameObject();
        tile->SetActive(true);
        for (int c = 0; c < tile->transform().childCount(); ++c) {
            GameObject* sub = tile->transform().GetChild(c)->gameObject();
            // The index goes up whether or not a child is destroyed, so the loop counts on Destroy
            // leaving the child list as it is until later.
            if (std::find(lstNameDelete.begin(), lstNameDelete.end(), sub->name()) != lstNameDelete.end())
                GameObject::Destroy(sub);
        }
    }
    lastAction = "loaded " + name + " for export";
    ShowStatus();
}

// Appends to arrListNote, so the array must be emptied before a new export or the earlier records
// would be written again.
void GMS_CREATE::MaHoa(int type, float posx, float posy, float posz, int numHide, int iMove) {
    arrListNote.Push(LevelMap::Record(type, posx, posy, posz, numHide, iMove));
}

void GMS_CREATE::SpawnJson() {
    if (!obj) {
        Log::Line("L: no recording is loaded for export; press K first. Nothing written");
        return;
    }
    Transform& root = obj->transform();
    // The side digits: a tile with three sub-objects inside the window logs its name and the side
    // of its last sub-object (3 left or middle, 4 right).
    for (int i = 0; i < root.childCount(); ++i) {
        Transform* tile = root.GetChild(i);
        // These digits go to the log and not into the level map. Having exactly three children
        // makes index 2 both valid and the last one.
        if (tile->childCount() != 3) continue;
        float x = tile->position().x;
        // The window's edges are outside it: a tile at x 200 logs nothing.
        if (x <= -200 || x >= 200) continue;
        float side = tile->GetChild(2)->localPosition().x;
        // The digit is joined to the name: tile "12" with its last sub-object at -60 logs "123".
        Log::Line(tile->gameObject()->name() + (side <= 0 ? "3" : "4"));
    }
    if (root.childCount() == 0) {
        Log::Line("L: " + obj->name() + " holds no tiles; nothing written");
        return;
    }
    // Every tile becomes one record, in the container's order; the records are made anew on each L,
    // so that L can be repeated.
    arrListNote = Json::Array();
    for (int i = 0; i < root.childCount(); ++i) {
        Transform* tile = root.GetChild(i);
        const NoteRecord* record = tile->gameObject()->GetComponent<NoteRecord>();
        // Whole units, as levelgen writes them: the game drops y's fraction from tile 5 on, and a
        // landing would come up to a unit early.
        Vector3 p = tile->position();
        // A tile without a record is exported as type 1. The hide count is 0 for every tile, and
        // the last value is 1 when the tile still has its moving mark.
        MaHoa(record ? record->type : 1, std::round(p.x), std::round(p.y), std::round(p.z), 0,
              HasLiveChild(*tile, kMoveMark) ? 1 : 0);
    }
    ListNote = LevelMap::Document(arrListNote);

    // K has already set idCreate to the loaded recording's number, so level_5.template.json
    // becomes Level_5.json.
    const std::string file = "Level_" + std::to_string(idCreate) + ".json";
    const std::string text = ListNote.Dump();
    MapCheck check;
    check.speed = speed;
    check.songSeconds = aClip ? static_cast<float>(aClip->Length()) : 0.0f;
    // The check reads the very text that is written below. Its findings are logged and choose the
    // verdict, but they do not hold back the file: an unplayable map is written too.
    MapReport report = check.CheckText(text);
    for (const MapFinding& f : report.findings) Log::Line(file + ": " + f.Line());

    const std::string path = Files::Join(exportDir, file);
    Status written = Files::WriteText(path, text);
    if (!written) {
        Log::Line("L: cannot write " + path + ": " + written.error().message);
        if (onWriteFailed) onWriteFailed();
        // Leaves before lastAction changes, so the status line does not report a file that was not
        // written.
        return;
    }
    const char* verdict = report.ExitCode() == 0   ? "clean"
                          : report.ExitCode() == 1 ? "playable, with warnings"
                                                   : "UNPLAYABLE: fix it before packing";
    Log::Line("L: wrote " + path + " (" + std::to_string(root.childCount()) + " tiles, " + verdict + ")");
    lastAction = "wrote " + file;
    ShowStatus();
}

void GMS_CREATE::ShowStatus() {
    // The status text is optional; without it the recorder works the same and shows nothing.
    if (!txtStatus) return;
    txtStatus->SetText(TemplateName(idCreate) + "   " + std::to_string(countNote) + " tiles   " + lastAction);
}
