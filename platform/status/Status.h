// Status: how a call inside our code says it failed. Success carries nothing; a failure carries
// its reason in the words the user will read; a cancel is a kind of its own, so that a caller
// can tell "the user stopped it" from "it went wrong" without reading the text.
//
// Every layer may include this header (it needs nothing but the standard library). The faces
// the outside world calls keep their own conventions (the module's 1/0 with its last-error
// text, the library's VxStatus, the raster codes, the Win32 stand-ins' GetLastError); each face
// turns a Status into its convention in one place.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace gxv {

class [[nodiscard]] Status {
public:
    enum class Kind {
        Ok,
        Failed,
        Cancelled
    };

    // Success.
    Status() = default;
    static Status ok() { return {}; }
    // A failure; reason says what failed, on what, in the system's or library's own words.
    static Status failure(std::string reason) { return Status(Kind::Failed, std::move(reason)); }
    // The user stopped the work. The reason is what the user is told, "cancelled" unless the
    // caller knows better (what was left unwritten, say).
    static Status cancelled(std::string reason = "cancelled")
    {
        return Status(Kind::Cancelled, std::move(reason));
    }

    Kind kind() const { return kind_; }
    bool isOk() const { return kind_ == Kind::Ok; }
    bool isCancelled() const { return kind_ == Kind::Cancelled; }
    explicit operator bool() const { return isOk(); }
    // Empty on success.
    const std::string& reason() const { return reason_; }

    // The same kind with context put in front of the reason ("cannot save X: " + reason);
    // success stays success.
    Status prefixed(const std::string& context) const
    {
        return isOk() ? Status() : Status(kind_, context + reason_);
    }
    // The same kind with a new reason: a cancel may be told in the caller's own words.
    Status reworded(std::string reason) const { return isOk() ? Status() : Status(kind_, std::move(reason)); }

private:
    Status(Kind kind, std::string reason) : kind_(kind), reason_(std::move(reason)) {}

    Kind kind_ = Kind::Ok;
    std::string reason_;
};

// Called inside a catch block: the reason of the exception being handled, so that a catch of
// anything still passes on what it caught.
inline std::string currentExceptionReason()
{
    try {
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "an exception of an unknown type";
    }
}

}  // namespace gxv
