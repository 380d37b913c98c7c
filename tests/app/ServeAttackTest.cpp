// gxhost serve against an attacker with a page in the same browser or a file in the workspace:
// framing, bodies of every encoding, links in the way of uploads and swapped in while requests
// run, documents that name packages outside, and held connections. Nothing in the canary folder
// beside the workspace is read or written.
#include "app/ServeServer.h"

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

TEST_F(ServeTest, BodiesAreLimitedWhateverTheirEncoding)
{
    // 3 MB sent in chunks without a length, one of them compressed on the way.
    struct Case {
        const char* what;
        const char* path;
        const char* type;
        bool compressed;
        int status;
    };
    const std::vector<Case> cases = {
        {"a chunked upload", "/api/upload", "multipart/form-data; boundary=XyZ", false, 413},
        {"a chunked action", "/api/action", "application/json", false, 413},
        {"a compressed answer", "/api/answer", "application/json", true, 413},
        {"a chunked body where none is read", "/api/files", "application/json", false, 411},
    };
    const std::string upload =
        "--XyZ\r\nContent-Disposition: form-data; name=\"file\"; filename=\"big.bin\"\r\n\r\n";
    for (const Case& c : cases) {
        httplib::Client sender = client();
        sender.set_compress(c.compressed);
        auto reply = sender.Post(
            withToken(c.path).c_str(),
            [&](size_t offset, httplib::DataSink& sink) {
                const std::string chunk = offset == 0 ? upload : std::string(1 << 16, '{');
                return offset < (3u << 20) ? sink.write(chunk.data(), chunk.size()) : (sink.done(), true);
            },
            c.type);
        // Refused with its status, or cut off as soon as the limit is passed.
        EXPECT_TRUE(!reply || reply->status == c.status) << c.what << ": " << (reply ? reply->status : 0);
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
    makePackage(outside, "P");
    const std::string gxhost = (fs::current_path() / "gxhost").string();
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
        json answered;
        for (;;) {
            // A question answered a moment ago may still be shown; it is not answered twice.
            const json state = pollUntil(
                [&](const json& s) {
                    return (s["question"].is_object() && s["question"]["id"] != answered) ||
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
            answered = state["question"]["id"];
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

TEST_F(ServeTest, AGoodRequestIsAnsweredWhileConnectionsAreHeldAndTricklingOnesAreCut)
{
    // Four hundred half-sent requests, clients asking for the state without pause, and clients
    // trickling a request's headers, or an action's body, a byte a second.
    std::vector<int> halfSent;
    const std::string head = "GET " + withToken("/api/state") + " HTTP/1.1\r\nHost: 127.0.0.1";
    for (int i = 0; i < 400; ++i) {
        halfSent.push_back(connectRaw());
        send(halfSent.back(), head.data(), head.size(), MSG_NOSIGNAL);
    }
    const std::string action = "POST " + withToken("/api/action") +
                               " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                               "\r\nContent-Length: 100\r\n\r\n";
    auto isCut = [](int fd) {
        char byte;
        return recv(fd, &byte, 1, MSG_DONTWAIT) >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
    };
    std::atomic<int> cut{0}, asked{0}, refused{0};
    std::atomic<bool> done{false};
    std::vector<std::thread> clients;
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([&, i] {
            const int fd = connectRaw();
            if (i % 2)
                send(fd, action.data(), action.size(), MSG_NOSIGNAL);
            for (int second = 0; second < 20 && !isCut(fd); ++second) {
                send(fd, i % 2 ? "{" : &head[size_t(second)], 1, MSG_NOSIGNAL);
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
            cut += isCut(fd);
            close(fd);
        });
    for (int i = 0; i < 8; ++i)
        clients.emplace_back([&] {
            for (httplib::Client asker = client(); !done; ++asked) {
                auto state = asker.Get(withToken("/api/state?since=1").c_str());
                refused += !state || state->status != 200;
            }
        });
    httplib::Client good("127.0.0.1", port);
    good.set_connection_timeout(5, 0);
    good.set_read_timeout(5, 0);
    auto reply = good.Get(withToken("/api/files").c_str());
    EXPECT_TRUE(reply && reply->status == 200) << "the good request waited more than 5 s";
    // The state is asked for until the trickling clients are done.
    for (std::thread& c : clients) {
        c.join();
        done = done || &c == &clients[7];
    }
    EXPECT_EQ(cut.load(), 8) << "a trickling client kept its connection for 20 s";
    EXPECT_GT(asked.load(), 0);
    EXPECT_EQ(refused.load(), 0) << "of " << asked.load() << " asks for the state";
    int dropped = 0;
    for (int fd : halfSent)
        dropped += isCut(fd), close(fd);
    EXPECT_EQ(dropped, 400) << "half-sent requests were still held";
}

TEST_F(ServeTest, EveryFileCallThroughTheGateStaysBeneathTheWorkspace)
{
    // The gate the server installs, here in this process: each call through the link out is
    // refused, the same call through a folder inside works. "real" holds what "outside" does,
    // and a link out in the folder that is removed whole.
    for (const fs::path& folder : {outside, workspace / "real"}) {
        fs::create_directories(folder / "sub");
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.icc", "sub/e.txt"})
            std::ofstream(folder / name) << "not a colour profile";
    }
    fs::create_directory_symlink(outside, workspace / "real" / "sub" / "out");
    canary = folderSnapshot(outside);
    gxv_fault::FileGate gate(workspace.string());
    gxv_fault::FileGate::install(&gate);
    std::error_code ec;
    struct stat about {};
    struct Case {
        const char* what;
        std::function<bool(const fs::path&)> call;  // whether it did what it was asked
    };
    const std::vector<Case> cases = {
        {"make a folder", [&](const fs::path& f) { return gxv_fault::gatedCreateDirectory(f / "new", ec); }},
        {"look at a file",
         [&](const fs::path& f) { return gxv_fault::gatedStat((f / "b.txt").c_str(), about) == 0; }},
        {"link a file into the workspace",
         [&](const fs::path& f) {
             return gxv_fault::gatedLink((f / "a.txt").c_str(), (workspace / "a").c_str()) == 0;
         }},
        {"link a file of the workspace",
         [&](const fs::path& f) {
             return gxv_fault::gatedLink((workspace / "a").c_str(), (f / "a2").c_str()) == 0;
         }},
        {"make a link to a file",
         [&](const fs::path& f) {
             return gxv_fault::gatedSymlink((f / "a.txt").c_str(), (workspace / "s").c_str()) == 0;
         }},
        {"read a colour profile",
         [&](const fs::path& f) {
             auto profile = ColorProfile::fromFile((f / "d.icc").string());
             return profile.reason().find("cannot be opened") == std::string::npos;
         }},
        {"remove a file", [&](const fs::path& f) { return gxv_fault::gatedRemove(f / "c.txt", ec); }},
        {"remove a folder and all in it",
         [&](const fs::path& f) {
             return gxv_fault::gatedRemoveAll(f / "sub", ec), !ec && !fs::exists(f / "sub");
         }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.call(workspace / "way-out")) << c.what << " through the link out";
        EXPECT_TRUE(c.call(workspace / "real")) << c.what << " inside";
    }
    gxv_fault::FileGate::install(nullptr);
}
