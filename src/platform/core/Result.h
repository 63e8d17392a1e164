// Error values for failures of the outside world (files, network, decoding, the store).
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace zuv {

struct Error {
    std::string message;  // what failed and where, ready for the log
};

template <class T>
class Result {
public:
    Result(T value) : data(std::move(value)) {}
    Result(Error error) : data(std::move(error)) {}

    bool ok() const { return std::holds_alternative<T>(data); }
    explicit operator bool() const { return ok(); }

    T& value() {
        assert(ok() && "Result::value() on an error: check ok() first");
        return std::get<T>(data);
    }
    const T& value() const {
        assert(ok() && "Result::value() on an error: check ok() first");
        return std::get<T>(data);
    }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const {
        assert(!ok() && "Result::error() on a value");
        return std::get<Error>(data);
    }

private:
    std::variant<T, Error> data;
};

// For operations that return nothing but may fail.
struct Ok {};
using Status = Result<Ok>;

}  // namespace zuv
