// What the recorder knows of a tile it placed: which of its templates made it. The export turns it
// into the record's "type".
#pragma once

#include <string>

#include "platform/core/Component.h"

class NoteRecord : public zuv::Component {
public:
    int type = 1;          // the template's place among Note1..Note8, 1-based
    std::string Template;  // the template's name, kept with the recording

    void LoadNoteRecord(int type, std::string Template);
};
