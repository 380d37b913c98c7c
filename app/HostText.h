// Small text helpers shared by gxhost's commands: numbers as a user would type them, and the
// one way a command reports failure.
#pragma once

#include <string>

namespace HostText {

// The shortest text that reads back as value ("600", "14.95").
std::string number(double value);
// A setting the package stores in single precision, as the user entered it: 3.2, not the
// 3.200000047683716 that the stored float widens to.
double asEntered(double stored);
// Prints "gxhost: <message>" on stderr and returns the exit code of a failed command.
int fail(const std::string& message);

}  // namespace HostText
