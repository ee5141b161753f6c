/*
 * Tests the control that sets how many games a match has, kept in the integer key "NbManches"
 * within 1 to 99. open() builds the control around an input field. One suite stores a number first
 * and checks what is shown and stored again; the other types a label, calls SetRoundNumber() and
 * checks that it is either stored or refused, in which case the last stored number returns to the
 * field.
 */
#include <ostream>
#include <string>

#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "setup/RoundOne.h"
#include "tests/rules/game/GameFixture.h"

namespace {

class RoundOneTest : public GameFixture {
protected:
    engine::GameObject& screen = engine::GameObject::create("Setup");
    engine::InputField* field = nullptr;

    // The games control of the set-up screen, shown once it is built.
    RoundOne& open() {
        // Inactive while it is built, so the control is not enabled before its round field points
        // to the input field.
        screen.setActive(false);
        engine::GameObject& label = engine::GameObject::create("Rounds", &screen);
        field = &label.addComponent<engine::InputField>();
        field->textComponent = &label.addComponent<engine::Text>();
        RoundOne& r = screen.addComponent<RoundOne>();
        r.round = field;
        screen.setActive(true);
        return r;
    }
    int32_t saved() {
        settings().reload();
        // The default lies far outside the valid range, so a missing key cannot be mistaken for a
        // stored number.
        return settings().getInt("NbManches", -1000);
    }
};

struct OpenCase {
    const char* name;
    int stored;  // -1000: never stored
    const char* shown;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class Opening : public RoundOneTest, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(Opening, ShowsTheStoredNumberOrStoresOne) {
    const OpenCase& c = GetParam();
    // The marker value skips the write, which leaves the key absent instead of storing -1000.
    if (c.stored != -1000) settings().setInt("NbManches", c.stored);
    settings().save();
    RoundOne& r = open();
    EXPECT_EQ(field->text(), c.shown);
    EXPECT_EQ(r.nbRound, std::stoi(c.shown));
    frame();  // start: the number shown is stored again
    EXPECT_EQ(saved(), std::stoi(c.shown));
    EXPECT_TRUE(log.contains(engine::LogLevel::Info, std::string("ROUND = ") + c.shown));
}

INSTANTIATE_TEST_SUITE_P(Cases, Opening,
                         ::testing::Values(OpenCase{"NeverStored", -1000, "1"},
                                           OpenCase{"Zero", 0, "1"}, OpenCase{"Seven", 7, "7"},
                                           OpenCase{"NinetyNine", 99, "99"},
                                           OpenCase{"Negative", -4, "1"},
                                           OpenCase{"TooMany", 100, "1"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The key holds the text "5", not an integer, so it is not converted and the screen falls back to
// 1.
TEST_F(RoundOneTest, AStoredTextIsNoNumberOfGames) {
    settings().setString("NbManches", "5");
    open();
    EXPECT_EQ(field->text(), "1");
}

struct LabelCase {
    const char* label;
    int stored;  // 0: refused, the previous 4 stays
};

void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << '"' << c.label << '"';
}

class Labels : public RoundOneTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(Labels, OnlyAWholeNumberFromOneToNinetyNineIsStored) {
    const LabelCase& c = GetParam();
    settings().setInt("NbManches", 4);
    RoundOne& r = open();
    frame();
    // Opening has already logged a "ROUND = " line. It has to go, or the check that a refusal logs
    // none would fail.
    log.clear();
    field->setText(c.label);
    r.SetRoundNumber();
    // A refused label leaves the 4 stored at the start, so that is the number expected in both the
    // key and nbRound.
    const int expected = c.stored ? c.stored : 4;
    EXPECT_EQ(saved(), expected);
    EXPECT_EQ(r.nbRound, expected);
    if (c.stored) {
        EXPECT_TRUE(log.contains(engine::LogLevel::Info, "ROUND = " + std::to_string(c.stored)));
    } else {
        EXPECT_EQ(field->text(), "4");  // the label goes back to what is stored
        EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "ROUND refused"));
        EXPECT_FALSE(log.contains("ROUND = "));
    }
}

// Spaces around the number and a leading zero are accepted, so " 7 " and "07" both give 7. A sign
// is refused even in "+3", and so is a number too large for a 32-bit integer, which must not wrap
// into the valid range.
INSTANTIATE_TEST_SUITE_P(
    Cases, Labels,
    ::testing::Values(LabelCase{"1", 1}, LabelCase{"12", 12}, LabelCase{"99", 99},
                      LabelCase{" 7 ", 7}, LabelCase{"07", 7}, LabelCase{"0", 0},
                      LabelCase{"100", 0}, LabelCase{"-3", 0}, LabelCase{"+3", 0}, LabelCase{"", 0},
                      LabelCase{"abc", 0}, LabelCase{"5x", 0}, LabelCase{"2.5", 0},
                      LabelCase{"99999999999999", 0}, LabelCase{"\xd9\xa3", 0}));

}  // namespace
