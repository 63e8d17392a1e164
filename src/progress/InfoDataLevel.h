// One level of the catalogue: its song, the ball's speed, its price and its hot mark.
#pragma once

#include <cstdint>
#include <string>

struct InfoDataLevel {
    int32_t id;             // level id, 1-based; also the id of its song, map and progress keys
    std::string nameLevel;  // song title
    std::string singer;     // artist line
    int32_t speed;          // the ball's forward speed on this level
    int32_t type;           // carried to the level list entry; nothing depends on it
    int32_t price;          // diamonds needed to unlock the level
    bool ishot;             // shows the entry's "hot" badge

    InfoDataLevel(int idLevel, std::string nameMap, std::string singer, int speed, int type, int price,
                  bool ishot);
};
