/*
 * Reads the manifest of published song archives into a map from level id to size and SHA-256, and
 * opens an archive only when it matches its entry. Load always returns a manifest: when the text
 * cannot be read or parsed it is empty and carries the reason, which OpenSong then gives for each
 * level asked for. Text writes the form that Parse reads. OpenSong goes from the cheap checks to
 * the costly ones, and the first that fails ends it with an error.
 */
#include "startup/SongArchives.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/io/Archive.h"
#include "platform/io/Files.h"
#include "platform/io/Resources.h"
#include "platform/io/Sha256.h"
#include "startup/LevelSource.h"

using namespace zuv;

namespace {

constexpr size_t kMaxClipBytes = 64u * 1024 * 1024;  // ten times the longest song

// Lower case only, because OpenSong compares the digest with the computed one as plain text.
bool IsHexDigest(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A key in decimal without leading zeros, or -1.
int32_t LevelId(const std::string& key) {
    // Nine digits at most keep the sum inside int32_t: the largest is 999999999. Refusing a
    // leading zero means "12" and "012" cannot both name level 12.
    if (key.empty() || key.size() > 9 || key[0] == '0') return -1;
    int32_t id = 0;
    for (char c : key) {
        if (c < '0' || c > '9') return -1;
        id = id * 10 + (c - '0');
    }
    return id;
}

}  // namespace

SongArchives SongArchives::Load() {
    Result<std::string> text = Resources::LoadText("SongArchives");
    Result<SongArchives> parsed = text ? Parse(*text) : Result<SongArchives>(text.error());
    if (parsed) return std::move(*parsed);
    SongArchives none;
    none.problem = "the song manifest cannot be read (" + parsed.error().message + ")";
    Log::Line(none.problem);
    return none;
}

Result<SongArchives> SongArchives::Parse(std::string_view text) {
    // The false turns exceptions off: bad syntax comes back as a discarded value, tested next.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) return Error{"SongArchives: not JSON"};
    if (!doc.is_object()) return Error{"SongArchives: not an object of level ids"};
    SongArchives manifest;
    for (const auto& [key, entry] : doc.items()) {
        int32_t id = LevelId(key);
        const nlohmann::json* size = entry.is_object() && entry.contains("size") ? &entry["size"] : nullptr;
        const nlohmann::json* sha =
            entry.is_object() && entry.contains("sha256") ? &entry["sha256"] : nullptr;
        // One bad entry refuses the whole manifest. IsPacked covers both the key "1" and the -1 of
        // a malformed key, and the null tests must come before the pointers are used. A negative
        // or fractional size is not an unsigned number, so it fails as well.
        if (LevelSource::IsPacked(id) || !size || !size->is_number_unsigned() || !sha || !sha->is_string() ||
            !IsHexDigest(sha->get<std::string>()) || size->get<uint64_t>() == 0)
            return Error{"SongArchives: the entry \"" + key +
                         "\" needs a level id of 2 or more, a size and a sha256"};
        manifest.archives[id] = Expected{size->get<uint64_t>(), sha->get<std::string>()};
    }
    return manifest;
}

// Null when the manifest has no such level. The pointer looks into this manifest, so it must not
// outlive it.
const SongArchives::Expected* SongArchives::Find(int32_t id) const {
    auto it = archives.find(id);
    return it == archives.end() ? nullptr : &it->second;
}

// Replaces an entry the id already has. Nothing is checked here, so the caller must keep to
// Parse's rules for Text's output to be readable again.
void SongArchives::Put(int32_t id, Expected expected) {
    archives[id] = std::move(expected);
}

std::string SongArchives::Text() const {
    // Ordered: the entries keep the map's numeric order ("2" before "10"), not the keys' text order.
    nlohmann::ordered_json doc = nlohmann::ordered_json::object();
    for (const auto& [id, expected] : archives)
        doc[std::to_string(id)] =
            nlohmann::ordered_json{{"size", expected.size}, {"sha256", expected.sha256}};
    return doc.dump(2) + "\n";
}

Result<std::shared_ptr<AudioClip>> SongArchives::OpenSong(const std::string& path, int32_t id) const {
    // The entry inside must carry the level's own number: for level 12, "song_12.ogg".
    const std::string name = "song_" + std::to_string(id) + ".ogg";
    const Expected* expected = Find(id);
    if (!expected)
        return Error{problem.empty() ? "level " + std::to_string(id) + " is not in the song manifest"
                                     : problem};
    // The bytes first: an archive that is not the one published is never parsed at all. Its size
    // before its digest: a file of the wrong size (or no regular file at all) is not read.
    auto wrongSize = [&](uint64_t size) {
        return Error{path + " is " + std::to_string(size) + " bytes where the manifest says " +
                     std::to_string(expected->size)};
    };
    Result<uint64_t> size = Files::RegularSize(path);
    if (!size) return size.error();
    if (*size != expected->size) return wrongSize(*size);
    Result<Sha256::FileDigest> digest = Sha256::OfFile(path, expected->size);  // it may grow meanwhile
    if (!digest) return digest.error();
    // Compared again with the count from hashing, so a file that changed size after the first look
    // is reported as such and not as a digest mismatch.
    if (digest->size != expected->size) return wrongSize(digest->size);
    if (digest->hex != expected->sha256) return Error{path + " does not match its SHA-256 in the manifest"};

    Result<Archive> archive = Archive::Open(path);
    if (!archive) return archive.error();
    Result<std::vector<uint8_t>> bytes = archive->ReadEntry(name, kMaxClipBytes);
    archive->Close();  // the clip keeps its own bytes
    if (!bytes) return bytes.error();
    Result<std::shared_ptr<AudioClip>> clip = AudioClip::FromOgg(std::move(*bytes), name, true);
    if (!clip) return Error{name + " in " + path + ": " + clip.error().message};
    // A trial opening whose stream is dropped at once: a song that cannot be streamed fails here,
    // with its path in the message, and not when it is first played.
    if (auto stream = AudioStream::Open(*clip); !stream)
        return Error{name + " in " + path + " does not stream: " + stream.error().message};
    return clip;
}
