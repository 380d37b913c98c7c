// The check on a --name option: a command writes only under the folder it was given, so a
// package name that is a path (a separator, "." or "..") is refused before anything is done.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

inline CLI::Validator plainPackageName()
{
    return CLI::Validator(
        [](std::string& name) -> std::string {
            if (name.empty() || name == "." || name == ".." ||
                name.find_first_of("/\\:") != std::string::npos)
                return "a package name is a plain name, not a path: \"" + name + "\"";
            return {};
        },
        "NAME");
}
