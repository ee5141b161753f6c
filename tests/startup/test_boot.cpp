/*
 * Tests the boot that GamePreparator runs from the start scene: a registration if none is stored,
 * a session request, then the load of "main". A test sets the fixture's address fields or the
 * stored settings first and then calls boot(), which loads "start" and runs frames until "main" is
 * in. Those frames advance the HTTP client on the test's thread while LoopbackHttp answers from
 * its own. The outcome is read afterwards from the server's record, the log, the settings and the
 * collected status texts.
 */
#include <poll.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/ui/Graphic.h"
#include "startup/GamePreparator.h"
#include "tests/startup/EngineFixture.h"
#include "tests/startup/LoopbackHttp.h"

namespace {

constexpr const char* kRegister = "/Statistiques/Register";
constexpr const char* kSession = "/Statistiques/Session";

// The start scene: a status line and the boot. `main` has two more steps, so
// its load shows progress over four frames.
class BootTest : public EngineFixture {
protected:
    // The scene builder copies these fields into the component when "start" is loaded, so a test
    // must set them before boot(); a later change has no effect on that run.
    std::string baseURL, registerExtension = kRegister, sessionExtension = kSession;
    float requestTimeout = 15;
    // The text goes away with the start scene while frames still run, so noteStatus() checks get()
    // for null before it reads.
    engine::Ref<engine::Text> status;
    std::vector<std::string> statuses;  // each status text shown, in order
    engine::Subscription pump = engine.hooks.afterFrame.subscribe(
        [] { engine::HttpClient::shared().update(); });  // as the platform does
    // What each frame draws: the last line is set in the frame whose end
    // frees the start scene.
    engine::Subscription drawn = engine.hooks.render.subscribe([this] { noteStatus(); });

    BootTest() {
        // Registering only stores the builder. It captures the fixture and reads its fields at
        // each load, which lets one test boot several times with different addresses.
        scenes().registerScene("start", [this](engine::SceneBuild& b) {
            engine::GameObject& boot = b.create("Boot");
            auto& line = b.create("Status", &boot).addComponent<engine::Text>();
            status = line;
            auto& preparator = boot.addComponent<GamePreparator>();
            preparator.statusText = line;
            preparator.registerBaseURL = baseURL;
            preparator.registerExtension = registerExtension;
            preparator.sessionExtension = sessionExtension;
            preparator.requestTimeout = requestTimeout;
        });
        scenes().registerScene("main", [](engine::SceneBuild& b) {
            b.create("MainRoot");
            b.step([] {});
            b.step([] {});
        });
    }

    void noteStatus() {
        // Runs on every render, so a text equal to the last one noted is skipped: "...", "...",
        // "chargement 0%" is kept as two entries.
        if (engine::Text* t = status.get(); t && (statuses.empty() || statuses.back() != t->text()))
            statuses.push_back(t->text());
    }
    // Loads the start scene and runs frames until "main" is loaded (the
    // replies come from the server's thread, so this waits on them too).
    bool boot() {
        scenes().loadScene("start");
        // Notes the text as it stands after the load, before the first frame can change it.
        noteStatus();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A frame advances the engine by a fixed 1/60 s however long it really takes, so the limit
        // is set in wall-clock time. The 1 ms poll gives the server's thread room to answer
        // between frames.
        while (!scenes().isLoaded("main") && std::chrono::steady_clock::now() < giveUp) {
            frame();
            ::poll(nullptr, 0, 1);
        }
        return scenes().isLoaded("main");
    }
    // An error line "<address> : <text>" whose text holds `fragment`.
    bool logged(const std::string& address, const std::string& fragment) const {
        for (const auto& line : log.lines())
            if (line.level == engine::LogLevel::Error && line.text.starts_with(address + " : ") &&
                line.text.find(fragment) != std::string::npos)
                return true;
        return false;
    }
    bool regSaved() {
        // Reloading first makes the answer depend on what was saved, not on a value held only in
        // memory.
        settings().reload();
        return settings().hasKey("reg");
    }
    static std::vector<std::string> fieldNames(const std::string& body) {
        std::vector<std::string> names;
        // Splits at each '&': in "a=1&b=2" the first pair ends at 3 and the second starts at 4 and
        // ends at 7, the body's size; the next start, 8, ends the loop. An empty body gives one
        // empty name.
        for (std::size_t at = 0; at <= body.size();) {
            const std::size_t amp = std::min(body.find('&', at), body.size());
            const std::string pair = body.substr(at, amp - at);
            names.push_back(pair.substr(0, pair.find('=')));
            at = amp + 1;
        }
        return names;
    }
    // The value comes back as it was sent, still percent-encoded.
    static std::string fieldValue(const std::string& body, const std::string& name) {
        const std::size_t at = body.find(name + "=");
        if (at == std::string::npos) return "<missing>";
        const std::size_t start = at + name.size() + 1;
        // For the last field find gives npos, and the huge count that results makes substr take
        // the rest of the body.
        return body.substr(start, body.find('&', start) - start);
    }
};

TEST_F(BootTest, AFirstStartRegistersOpensASessionAndLoadsMain) {
    LoopbackHttp server({{kRegister, {200, "welcome"}}, {kSession, {200, "session 7"}}});
    baseURL = server.base();
    ASSERT_TRUE(boot());

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, kRegister);
    EXPECT_EQ(requests[1].path, kSession);
    // The names are compared as a list, so their order in the form counts as well as their
    // presence.
    EXPECT_EQ(fieldNames(requests[0].body), (std::vector<std::string>{"deviceModel",
                                                                      "deviceName",
                                                                      "deviceType",
                                                                      "deviceUniqueIdentifier",
                                                                      "graphicsDeviceID",
                                                                      "graphicsDeviceName",
                                                                      "graphicsDeviceType",
                                                                      "graphicsDeviceVendor",
                                                                      "graphicsDeviceVendorID",
                                                                      "graphicsDeviceVersion",
                                                                      "graphicsMultiThreaded",
                                                                      "graphicsShaderLevel",
                                                                      "graphicsUVStartsAtTop",
                                                                      "maxTextureSize",
                                                                      "npotSupport",
                                                                      "operatingSystem",
                                                                      "operatingSystemFamily",
                                                                      "supportedRenderTargetCount",
                                                                      "processorType",
                                                                      "processorCount",
                                                                      "processorFrequency",
                                                                      "graphicsMemorySize",
                                                                      "systemMemorySize",
                                                                      "screenPixelSize",
                                                                      "screenPhysicalSize"}));
    const std::string id = fieldValue(requests[0].body, "deviceUniqueIdentifier");
    EXPECT_EQ(id.size(), 64u) << "a SHA-256 in hex";
    // The session must carry the very identifier that was registered, so the expected body is
    // built from the first request.
    EXPECT_EQ(requests[1].body, "deviceUniqueIdentifier=" + id + "&appID=1");

