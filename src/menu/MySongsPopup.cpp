/*
 * Turns typed keys and dropped files into calls of MENUGAME::ImportSong. Update feeds songPath
 * through TakeTyping, and ButtonImport_Click tidies a copy of it and hands that on. MENUGAME in
 * turn reads the chosen difficulty when an import starts, hides the popup, and after a failure
 * sets the message line and shows the popup again.
 */
#include "menu/MySongsPopup.h"

#include "audio/SFX.h"
#include "import/SongImporter.h"
#include "menu/MENUGAME.h"
#include "platform/input/Input.h"
#include "platform/io/Trace.h"

using namespace zuv;

MySongsPopup* MySongsPopup::instance = nullptr;

namespace {

constexpr size_t kMaxPath = 4096;  // bytes the song path field takes

}  // namespace

void MySongsPopup::Awake() {
    if (!instance) instance = this;
}

MySongsPopup::~MySongsPopup() {
    if (instance == this) instance = nullptr;
}

void MySongsPopup::Update() {
    if (MYSONGS && MYSONGS->activeSelf()) TakeTyping();
    // A file dropped on the window is imported at once; one dropped while an import runs waits.
    if (!(SongImporter::instance && SongImporter::instance->busy())) {
        std::string dropped;
        if (Input::TakeDroppedFile(dropped) && MENUGAME::instance) MENUGAME::instance->ImportSong(dropped);
    }
}

void MySongsPopup::TakeTyping() {
    bool changed = false;
    if (const std::string& typed = Input::inputString(); !typed.empty()) {
        // Bytes below 0x20 are control characters and stay out of the path. The cast matters where
        // char is signed: the bytes of a non-ASCII UTF-8 letter would be negative there and fail
        // the test.
        for (char c : typed)
            if (static_cast<unsigned char>(c) >= 0x20 && songPath.size() < kMaxPath) songPath += c;
        changed = true;
    }
    if (Input::GetKeyDown(Key::Backspace) && !songPath.empty()) {
        // One character, not one byte, of a UTF-8 path.
        size_t cut = songPath.size() - 1;
        while (cut > 0 && (static_cast<unsigned char>(songPath[cut]) & 0xC0) == 0x80) --cut;
        // For a path ending in é (bytes C3 A9) cut starts on A9, a continuation byte, and steps
        // back to C3, so both bytes go.
        songPath.resize(cut);
        changed = true;
    }
    if (changed) ShowSongPath();
    // Handled last, so that characters typed in the same update are part of the submitted path.
    if (Input::GetKeyDown(Key::Return)) ButtonImport_Click();
}

void MySongsPopup::ButtonMySongs_Click() {
    SFX::instance->Sound_Click();
    // Wiped here and not in Show, because MENUGAME::ImportDone sets its reason first and then
    // calls Show.
    SetStatus("");
    Show(true);
}

void MySongsPopup::ButtonXMySongs_Click() {
    SFX::instance->Sound_Click();
    Show(false);
}

void MySongsPopup::ButtonImport_Click() {
    SFX::instance->Sound_Click();
    std::string path = songPath;
    // A path pasted from a file manager may come quoted, or as a file: address.
    if (path.size() >= 2 && (path.front() == '"' || path.front() == '\'') && path.back() == path.front())
        path = path.substr(1, path.size() - 2);
    if (path.rfind("file://", 0) == 0) path = path.substr(7);
    if (path.empty()) {
        SetStatus("Type the path of a song file first.");
        return;
    }
    if (MENUGAME::instance) MENUGAME::instance->ImportSong(path);
}

void MySongsPopup::ButtonEasy_Click() {
    SelectDifficulty("easy");
}
void MySongsPopup::ButtonNormal_Click() {
    SelectDifficulty("normal");
}
void MySongsPopup::ButtonHard_Click() {
    SelectDifficulty("hard");
}

void MySongsPopup::SelectDifficulty(const std::string& which) {
    SFX::instance->Sound_Click();
    difficulty = which;
    const char* names[] = {"easy", "normal", "hard"};
    for (size_t i = 0; i < lstDifficulty.size() && i < 3; ++i)
        if (Image* background = lstDifficulty[i].get())
            background->color.a = which == names[i] ? 1.0f : 0.35f;
}

void MySongsPopup::ShowSongPath() {
    if (txtSongPath) txtSongPath->SetText(songPath.empty() ? std::string("/path/to/song.mp3") : songPath);
}

void MySongsPopup::SetStatus(const std::string& text) {
    if (txtMySongsStatus) txtMySongsStatus->SetText(text);
}

void MySongsPopup::Show(bool open) {
    if (!MYSONGS || MYSONGS->activeSelf() == open) return;
    MYSONGS->SetActive(open);
    if (Trace::On()) Trace::Emit("panel", {{"name", MYSONGS->name()}, {"open", open}});
    // MENUGAME::ImportDone can empty songPath without touching the label, so opening refreshes it.
    if (open) ShowSongPath();
}
