// A gxhost serve of its own for each test, started on a fresh workspace with --max-upload 1 and
// stopped at the end, and what its tests share: a canary folder beside the workspace (a link
// in the workspace leads to it) that must be the same at the end as at the start, the page's
// ways of talking to the server, and a raw connection for what no client library would send.
#pragma once

#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include "color/ColorProfile.h"
#include "fault/FileGate.h"
#include "host/PictureWriters.h"
#include "support/FolderSnapshot.h"
#include "support/TempFolder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

extern char** environ;

class ServeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(workspace);
        fs::create_directories(outside);
        std::ofstream(outside / "secret.txt") << "canary";
        fs::create_directory_symlink(outside, workspace / "way-out");
        canary = folderSnapshot(outside);
        // A server that stops reading a body it refuses must not end the test sending it.
        signal(SIGPIPE, SIG_IGN);
        startServer();
    }
    void TearDown() override
    {
        if (server > 0) {
            kill(server, SIGTERM);
            int status = 0;
            waitpid(server, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the server did not stop cleanly";
        }
        EXPECT_EQ(folderSnapshot(outside), canary) << "the folder beside the workspace was written";
    }

    void startServer()
    {
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string exe = (fs::current_path() / "gxhost").string(), ws = workspace.string();
        const char* argv[] = {exe.c_str(), "serve",        "--workspace", ws.c_str(),
                              "--no-open", "--max-upload", "1",           nullptr};
        ASSERT_EQ(
            posix_spawn(&server, exe.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        FILE* lines = fdopen(out[0], "r");
        char line[512];
        while (fgets(line, sizeof line, lines)) {
            const std::string text = line;
            const size_t at = text.find("http://127.0.0.1:");
            if (at == std::string::npos)
                continue;
            port = std::stoi(text.substr(at + 17));
            token = text.substr(text.find("token=") + 6);
            token.erase(token.find_last_not_of("\r\n") + 1);
            break;
        }
        // The server's later output is not read; the pipe stays open so that it may write.
        ASSERT_GT(port, 0) << "gxhost serve printed no address";
    }

    httplib::Client client() const
    {
        httplib::Client c("127.0.0.1", port);
        c.set_read_timeout(60, 0);
        return c;
    }
    std::string withToken(const std::string& path) const
    {
        return path + (path.find('?') == std::string::npos ? "?" : "&") + "token=" + token;
    }
    // The server still serves: the next good request gets its answer.
    void expectStillServing()
    {
        auto reply = client().Get(withToken("/api/state").c_str());
        EXPECT_TRUE(reply && reply->status == 200);
    }
    // Asks for the state as the page does until `until` holds for it.
    json pollUntil(const std::function<bool(const json&)>& until, const std::string& what)
    {
        uint64_t version = 0;
        json state;
        for (int i = 0; i < 3000; ++i) {
            auto reply = client().Get(withToken("/api/state?since=" + std::to_string(version)).c_str());
            const json seen = json::parse(reply->body);
            if (seen["version"] == version) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            state = seen;
            version = state["version"].get<uint64_t>();
            if (until(state))
                return state;
        }
        ADD_FAILURE() << what << " never came";
        return json::object();
    }
    // The job's record once it has ended.
    json waitForJob(const json& job)
    {
        return pollUntil(
            [&](const json& s) {
                return s["job"].is_object() && s["job"]["id"] == job && !s["job"]["running"].get<bool>();
            },
            "the job's end")["job"];
    }
    // The module's next question of kind.
    json nextQuestion(const std::string& kind)
    {
        return pollUntil(
            [&](const json& s) { return s["question"].is_object() && s["question"]["kind"] == kind; },
            kind)["question"];
    }
    // Starts an action the server accepts; its job's id.
    json startAction(const std::string& body)
    {
        auto reply = client().Post(withToken("/api/action").c_str(), body, "application/json");
        EXPECT_TRUE(reply && reply->status == 200) << body;
        return reply ? json::parse(reply->body, nullptr, false)["job"] : json();
    }
    void answer(const json& question, const json& reply)
    {
        auto sent = client().Post(withToken("/api/answer").c_str(),
                                  json{{"id", question["id"]}, {"answer", reply}}.dump(), "application/json");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->status, 200) << sent->body;
    }

    // A views package folder/name/name.vxv of two 16 x 12 views, made by gxhost motion-view.
    void makePackage(const fs::path& folder, const std::string& name)
    {
        samples::Bytes pixels(16 * 12 * 3, 100);
        for (const char* view : {"a.tif", "b.tif"})
            samples::writeTiff((base / view).string(), {16, 12, 3, PHOTOMETRIC_RGB, 0, pixels});
        const std::string made = (fs::current_path() / "gxhost").string() + " motion-view -o " +
                                 folder.string() + " --name " + name + " --dpi 100 --lpi 20 " +
                                 (base / "a.tif").string() + " " + (base / "b.tif").string() + " >/dev/null";
        ASSERT_EQ(std::system(made.c_str()), 0);
        fs::remove(base / "a.tif"), fs::remove(base / "b.tif");
    }
    // A connection of its own, for what a client library would not send.
    int connectRaw() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    }
    TempFolder m_base;
    const fs::path base = m_base.path(), workspace = base / "workspace", outside = base / "outside";
    std::map<std::string, std::string> canary;
    pid_t server = 0;
    int port = 0;
    std::string token;
};
