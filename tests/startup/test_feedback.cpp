/*
 * Tests the two start-up features that involve the player: sending a typed bug report and
 * prompting for a rating. The bug-report tests fill in three input fields, call commandSend() and
 * compare the outcome, the log and the form that a loopback server captured. The rating tests
 * simulate successive launches by clearing the world and reloading the saved settings, so a launch
 * count carries over only if it was saved. A script takes the browser's place to show which
 * address was opened.
 */
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/net/WebBrowser.h"
#include "engine/ui/Widgets.h"
#include "startup/BugReport.h"
#include "startup/CallToActionManager.h"
#include "startup/ServiceAddress.h"
#include "tests/startup/DiagFixture.h"
#include "tests/startup/LoopbackHttp.h"

namespace {

constexpr const char* kMessage = "/Statistiques/Message";

class BugReportTest : public DiagFixture {
protected:
    // Each call of screen() points these at the fields of the newest screen, so type() fills that
    // one and not an earlier one.
    engine::Ref<engine::InputField> summary, mail, details;

    // The screen with its three fields, started.
    BugReport& screen(const std::string& url) {
        engine::GameObject& o = engine::GameObject::create("BugReport");
        summary = engine::GameObject::create("Summary", &o).addComponent<engine::InputField>();
        mail = engine::GameObject::create("Mail", &o).addComponent<engine::InputField>();
        details = engine::GameObject::create("Details", &o).addComponent<engine::InputField>();
        auto& report = o.addComponent<BugReport>();
        report.url = url;
        report.Summary = summary;
        report.Mail = mail;
        report.Details = details;
        frame();
        return report;
    }
    // Compares the whole line. A search for part of a line could not tell "go bug" from "go bug
    // 0".
    bool loggedLine(const std::string& text) const {
        for (const auto& line : log.lines())
            if (line.level == engine::LogLevel::Info && line.text == text) return true;
        return false;
    }
    // The order is summary, details, mail, as in the request, and differs from the order in which
    // the fields are declared above.
    void type(const std::string& s, const std::string& d, const std::string& m) {
        summary->setText(s);
        details->setText(d);
        mail->setText(m);
    }
};

TEST_F(BugReportTest, SendsTheTypedReportWithTheDevicesIdentifier) {
    LoopbackHttp server({{kMessage, {200, "report 12 filed"}}});
    BugReport& report = screen(server.base() + kMessage);
    EXPECT_EQ(report.id, device.deviceUniqueIdentifier);
    EXPECT_EQ(report.model, "Fairphone FP4");
    EXPECT_EQ(report.GPUVID, "20803");
    EXPECT_EQ(report.mem, "5724");
    EXPECT_EQ(report.application, "Quillon V4");
    EXPECT_EQ(report.logTag, "BUG");

    struct Case {
        const char* name;
        std::string summary, details, mail;
    };
    // The ampersand, equals sign and percent sign have a meaning of their own in a form body, so
    // they come back intact only if the values were encoded. The second case shows that empty
    // fields are still sent.
    const Case cases[] = {
        {"everything typed", "Board freezes", "after a chain & a draw = 50%", "me@example.org"},
        {"a summary alone", "Crash on start", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases get the same reply, so without this the second wait would end at once on the
        // first case's line.
        log.clear();
        // The server keeps the requests of earlier cases, so the new one is recognised by the
        // count growing by one.
        const std::size_t before = server.requests().size();
        type(c.summary, c.details, c.mail);
        report.commandSend();
        ASSERT_TRUE(framesUntilReplied([&] { return log.contains("report 12 filed"); }));
        ASSERT_EQ(server.requests().size(), before + 1);
        const auto request = server.requests().back();
        EXPECT_EQ(request.path, kMessage);
        EXPECT_EQ(fieldNames(request.body),
                  (std::vector<std::string>{"device_id", "tag", "application", "summary", "details",
                                            "replymail"}));
        EXPECT_EQ(fieldValue(request.body, "device_id"), device.deviceUniqueIdentifier);
        EXPECT_EQ(fieldValue(request.body, "tag"), "BUG");
        EXPECT_EQ(fieldValue(request.body, "application"), "Quillon V4");
        EXPECT_EQ(fieldValue(request.body, "summary"), c.summary);
        EXPECT_EQ(fieldValue(request.body, "details"), c.details);
        EXPECT_EQ(fieldValue(request.body, "replymail"), c.mail);
        EXPECT_TRUE(log.contains(engine::LogLevel::Info, "go bug 0"));
        EXPECT_EQ(summary->text(), c.summary) << "the texts stay as typed";
        EXPECT_EQ(report.outcome, BugReport::Outcome::SENT);
    }
}

TEST_F(BugReportTest, AReplyOtherThan2xxIsAFailedSend) {
    struct Case {
        long status;
        BugReport::Outcome outcome;
    };
    // 302 shows that a redirection counts as a failure, and 204 that success is not limited to
    // 200.
    for (const Case c :
         {Case{500, BugReport::Outcome::FAILED}, Case{302, BugReport::Outcome::FAILED},
          Case{204, BugReport::Outcome::SENT}}) {
        SCOPED_TRACE(c.status);
        LoopbackHttp server({{kMessage, {static_cast<int>(c.status), "answer"}}});
        BugReport& report = screen(server.base() + kMessage);
        type("Board freezes", "", "");
        report.commandSend();
        // Read before any frame has run: the outcome changes inside commandSend() itself, which
        // lets the wait below use "no longer SENDING" as its end.
        EXPECT_EQ(report.outcome, BugReport::Outcome::SENDING);
        ASSERT_TRUE(
            framesUntilReplied([&] { return report.outcome != BugReport::Outcome::SENDING; }));
        EXPECT_EQ(report.outcome, c.outcome);
    }
}

TEST_F(BugReportTest, WithoutASummaryOrAServiceNothingIsSent) {
    LoopbackHttp server({{kMessage, {200, "filed"}}});
    BugReport& report = screen(server.base() + kMessage);
    // Details and an address do not make up for an empty summary.
    type("", "details alone", "me@example.org");
    report.commandSend();
    EXPECT_TRUE(loggedLine("go bug 0"));
    EXPECT_TRUE(loggedLine("go bug"));
    // Ten frames give a request started by mistake the time to show up before the counts are read.
    framesUntil([] { return false; }, 10);
    EXPECT_EQ(engine::HttpClient::shared().pending(), 0u);
    EXPECT_EQ(report.outcome, BugReport::Outcome::NO_SUMMARY);

    // The summary is now valid and the url is emptied, so the missing service is the one reason
    // left for not sending.
    report.url.clear();
    type("A summary", "", "");
    report.commandSend();
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, "bug-report service is not set"));
    EXPECT_EQ(engine::HttpClient::shared().pending(), 0u);
    EXPECT_EQ(report.outcome, BugReport::Outcome::NO_SERVICE);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(BugReportTest, TheStoredHostNamesTheServiceOnItsPort) {
    // A stored bare host supplies an address even where the scene gave none; the scheme, port 8443
    // and the path are added to it.
    settings().setString(ServiceAddress::BUG_REPORT_HOST_KEY, "bugs.example.org");
    EXPECT_EQ(screen("").url, "https://bugs.example.org:8443/Statistiques/Message");
    // A host with a port of its own is refused, so the url stays as empty as it was passed in.
    settings().setString(ServiceAddress::BUG_REPORT_HOST_KEY, "bugs.example.org:99");
    EXPECT_EQ(screen("").url, "");
}

TEST_F(BugReportTest, AFieldTheSceneLeftUnsetIsSentEmpty) {
    LoopbackHttp server({{kMessage, {200, "filed"}}});
    engine::GameObject& o = engine::GameObject::create("BugReport");
    auto& field = engine::GameObject::create("Summary", &o).addComponent<engine::InputField>();
    auto& report = o.addComponent<BugReport>();
    report.url = server.base() + kMessage;
    // Mail and Details are left unset on purpose. The component warns about each at its start and
    // later sends an empty value for it, rather than reading through an unset reference.
    report.Summary = field;
    frame();
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Mail is not set"));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "Details is not set"));
    field.setText("Only a summary field");
    report.commandSend();
    ASSERT_TRUE(framesUntilReplied([&] { return !server.requests().empty(); }));
    EXPECT_EQ(fieldValue(server.requests()[0].body, "details"), "");
    EXPECT_EQ(fieldValue(server.requests()[0].body, "replymail"), "");
}

class RatingPromptTest : public DiagFixture {
protected:
    // One run of the game up to the prompt's wake-up: the settings as the
    // last run saved them, and a hidden prompt. Returns whether it shows.
    bool launchWithDialog() {
        // Clearing the world ends the previous run, and with it the object that prompt pointed to;
        // prompt is set again below. Reloading then drops any setting that was changed but not
        // saved.
        engine.world().clear();
        settings().reload();
        engine::GameObject& dialog = engine::GameObject::create("CallDialog");
        dialog.setActive(false);
        engine::GameObject& o = engine::GameObject::create("CallToAction");
        o.setActive(false);
        auto& manager = o.addComponent<CallToActionManager>();
        manager.CallDialog = dialog;
        manager.url = "https://example.org/rate?app=quillon";
        // The manager counts the launch and decides about the dialog while it wakes, so the dialog
        // and the url must be assigned before this line.
        o.setActive(true);
        prompt = &manager;
        return dialog.activeSelf();
    }
    CallToActionManager* prompt = nullptr;
};

// Each launch adds one to the stored count, and the prompt shows from 6 on: the fifth launch gives
// 5 and stays quiet, the sixth gives 6. Postponing stores -10, so the next launch gives -9, the
// fifteenth 5 and the sixteenth 6, which leaves fifteen launches without the prompt.
TEST_F(RatingPromptTest, ShowsFromTheSixthLaunchAndLaterPutsItOffFifteenLaunches) {
    std::vector<int> shown;
    for (int run = 1; run <= 8; ++run)
        if (launchWithDialog()) shown.push_back(run);
    EXPECT_EQ(shown, (std::vector<int>{6, 7, 8})) << "until a button is pressed";
    EXPECT_EQ(prompt->count, 8) << "the count read at the eighth launch, plus one";

    prompt->postpone();
    EXPECT_FALSE(prompt->CallDialog->activeSelf());
    shown.clear();
    for (int run = 1; run <= 17; ++run)
        if (launchWithDialog()) shown.push_back(run);
    EXPECT_EQ(shown, (std::vector<int>{16, 17}));
}

TEST_F(RatingPromptTest, RateOpensThePageAndPutsThePromptOffForABillionLaunches) {
    namespace fs = std::filesystem;
    const fs::path script = dataDir / "opener";
    const fs::path opened = dataDir / "opened";
    fs::create_directories(dataDir);
    // The script writes its first argument to a temporary file and then renames it. The loop below
    // waits for the final name to exist, so it cannot read a half-written address.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened.string()
                          << ".tmp' && mv '" << opened.string() << ".tmp' '" << opened.string()
                          << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    // The opener is shared by the whole process, so it is saved here and put back at the end for
    // the tests that follow.
    const std::string savedOpener = engine::WebBrowser::opener();
    engine::WebBrowser::setOpener(script.string());

    // A stored 5 becomes 6 at the next launch, which is enough for the prompt to show without
    // running six launches.
    settings().setInt(CallToActionManager::LAUNCH_COUNT_KEY, 5);
    settings().save();
    ASSERT_TRUE(launchWithDialog());
    prompt->rate();
    EXPECT_FALSE(prompt->CallDialog->activeSelf());
    // The script runs as a separate process outside the game's clock, so the wait uses real time.
    // After ten seconds it gives up, and the comparison fails on an empty address.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!fs::exists(opened) && std::chrono::steady_clock::now() < giveUp) ::usleep(1000);
    std::ifstream in(opened);
    std::string url;
    std::getline(in, url);
    EXPECT_EQ(url, "https://example.org/rate?app=quillon");

    EXPECT_FALSE(launchWithDialog());
    // Rating stored -1000000000 and this launch added one. At one per launch the count needs about
    // a billion launches to reach 6.
    EXPECT_EQ(prompt->count, -999999999);
    engine::WebBrowser::setOpener(savedOpener);
}

TEST_F(RatingPromptTest, TheCountIsKeptByTheRunThatMadeIt) {
    EXPECT_FALSE(launchWithDialog());
    settings().reload();  // what the next run reads, whatever else this run saved
    EXPECT_EQ(settings().getInt(CallToActionManager::LAUNCH_COUNT_KEY), 1);
    prompt->postpone();
    settings().reload();
    EXPECT_EQ(settings().getInt(CallToActionManager::LAUNCH_COUNT_KEY), -10);

    settings().setString(CallToActionManager::RATING_URL_KEY, "https://example.org/stored");
    settings().save();
    // The result is not looked at: the count goes from -10 to -9, and the launch serves to read
    // the stored address in place of the one set in the scene.
    launchWithDialog();
    EXPECT_EQ(prompt->url, "https://example.org/stored");

    // The largest count stays the largest rather than wrapping round.
    settings().setInt(CallToActionManager::LAUNCH_COUNT_KEY, 2147483647);
    settings().save();
    EXPECT_TRUE(launchWithDialog());
    EXPECT_EQ(prompt->count, 2147483647);
}

}  // namespace
