// One catalogue record (build scaffolding; see src/standin/README.md).
#pragma once
#include <cstdint>
#include <string>
class InfoDataLevel {
public:
    // A parameter hides the member of the same name, so singer(std::move(singer)) moves from the
    // parameter. Both strings arrive by value and are moved on, not copied again.
    InfoDataLevel(int idLevel, std::string nameMap, std::string singer, int speed, int type, int price, bool ishot)
        : id(idLevel), nameLevel(std::move(nameMap)), singer(std::move(singer)), speed(speed), type(type),
          price(price), ishot(ishot) {}
    int32_t id;
    std::string nameLevel;
    std::string singer;
    int32_t speed;
    int32_t type;
    int32_t price;
    bool ishot;
};
