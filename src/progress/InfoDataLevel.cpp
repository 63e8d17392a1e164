/*
 * Stores ready-made values as one level record.
 */
#include "progress/InfoDataLevel.h"

#include <utility>

// Both strings come by value, so a caller's temporary is moved in, not copied.
InfoDataLevel::InfoDataLevel(int idLevel, std::string nameMap, std::string singer, int speed, int type,
                             int price, bool ishot)
    : id(idLevel),
      nameLevel(std::move(nameMap)),
      singer(std::move(singer)),
      speed(speed),
      type(type),
      price(price),
      ishot(ishot) {}
