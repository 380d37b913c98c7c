// gxhost serve as a page's neighbours would meet it: every request that lacks the secret, names
// a foreign host or site, reaches out of the workspace or is too big is refused, and the server
// still answers the next good one; files survive the upload and download round trip; many
// previews at once, frames and lens views, are all drawn.
#include "app/ServeServer.h"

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

TEST_F(ServeTest, AFileNameTypedIntoADialogStaysInTheWorkspaceAndRefusalsAreToldInTheDialog)
{
    const json job = startAction(R"({"action":"tool","name":"pitch-test"})");
    constexpr int kPitchTestDialog = 10512, kOutputFile = 1081, kStrips = 1095;
    json dialog = nextQuestion("dialog");
    ASSERT_EQ(dialog["dialogId"], kPitchTestDialog);
    // The print is offered inside the workspace, by its workspace name, not in the home folder.
    for (const json& control : dialog["controls"]) {
        if (control["id"] == kOutputFile) {
            EXPECT_EQ(control["text"], "pitchtest.tif");
        }
    }
    EXPECT_FALSE(dialog.contains("refusal"));
    const std::string outside = (base / "escaped.tif").string();
    // Each refusal comes back in the dialog's next round, beside its field, with what was typed
    // still there; no message box is asked in between.
    const struct {
        int field;
        std::string typed, told;
    } rounds[] = {{kStrips, "many", "Please enter an integer."},
                  {kOutputFile, outside, "Files are kept inside the workspace"}};
    for (const auto& round : rounds) {
        answer(dialog, {{"actions",
                         {{{"do", "type"}, {"id", round.field}, {"text", round.typed}},
                          {{"do", "click"}, {"id", 1}}}}});
        const json asked = dialog;
        dialog = pollUntil(
            [&](const json& s) { return s["question"].is_object() && s["question"]["id"] != asked["id"]; },
            "the next question")["question"];
        ASSERT_EQ(std::pair(dialog["kind"], dialog["round"]),
                  std::pair(json("dialog"), json(asked["round"].get<int>() + 1)))
            << dialog;
        EXPECT_EQ(dialog["refusal"]["control"], round.field) << dialog["refusal"];
        EXPECT_EQ(dialog["refusal"]["text"].get<std::string>().rfind(round.told, 0), 0u) << dialog["refusal"];
        for (const json& control : dialog["controls"]) {
            if (control["id"] == kStrips) {
                EXPECT_EQ(control["text"], "many");
            }
        }
    }
    answer(dialog, {{"actions", {{{"do", "click"}, {"id", 2}}}}});
    waitForJob(job);
    EXPECT_FALSE(fs::exists(base / "escaped.tif"));
}
