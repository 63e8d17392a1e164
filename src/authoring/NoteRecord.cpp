/*
 * Sets a tile's template number and name together, moving the string in.
 */
#include "authoring/NoteRecord.h"

#include <utility>

void NoteRecord::LoadNoteRecord(int t, std::string name) {
    type = t;
    Template = std::move(name);
}
