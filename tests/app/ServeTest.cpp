// gxhost serve as a page's neighbours would meet it: every request that lacks the secret, names
// a foreign host or site, reaches out of the workspace or is too big is refused, and the server
// still answers the next good one; nothing in the canary folder beside the workspace is ever
// read or written; files survive the upload and download round trip; many previews at once,
// frames and lens views, are all drawn.
#include <gtest/gtest.h>

#include <httplib.h>
#include <nlohmann/json.hpp>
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
        fs::create_directories(outside);
        std::ofstream(outside / "secret.txt") << "canary";
        fs::create_directory_symlink(outside, workspace / "way-out");
        canary = folderSnapshot(outside);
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

    // A connection of its own, for what a client library would not send.
    int connectRaw() const
    {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(uint16_t(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        timeval wait{30, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return fd;
    }
    // Sends head, then body in chunks of the chunked encoding until it is all sent or the server
    // stops reading; the answer's status, 0 when the server dropped the connection instead.
    int sendChunked(const std::string& head, size_t bodySize)
    {
        const int fd = connectRaw();
        send(fd, head.data(), head.size(), MSG_NOSIGNAL);
        const std::string chunk = "10000\r\n" + std::string(0x10000, '{') + "\r\n";
        for (size_t sent = 0; sent < bodySize; sent += 0x10000)
            if (send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL) < 0)
                break;
        send(fd, "0\r\n\r\n", 5, MSG_NOSIGNAL);
        char answer[64] = {};
        const ssize_t got = recv(fd, answer, sizeof answer - 1, 0);
        close(fd);
        return got > 12 ? std::atoi(answer + 9) : 0;
    }
    std::string headOf(const std::string& path, const std::string& more) const
    {
        return "POST " + withToken(path) + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" +
               more + "\r\n";
    }

    TempFolder m_base;
    const fs::path base = m_base.path(), workspace = base / "workspace", outside = base / "outside";
    std::map<std::string, std::string> canary;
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
        {"two hosts, its own first", withToken("/api/state"), {{"Host", own}, {"Host", "attacker.example"}}},
        {"a step out", withToken("/api/download?path=../outside/secret.txt"), {}},
        {"an absolute path", withToken("/api/download?path=" + (outside / "secret.txt").string()), {}},
        {"a link out first", withToken("/api/download?path=way-out/secret.txt"), {}},
        {"a link out between", withToken("/api/download?path=in/way-out/secret.txt"), {}},
        {"a link out last", withToken("/api/download?path=in/secret-link"), {}},
        {"a folder through a link out", withToken("/api/files?folder=way-out"), {}},
        {"a folder through a link out between", withToken("/api/files?folder=in/way-out"), {}},
        {"a 5,000-character name", withToken("/api/download?path=" + std::string(5000, 'a')), {}},
    };
    fs::create_directory(workspace / "in");
    fs::create_directory_symlink(outside, workspace / "in" / "way-out");
    fs::create_symlink(outside / "secret.txt", workspace / "in" / "secret-link");
    for (const Case& c : cases) {
        auto reply = client().Get(c.path.c_str(), c.headers);
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(std::pair(reply->status, reply->body.find("canary")), std::pair(403, std::string::npos))
            << c.what << ": " << reply->body;
        // The message says what is wrong in the page's terms, never with the server's paths.
        EXPECT_EQ(reply->body.find(base.string()), std::string::npos) << c.what << ": " << reply->body;
        expectStillServing();
    }
    auto longName = client().Get(withToken("/api/download?path=" + std::string(5000, 'a')).c_str());
    EXPECT_NE(longName->body.find("too long"), std::string::npos) << longName->body;
    auto listing = client().Get(withToken("/api/files?folder=in").c_str());
    EXPECT_EQ(json::parse(listing->body)["entries"], json::array()) << "links out are listed";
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
    EXPECT_FALSE(fs::exists(outside / "escaped.txt"));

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
    // The print is offered inside the workspace, by its workspace name, not in the home folder.
    for (const json& control : dialog["controls"])
        if (control["id"] == kOutputFile)
            EXPECT_EQ(control["text"], "pitchtest.tif");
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

TEST_F(ServeTest, EveryKindOfAnswerForbidsFramingAndOnlyThePageFilesMayBeKept)
{
    std::ofstream(workspace / "file.bin") << "bytes";
    struct Case {
        const char* what;
        std::string path;
        std::string body;  // POSTed when not empty
        int status;
        const char* cacheControl;
    };
    const std::vector<Case> cases = {
        {"the page", withToken("/"), "", 200, "no-store"},
        {"a script", withToken("/app.js"), "", 200, "no-cache"},
        {"the state", withToken("/api/state"), "", 200, "no-store"},
        {"a download", withToken("/api/download?path=file.bin"), "", 200, "no-store"},
        {"a refusal", "/api/state", "", 403, "no-store"},
        {"no such page", withToken("/nothing.html"), "", 404, "no-store"},
        {"a body that is no JSON", withToken("/api/action"), "not json", 400, "no-store"},
        {"an action too large", withToken("/api/action"), std::string(100000, ' '), 413, "no-store"},
    };
    for (const Case& c : cases) {
        auto reply = c.body.empty() ? client().Get(c.path.c_str())
                                    : client().Post(c.path.c_str(), c.body, "application/json");
        ASSERT_TRUE(reply) << c.what;
        EXPECT_EQ(reply->status, c.status) << c.what;
        const std::pair<const char*, std::string> expected[] = {
            {"Content-Security-Policy",
             "default-src 'self'; img-src 'self' blob: data:; style-src 'self'; script-src 'self'; "
             "connect-src 'self'; object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors "
             "'none'"},
            {"X-Frame-Options", "DENY"},
            {"X-Content-Type-Options", "nosniff"},
            {"Referrer-Policy", "no-referrer"},
            {"Cache-Control", c.cacheControl}};
        for (const auto& [name, value] : expected) {
            EXPECT_EQ(reply->get_header_value_count(name), 1u) << c.what << ": " << name;
            EXPECT_EQ(reply->get_header_value(name), value) << c.what;
        }
    }
}

// size zero bytes, compressed by gzip.
std::string gzipped(size_t size)
{
    FILE* out = popen(("head -c " + std::to_string(size) + " /dev/zero | gzip -c").c_str(), "r");
    std::string bytes;
    char buffer[4096];
    for (size_t got; out && (got = fread(buffer, 1, sizeof buffer, out)) > 0;)
        bytes.append(buffer, got);
    if (out)
        pclose(out);
    return bytes;
}

TEST_F(ServeTest, BodiesAreLimitedWhateverTheirEncoding)
{
    const std::string multipart = "Content-Type: multipart/form-data; boundary=XyZ\r\n";
    const std::string upload =
        "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.bin\"\r\n"
        "Content-Type: application/octet-stream\r\n\r\n";
    struct Case {
        const char* what;
        std::string head;
        std::string start;  // the first bytes of the body, in a chunk of their own
        size_t size;
        int status;
    };
    const std::vector<Case> cases = {
        {"a chunked upload of 3 MB", headOf("/api/upload", multipart + "Transfer-Encoding: chunked\r\n"),
         upload, 3u << 20, 413},
        {"a chunked action of 3 MB", headOf("/api/action", "Transfer-Encoding: chunked\r\n"), "{\"a\":\"",
         3u << 20, 413},
        {"a chunked body where none is read",
         "GET " + withToken("/api/state") + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
             "\r\nTransfer-Encoding: chunked\r\n\r\n",
         "x", 1u << 20, 411},
        {"a compressed action of 3 MB",
         headOf("/api/answer", "Content-Encoding: gzip\r\nTransfer-Encoding: chunked\r\n"), gzipped(3u << 20),
         0, 413},
    };
    for (const Case& c : cases) {
        char length[16];
        std::snprintf(length, sizeof length, "%zx\r\n", c.start.size());
        const int status = sendChunked(c.head + length + c.start + "\r\n", c.size);
        // Refused with its status, or cut off as soon as the limit is passed.
        EXPECT_TRUE(status == c.status || status == 0) << c.what << ": " << status;
        expectStillServing();
    }
    // With its length declared, an action is refused before it is read.
    auto reply =
        client().Post(withToken("/api/action").c_str(), std::string(3u << 20, ' '), "application/json");
    EXPECT_TRUE(!reply || reply->status == 413);
    for (const auto& [name, bytes] : folderSnapshot(workspace))
        EXPECT_EQ(name.find("big.bin"), std::string::npos) << "a refused upload left " << name;
    expectStillServing();
}

TEST_F(ServeTest, AnUploadReplacesALinkAndALinkSwappedInIsNeverFollowed)
{
    // A dangling link, a link to an outside file, and a link folder swapped in while requests run.
    fs::create_symlink(outside / "planted.txt", workspace / "dangling.txt");
    fs::create_symlink(outside / "secret.txt", workspace / "secret.txt");
    for (const char* name : {"dangling.txt", "secret.txt"}) {
        httplib::MultipartFormDataItems files = {{"file", "inside", name, "text/plain"}};
        auto reply = client().Post(withToken("/api/upload").c_str(), files);
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200) << name << ": " << reply->body;
        EXPECT_FALSE(fs::is_symlink(workspace / name)) << name;
        EXPECT_EQ(readText(workspace / name), "inside") << name;
    }
    fs::create_directory(workspace / "real");
    std::ofstream(workspace / "real" / "secret.txt") << "in";
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        // "flip" is a folder inside at one moment, a link out the next.
        for (int i = 0; !done; ++i) {
            std::error_code ec;
            fs::remove(workspace / "flip.new", ec);
            if (i % 2)
                fs::create_directory_symlink(workspace / "real", workspace / "flip.new", ec);
            else
                fs::create_directory_symlink(outside, workspace / "flip.new", ec);
            fs::rename(workspace / "flip.new", workspace / "flip", ec);
        }
    });
    for (int i = 0; i < 300; ++i) {
        auto reply = client().Get(withToken("/api/download?path=flip/secret.txt").c_str());
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->body.find("canary"), std::string::npos) << "read through a swapped link";
        httplib::MultipartFormDataItems files = {{"file", "x", "swapped.txt", "text/plain"}};
        client().Post(withToken("/api/upload?folder=flip").c_str(), files);
    }
    done = true;
    swapper.join();
}

