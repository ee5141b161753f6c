// The name, text and variable rules that the server and the client share.
#include <gtest/gtest.h>

#include "gameserver/protocol/Messages.h"
#include "gameserver/protocol/Text.h"

namespace {
using namespace gameserver;

TEST(Text, NamesAreCleanedAndCutOnCharacterBoundaries) {
    EXPECT_EQ(sanitizeName("  Ana  "), "Ana");
    // Control characters are dropped, not replaced by spaces, even in the middle of a name.
    EXPECT_EQ(sanitizeName("A\x01\x7f\nna"), "Ana");
    EXPECT_EQ(sanitizeName(" \t "), "");
    std::string accents;
    for (int i = 0; i < 20; ++i) accents += "é";  // 40 bytes
    const std::string cut = sanitizeName(accents);
    EXPECT_EQ(cut.size(), 32u);
    // Each é takes two bytes, so 32 bytes hold exactly 16 of the 20 characters.
    EXPECT_EQ(cut, accents.substr(0, 32));
    // A space left at the end by the cut goes too.
    EXPECT_EQ(sanitizeName(std::string(31, 'a') + " b"), std::string(31, 'a'));
    // The limit counts bytes. With 2, the a fits but é would need bytes 2 and 3, so it is left out
    // whole. € takes three bytes: a limit of 4 keeps it and 3 does not.
    EXPECT_EQ(truncateUtf8("aé", 2), "a");
    EXPECT_EQ(truncateUtf8("a€b", 4), "a€");
    EXPECT_EQ(truncateUtf8("a€b", 3), "a");
    EXPECT_EQ(echoedName(std::string(300, 'x')).size(), kMaxEchoedNameBytes);
}

TEST(Text, VariableUpdatesAreCheckedAgainstWhatTheUserHolds) {
    // Makes n distinct names, such as a0, a1, a2. Different prefixes for held and update keep the
    // two sets from overlapping.
    auto vars = [](std::size_t n, const std::string& prefix) {
        VarList out;
        for (std::size_t i = 0; i < n; ++i) out.emplace_back(prefix + std::to_string(i), 1);
        return out;
    };
    struct Case {
        const char* name;
        VarList held, update;
        VariablesFault fault;
        // Position of the offending entry within the update, compared only when the fault is
        // BadName.
        std::size_t badName = 0;
    };
    // The limit applies to the distinct names after the update: 30 + 2 = 32 passes and 30 + 3 = 33
    // does not, while 32 held names updated again add nothing. The 33-name request has to fail
    // even though the user holds none.
    const std::vector<Case> cases = {
        {"a move", {}, {{"turn", 0}, {"fromcol", 3}, {"rowAt", -1}}, VariablesFault::None},
        {"new names up to the limit", vars(30, "a"), vars(2, "b"), VariablesFault::None},
        {"new names past the limit", vars(30, "a"), vars(3, "b"), VariablesFault::TooMany},
        {"held names only", vars(32, "a"), vars(32, "a"), VariablesFault::None},
        // A name given twice is one variable, as the server keeps it.
        {"a new name twice", vars(31, "a"), {{"b", 1}, {"b", 2}}, VariablesFault::None},
        {"a request longer than the limit", {}, vars(33, "a"), VariablesFault::TooMany},
        {"an empty name", {}, {{"ok", 1}, {"", 1}}, VariablesFault::BadName, 1},
        {"a control character", {}, {{"a\nb", 1}}, VariablesFault::BadName, 0},
        {"a name of 33 bytes", {}, {{std::string(33, 'n'), 1}}, VariablesFault::BadName, 0},
        {"a name of 32 bytes", {}, {{std::string(32, 'n'), 1}}, VariablesFault::None},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const VariablesCheck check = checkVariables(c.held, c.update);
        EXPECT_EQ(check.fault, c.fault);
        // The result converts to true exactly when there is no fault, so callers can test it
        // directly.
        EXPECT_EQ(static_cast<bool>(check), c.fault == VariablesFault::None);
        if (c.fault == VariablesFault::BadName) {
            EXPECT_EQ(check.badName, c.badName);
        }
    }
    EXPECT_EQ(variablesFaultText(VariablesFault::BadName), "variable names have 1 to 32 bytes");
    EXPECT_EQ(variablesFaultText(VariablesFault::TooMany), "at most 32 variables per user");
}

TEST(Text, AnUpdateChangesOnlyTheNamesItSets) {
    VarList held = {{"turn", 0}, {"fromcol", 3}};
    // Setting turn twice leaves the later value, 2. The held entry keeps its place in the list,
    // fromcol is untouched and the new colAt goes to the end, since the comparison below depends
    // on order.
    applyVariables(held, {{"turn", 1}, {"colAt", 4}, {"turn", 2}});
    EXPECT_EQ(held, (VarList{{"turn", 2}, {"fromcol", 3}, {"colAt", 4}}));
}

TEST(CloseReasons, ByesCarryTheDocumentedTexts) {
    const std::vector<std::pair<CloseReason, std::string>> texts = {
        {CloseReason::Idle, "idle"},
        {CloseReason::LoginTimeout, "login timeout"},
        {CloseReason::Flood, "flood"},
        {CloseReason::ProtocolError, "protocol error"},
        {CloseReason::Version, "version"},
        {CloseReason::Shutdown, "shutdown"},
        {CloseReason::ServerFull, "server full"},
    };
    for (const auto& [reason, text] : texts) {
        EXPECT_EQ(closeReasonText(reason), text);
        // The bye must carry the same text as closeReasonText, so the two cannot drift apart.
        EXPECT_EQ(byeFor(reason), msg::Bye{text});
    }
}

}  // namespace
