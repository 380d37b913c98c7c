// Small text helpers shared by gxhost's commands: numbers as a user would type them, and the
// one way a command reports failure.
#pragma once

#include "status/Status.h"

#include <string>

class AProgressReporter;

namespace HostText {

// The shortest text that reads back as value ("600", "14.95").
std::string number(double value);
// A setting the package stores in single precision, as the user entered it: 3.2, not the
// 3.200000047683716 that the stored float widens to.
double asEntered(double stored);
// Prints "gxhost: <message>" on stderr and returns the exit code of a failed command. The
// message's lines are printed as shown() shows text: a file name holding escape sequences
// never drives the terminal.
int fail(const std::string& message);
// The same for a command's failed or cancelled status, told by its reason.
int fail(const gxv::Status& status);
// How work that stopped under progress ended: the user's cancel when they cancelled it,
// otherwise a failure with reason.
gxv::Status stopped(AProgressReporter& progress, std::string reason);
// text with control characters and bytes that are not UTF-8 written as \xNN.
std::string shown(const std::string& text);
// The same for each line of text, keeping its line breaks.
std::string shownLines(const std::string& text);

}  // namespace HostText
