// gxhost serve as a page's neighbours would meet it: every request that lacks the secret, names
// a foreign host or site, reaches out of the workspace or is too big is refused, and the server
// still answers the next good one; files survive the upload and download round trip; many
// previews at once, frames and lens views, are all drawn.
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include "host/PictureWriters.h"
#include "support/TempFolder.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using json = nlohmann::json;

extern char** environ;

namespace {

class ServeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(workspace);
        std::ofstream(base / "secret.txt") << "outside";
        fs::create_directory_symlink(base, workspace / "way-out");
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
    // Long-polls the state as the page does until `until` holds for it.
    json pollUntil(const std::function<bool(const json&)>& until, const std::string& what)
    {
        uint64_t version = 0;
        for (int i = 0; i < 100; ++i) {
            auto reply = client().Get(withToken("/api/state?since=" + std::to_string(version)).c_str());
            json state = json::parse(reply->body);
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

    TempFolder m_base;
    const fs::path base = m_base.path(), workspace = base / "workspace";
    pid_t server = 0;
    int port = 0;
    std::string token;
};

}  // namespace

TEST_F(ServeTest, OnlyTheSecretOrItsCookieIsServedAndRefusalsKeepServing)
{
    struct Case {
        const char* what;
        std::string path;
        httplib::Headers headers;
    };
    const std::string own = "127.0.0.1:" + std::to_string(port);
    const std::vector<Case> cases = {
        {"no secret", "/api/state", {}},
        {"a wrong secret", "/api/state?token=0123456789abcdef0123456789abcdef", {}},
        {"a wrong cookie", "/api/state", {{"Cookie", "gxv_token=nope"}}},
        {"a rebound host name",
         withToken("/api/state"),
         {{"Host", "attacker.example:" + std::to_string(port)}}},
        {"another site's page", withToken("/api/state"), {{"Origin", "http://attacker.example"}}},
        {"another port's page", withToken("/api/state"), {{"Origin", "http://127.0.0.1:1"}}},
        {"a step out", withToken("/api/download?path=../secret.txt"), {}},
        {"an absolute path", withToken("/api/download?path=" + (base / "secret.txt").string()), {}},
        {"a link out", withToken("/api/download?path=way-out/secret.txt"), {}},
        {"a folder through a link out", withToken("/api/files?folder=way-out"), {}},
    };
    for (const Case& c : cases) {
        auto reply = client().Get(c.path.c_str(), c.headers);
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(std::pair(reply->status, reply->body.find("outside")), std::pair(403, std::string::npos))
            << c.what;
        expectStillServing();
    }
    // The first page sets a cookie that stands for the secret.
    auto page = client().Get(withToken("/").c_str());
    ASSERT_TRUE(page);
    ASSERT_EQ(page->status, 200);
    const std::string cookie = page->get_header_value("Set-Cookie");
    EXPECT_TRUE(cookie.find("HttpOnly") != cookie.npos && cookie.find("SameSite=Strict") != cookie.npos)
        << cookie;
    auto state = client().Get("/api/state", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
    EXPECT_TRUE(state && state->status == 200);
}

TEST_F(ServeTest, UploadsComeBackByteForByteAndOversizedUploadsOrMalformedActionsAreRefused)
{
    std::string bytes;
    for (int i = 0; i < 70000; ++i)
        bytes += char(i * 7);
    fs::create_directory(workspace / "in");
    httplib::MultipartFormDataItems files = {{"file", bytes, "data.bin", "application/octet-stream"}};
    auto reply = client().Post(withToken("/api/upload?folder=in").c_str(), files);
    ASSERT_TRUE(reply);
    ASSERT_EQ(reply->status, 200) << reply->body;
    auto back = client().Get(withToken("/api/download?path=in/data.bin").c_str());
    ASSERT_TRUE(back);
    EXPECT_EQ(std::pair(back->status, back->body), std::pair(200, bytes));
    httplib::MultipartFormDataItems big = {
        {"file", std::string(2u << 20, 'x'), "big.bin", "application/octet-stream"}};
    reply = client().Post(withToken("/api/upload").c_str(), big);
    EXPECT_TRUE(reply && reply->status == 413);
    EXPECT_FALSE(fs::exists(workspace / "big.bin"));
    expectStillServing();

    httplib::MultipartFormDataItems sneaky = {{"file", "x", "../../escaped.txt", "text/plain"}};
    reply = client().Post(withToken("/api/upload?folder=way-out").c_str(), sneaky);
    EXPECT_TRUE(reply && reply->status == 403);
    EXPECT_FALSE(fs::exists(base / "escaped.txt"));

    for (const char* body : {"not json", "[1,2]", R"({"action":"place","paths":[12]})"}) {
        reply = client().Post(withToken("/api/action").c_str(), body, "application/json");
        ASSERT_TRUE(reply) << body;
        if (reply->status == 200)
            EXPECT_FALSE(waitForJob(json::parse(reply->body)["job"])["ok"].get<bool>()) << body;
        else
            EXPECT_EQ(reply->status, 400) << body;
    }
    expectStillServing();
}

TEST_F(ServeTest, FiftyConcurrentPreviewsAreAllDrawn)
{
    // A 3D image, whose frames and lens preview are drawn by the module's one thread.
    samples::Bytes pixels;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x)
            pixels.insert(pixels.end(), {uint8_t(x * 4), uint8_t(y * 4), 90});
    for (const char* name : {"a.tif", "b.tif"})
        samples::writeTiff((workspace / name).string(), {64, 48, 3, PHOTOMETRIC_RGB, 0, pixels});
    // A poster (30 in at 1200 dpi): its lens views take long enough for the requests to meet.
    const std::string made = (fs::current_path() / "gxhost").string() + " motion-view -o " +
                             workspace.string() + " --name Card --width 30 --dpi 1200 --lpi 20 " +
                             (workspace / "a.tif").string() + " " + (workspace / "b.tif").string() +
                             " >/dev/null";
    ASSERT_EQ(std::system(made.c_str()), 0);
    ASSERT_EQ(waitForJob(startAction(R"({"action":"place","paths":["Card/Card.vxv"]})"))["ok"], true);

    std::atomic<int> drawn{0};
    std::vector<std::thread> pages;
    for (int i = 0; i < 50; ++i) {
        // Frames of several sizes, and one lens view that many pages look at together.
        const std::string path = i % 2 ? "/api/preview?object=1&frame=" + std::to_string(i % 4 / 2) +
                                             "&size=" + std::to_string(16 + i % 5)
                                       : "/api/lens?object=1&angle=30&size=64";
        pages.emplace_back([&, path] {
            auto reply = client().Get(withToken(path).c_str());
            if (reply && reply->status == 200 && reply->body.compare(1, 3, "PNG") == 0)
                ++drawn;
        });
    }
    for (std::thread& page : pages)
        page.join();
    EXPECT_EQ(drawn.load(), 50);
}

TEST_F(ServeTest, AFileNameTypedIntoADialogStaysInTheWorkspace)
{
    const json job = startAction(R"({"action":"tool","name":"pitch-test"})");
    constexpr int kPitchTestDialog = 10512, kOutputFile = 1081;
    json dialog = nextQuestion("dialog");
    ASSERT_EQ(dialog["dialogId"], kPitchTestDialog);
    const std::string outside = (base / "escaped.tif").string();
    answer(dialog,
           {{"actions",
             {{{"do", "type"}, {"id", kOutputFile}, {"text", outside}}, {{"do", "click"}, {"id", 1}}}}});
    json message = nextQuestion("message");
    EXPECT_NE(message["text"].get<std::string>().find("inside the workspace"), std::string::npos) << message;
    answer(message, {{"button", 1}});
    // The dialog comes back for a name that stays inside; the user cancels instead.
    dialog = nextQuestion("dialog");
    EXPECT_EQ(dialog["round"], 1);
    answer(dialog, {{"actions", {{{"do", "click"}, {"id", 2}}}}});
    waitForJob(job);
    EXPECT_FALSE(fs::exists(base / "escaped.tif"));
}