    EXPECT_TRUE(regSaved());
    EXPECT_EQ(settings().getInt("reg"), 1);
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "welcome"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, server.base() + kSession + " : session 7"));
    // The exact list also shows that no "chargement 100%" is drawn before the start scene is gone.
    EXPECT_EQ(statuses,
              (std::vector<std::string>{"registering ...", "...", "chargement 0%", "chargement 25%",
                                        "chargement 50%", "chargement 75%"}));
    EXPECT_EQ(scenes().loadedScenes(), (std::vector<std::string>{"main"}));
}

TEST_F(BootTest, WithRegStoredOnlyTheSessionIsSent) {
    // "reg" marks a registration already made, so the boot goes straight to the session and its
    // first text is "..." instead of "registering ...".
    settings().setInt("reg", 1);
    LoopbackHttp server({{kRegister, {200, "welcome"}}, {kSession, {200, "session 8"}}});
    baseURL = server.base();
    ASSERT_TRUE(boot());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, kSession);
    EXPECT_EQ(statuses.front(), "...");
}

// Whatever goes wrong with one request, the other is still sent and "main"
// still loads; "reg" is stored only for a registration the service accepted.
TEST_F(BootTest, FailedRequestsAreLoggedAndTheStartGoesOn) {
    struct Case {
        const char* name;
        LoopbackHttp::Reply registration, session;
        bool registered;
        // A null error means that the request is expected to succeed, and its log check is
        // skipped.
        const char* registerError;  // logged after "<address> : "
        const char* sessionError;
    };
    // The replies name status, text and, where given, silence: {200, "", true} never answers. The
    // fragment "imed out" leaves out the first letter so that either case of it matches. A 302
    // counts as a failure and is not followed, as the next request must be the session.
    const Case cases[] = {
        {"registration answered 500", {500, "broken"}, {200, "s"}, false, "HTTP 500", nullptr},
        {"registration redirected", {302, ""}, {200, "s"}, false, "HTTP 302", nullptr},
        {"registration unanswered", {200, "", true}, {200, "s"}, false, "imed out", nullptr},
        {"session answered 503", {200, "welcome"}, {503, "busy"}, true, nullptr, "HTTP 503"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the "reg" an earlier case may have left; with it the registration would be
        // skipped and only one request would arrive. Saving matters because regSaved() reads the
        // stored settings again.
        settings().deleteAll();
        settings().save();
        log.clear();
        statuses.clear();
        addScene("elsewhere");
        // The case before ended with "main" loaded, which is what boot() waits for, so another
        // scene is put in its place first.
        scenes().loadScene("elsewhere");
        LoopbackHttp server({{kRegister, c.registration}, {kSession, c.session}});
        baseURL = server.base();
        // The unanswered registration has to run into this timeout; the fixture's 15 would use up
        // most of the 20 s that boot() allows.
        requestTimeout = 0.3f;
        ASSERT_TRUE(boot());
        const auto requests = server.requests();
        // Both requests must arrive in every case, the silent one included, since the server
        // records a request before it decides how to answer.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[1].path, kSession);
        EXPECT_EQ(regSaved(), c.registered);
        if (c.registerError) {
            EXPECT_TRUE(logged(server.base() + kRegister, c.registerError));
        }
        if (c.sessionError) {
            EXPECT_TRUE(logged(server.base() + kSession, c.sessionError));
        }
        // The reply's text is logged as information only when the registration was accepted.
        EXPECT_EQ(log.contains(engine::LogLevel::Info, "welcome"), c.registered);
    }
}

TEST_F(BootTest, StoredAddressesReplaceTheScenesValues) {
    LoopbackHttp server({{"/r", {200, "welcome"}}, {"/s", {200, "session"}}});
    // The scene's base stays empty here and the server knows only "/r" and "/s", so both requests
    // can arrive only if all three stored values are used.
    settings().setString(GamePreparator::BASE_URL_KEY, server.base());
    settings().setString(GamePreparator::REGISTER_EXTENSION_KEY, "/r");
    settings().setString(GamePreparator::SESSION_EXTENSION_KEY, "/s");
    ASSERT_TRUE(boot());
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/r");
    EXPECT_EQ(requests[1].path, "/s");
}

// The stored parts may name the service, never bend the address the base
// and an extension make together: "@host" after the base makes the base a
// user name of another host, and a query or fragment in the base swallows
// the extension's path. Such a value is refused and the scene's is kept.
TEST_F(BootTest, AStoredAddressPartThatWouldMoveTheRequestsIsRefused) {
    LoopbackHttp service({{kRegister, {200, "welcome"}}, {kSession, {200, "session"}}});
    // Answers the same paths with 200, so a request that went astray would be recorded here and
    // not just fail to connect.
    LoopbackHttp other({{kRegister, {200, "taken"}}, {kSession, {200, "taken"}}});
    // Cuts off the scheme to leave host and port, the form that can follow an "@" in an address.
    const std::string otherHost = other.base().substr(std::string("http://").size());
    struct Case {
        const char* name;
        const char* key;
        std::string value;
    };
    // Each case stores one bad part and leaves the other two to the scene, so the requests must
    // still reach the usual paths on the first server.
    const Case cases[] = {
        {"a registration extension naming another host", GamePreparator::REGISTER_EXTENSION_KEY,
         "@" + otherHost + kRegister},
        {"a session extension naming another host", GamePreparator::SESSION_EXTENSION_KEY,
         "@" + otherHost + kSession},
        {"an extension that starts no path", GamePreparator::REGISTER_EXTENSION_KEY,
         "Statistiques/Register"},
        {"a base whose query takes the path in", GamePreparator::BASE_URL_KEY,
         service.base() + "/?to="},
        {"a base whose fragment takes the path in", GamePreparator::BASE_URL_KEY,
         service.base() + "#"},
    };
    baseURL = service.base();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the previous case's value and its "reg" too, so that each case registers again
        // and sends two requests.
        settings().deleteAll();
        settings().setString(c.key, c.value);
        settings().save();
        log.clear();
        addScene("elsewhere");
        scenes().loadScene("elsewhere");
        // One server lasts through all the cases and its record grows by two each time, so a case
        // looks only at what came after this count: 0, 2, 4 and so on.
        const std::size_t before = service.requests().size();
        ASSERT_TRUE(boot());
        EXPECT_TRUE(other.requests().empty());
        const auto requests = service.requests();
        ASSERT_EQ(requests.size(), before + 2);
        EXPECT_EQ(requests[before].path, kRegister);
        EXPECT_EQ(requests[before + 1].path, kSession);
        // The error must name the key of the refused value, which tells a reader of the log which
        // setting to look at.
        EXPECT_TRUE(log.contains(engine::LogLevel::Error, std::string("stored ") + c.key));
    }
}

