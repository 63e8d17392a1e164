// Where a level's map is read from and where its song comes from, by level id. Level 1's song
// ships with the app; catalogue levels' songs come from the content server (once, then from the
// cache); the player's own songs have an id range of their own and keep both files in the data
// folder; a designer's map or song (the play-map command) stands in for one level's where it lies.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Result.h"
#include "progress/InfoDataLevel.h"

class LevelSource {
public:
    enum class Song {
        Packed,    // level 1's song, packed with the app
        Server,    // cached in the data folder, or downloaded there first
        MySong,    // one of the player's imported songs
        Designer,  // a designer's song file, or silence for a designer's map without one
    };
    enum class Map {
        Content,   // "LevelData/Level_<id>" of the content folders
        MySong,    // the map made when the player's song was imported
        Designer,  // a designer's map file, read where it is
    };

    // What play-map plays as level `id`: a map file (with its speed) and/or a song file. Either
    // path may be empty; the other part of the level comes from where it usually does.
    struct Designer {
        int32_t id = 0;
        std::string map;
        int32_t speed = 0;
        std::string song;
    };

    static Song SongOf(int32_t id);
    static Map MapOf(int32_t id);
    static bool IsMySong(int32_t id);
    // Level 1 and below: their song ships with the app, so no archive is ever published for them.
    static bool IsPacked(int32_t id);

    // The level map's text, or why there is none.
    static zuv::Result<std::string> ReadMap(int32_t id);

    // Call after the catalogue has been read: the designer's level takes its record from there
    // (with the designer's speed), or is named "Designer map" past the catalogue's end.
    static void UseDesigner(const Designer& designer);
    static void ForgetDesigner();
    // The record of the designer's level when `id` is it; null otherwise.
    static const InfoDataLevel* DesignerRecord(int32_t id);

private:
    static std::optional<Designer> designer;
    static std::optional<InfoDataLevel> designerRecord;
};
