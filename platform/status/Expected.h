// Expected<T>: a value, or the Status that says why there is none. Shaped after std::expected
// (value(), operator*, operator bool) so that moving to the standard one later is a rename;
// the project builds as C++20, and clang 14's libstdc++ cannot use <expected> even as C++23.
#pragma once

#include "status/Status.h"

#include <cassert>
#include <optional>
#include <utility>

namespace gxv {

template <class T>
class [[nodiscard]] Expected {
public:
    Expected(T value) : value_(std::move(value)) {}
    // A failure or a cancel; a success Status here would be a value-less success, a fault of
    // the caller's.
    Expected(Status failure) : status_(std::move(failure)) { assert(!status_.isOk()); }

    bool hasValue() const { return value_.has_value(); }
    explicit operator bool() const { return hasValue(); }

    T& value() & { return *value_; }
    const T& value() const& { return *value_; }
    T&& value() && { return std::move(*value_); }
    T& operator*() & { return *value_; }
    const T& operator*() const& { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }

    // Success when there is a value.
    const Status& status() const { return status_; }
    const std::string& reason() const { return status_.reason(); }

private:
    std::optional<T> value_;
    Status status_;
};

}  // namespace gxv