TEST_F(ServeTest, ADocumentNamingAPackageOutsideIsRefusedByName)
{
    samples::Bytes pixels(16 * 12 * 3, 100);
    for (const char* name : {"a.tif", "b.tif"})
        samples::writeTiff((outside / name).string(), {16, 12, 3, PHOTOMETRIC_RGB, 0, pixels});
    const std::string gxhost = (fs::current_path() / "gxhost").string();
    const std::string made = gxhost + " motion-view -o " + outside.string() +
                             " --name P --dpi 100 --lpi 20 " + (outside / "a.tif").string() + " " +
                             (outside / "b.tif").string() + " >/dev/null";
    ASSERT_EQ(std::system(made.c_str()), 0);
    // The same package named from inside the workspace as ../outside/P/P.vxv and by its absolute path.
    const std::string relative = "cd " + workspace.string() + " && ";
    struct Case {
        const char* document;
        std::string placed;
    };
    const std::vector<Case> cases = {{"up.gxd", "../outside/P/P.vxv"},
                                     {"absolute.gxd", (outside / "P/P.vxv").string()}};
    for (const Case& c : cases) {
        const std::string script = "import " + c.placed + "\nsave " + c.document + "\n";
        writeText(base / "script.txt", script);
        ASSERT_EQ(std::system(
                      (relative + gxhost + " run " + (base / "script.txt").string() + " >/dev/null").c_str()),
                  0);
    }
    fs::remove(base / "script.txt");
    canary = folderSnapshot(outside);
    // Runs an action to its end, answering Yes (or the only button) to every message on the way.
    auto runAnswering = [&](const json& action) {
        const json id = startAction(action.dump());
        for (;;) {
            const json state = pollUntil(
                [&](const json& s) {
                    return s["question"].is_object() ||
                           (s["job"]["id"] == id && !s["job"]["running"].get<bool>());
                },
                "the end of " + action.dump());
            if (!state["question"].is_object())
                return state["job"];
            json button = state["question"]["buttons"][0]["id"];
            for (const json& b : state["question"]["buttons"])
                if (b["label"] == "Yes")
                    button = b["id"];
            answer(state["question"], {{"button", button}});
        }
    };
    for (const Case& c : cases) {
        const json job = runAnswering({{"action", "open"}, {"path", c.document}});
        EXPECT_FALSE(job["ok"].get<bool>()) << c.document;
        EXPECT_NE(job["error"].get<std::string>().find("outside the workspace: ../outside/P/"),
                  std::string::npos)
            << job["error"];
        // No frame of the outside package is shown, and a save answered Yes writes nothing there.
        const json objects =
            json::parse(client().Get(withToken("/api/state").c_str())->body)["document"]["objects"];
        for (const json& object : objects)
            EXPECT_EQ(object.value("frames", 0), 0) << object;
        runAnswering({{"action", "save"}, {"path", c.document}});
    }
}