TEST_F(BootTest, WithoutTheServiceNothingIsSentAndMainLoads) {
    LoopbackHttp server({{kRegister, {200, "welcome"}}, {kSession, {200, "session"}}});
    struct Case {
        const char* name;
        std::string base, registration, session;
    };
    // A base without extensions and extensions without a base each count as no service, just like
    // nothing at all. The second case points at a live server, so a request sent by mistake would
    // be recorded.
    const Case cases[] = {
        {"nothing set", "", "", ""},
        {"no extensions", server.base(), "", ""},
        {"no base", "", kRegister, kSession},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        statuses.clear();
        addScene("elsewhere");
        scenes().loadScene("elsewhere");
        baseURL = c.base;
        registerExtension = c.registration;
        sessionExtension = c.session;
        ASSERT_TRUE(boot());
        EXPECT_TRUE(log.contains(engine::LogLevel::Info, "registration is off"));
        // The first text is already the load's progress, so neither "registering ..." nor "..."
        // was shown before it.
        EXPECT_EQ(statuses.front(), "chargement 0%");
        EXPECT_FALSE(regSaved());
    }
    // The client is shared by the whole process, so this also shows that no request is left to run
    // on into a later test.
    EXPECT_EQ(engine::HttpClient::shared().pending(), 0u);
    EXPECT_TRUE(server.requests().empty());
}

}  // namespace
