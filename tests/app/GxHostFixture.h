// gxhost run as a user runs it, from the build's bin folder: what it exits with and says.
#pragma once

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

// text with each {KEY} of values replaced by its value.
inline std::string expand(std::string text, const std::map<std::string, std::string>& values)
{
    for (const auto& [key, value] : values)
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + value.size()))
            text.replace(at, key.size(), value);
    return text;
}

struct HostRun {
    int exitCode = -1;
    std::string out, err;
};

class GxHostTest : public ::testing::Test {
protected:
    void SetUp() override { fs::create_directories(tmp()); }

    HostRun gxhost(const std::string& args)
    {
        const fs::path exe = fs::current_path() / "gxhost", out = dir / "stdout.txt",
                       err = dir / "stderr.txt";
        // A temporary folder of the test's own shows what a command leaves behind.
        std::string command = "TMPDIR=" + tmp().string() + " " + exe.string() + " " + args + " >" +
                              out.string() + " 2>" + err.string() + " </dev/null";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readText(out), readText(err)};
    }

    // A run that must succeed.
    HostRun ok(const std::string& args)
    {
        HostRun run = gxhost(args);
        EXPECT_EQ(run.exitCode, 0) << args << ": " << run.err;
        return run;
    }

    // The demo's folder made with frames frames; its motion view package.
    fs::path demo(int frames)
    {
        const fs::path vxv = dir / "demo" / "DemoMotion" / "DemoMotion.vxv";
        const HostRun run = ok("demo --frames " + std::to_string(frames) + " -o " + (dir / "demo").string());
        EXPECT_NE(run.out.find(vxv.string()), std::string::npos) << run.out;
        return vxv;
    }
    void expectRefused(const std::string& args, int exitCode, const std::string& cause)
    {
        const HostRun run = gxhost(args);
        EXPECT_EQ(run.exitCode, exitCode) << run.err;
        EXPECT_NE(run.err.find(cause), std::string::npos) << run.err;
    }
    fs::path frame(int n) const { return dir / "demo" / "frames" / ("frame_0" + std::to_string(n) + ".png"); }

    fs::path tmp() const { return dir / "tmp"; }

    TempFolder m_folder;
    const fs::path dir = m_folder.path();
};