TEST_F(ServeTest, AGoodRequestIsAnsweredWhileFiftyPollsAndFiftyHalfSentRequestsAreHeld)
{
    const uint64_t version = json::parse(client().Get(withToken("/api/state").c_str())->body)["version"];
    std::vector<int> halfSent;
    for (int i = 0; i < 50; ++i) {
        halfSent.push_back(connectRaw());
        const std::string head = "GET " + withToken("/api/state") + " HTTP/1.1\r\nHost: 127.0.0.1";
        send(halfSent.back(), head.data(), head.size(), MSG_NOSIGNAL);
    }
    std::vector<std::thread> polls;
    std::atomic<int> turnedAway{0}, answered{0};
    for (int i = 0; i < 50; ++i)
        polls.emplace_back([&] {
            auto poll = client().Get(withToken("/api/state?since=" + std::to_string(version)).c_str());
            turnedAway += poll && poll->status == 429;
            ++answered;
        });
    // One browser keeps a few polls waiting, not fifty: the rest come back at once.
    for (int i = 0; i < 100 && answered < 44; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(turnedAway.load(), 44);
    httplib::Client good("127.0.0.1", port);
    good.set_connection_timeout(5, 0);
    good.set_read_timeout(5, 0);
    auto reply = good.Get(withToken("/api/files").c_str());
    EXPECT_TRUE(reply && reply->status == 200) << "the good request waited more than 5 s";
    // A change ends the polls that wait.
    waitForJob(startAction(R"({"action":"undo"})"));
    for (std::thread& poll : polls)
        poll.join();
    for (int fd : halfSent)
        close(fd);
}
