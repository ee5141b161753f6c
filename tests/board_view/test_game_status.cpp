// Around the board: the point marks, the game's sounds, the players' names
// and the game start.
#include <cmath>
#include <numbers>

#include "BoardFixture.h"
#include "RecordingAudio.h"
#include "board_view/GameSounds.h"
#include "board_view/InGameSoundManager.h"
#include "board_view/Laka.h"
#include "board_view/Playername.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/ClipSynth.h"
#include "engine/core/Log.h"

using engine::Vec2;
using Names = std::vector<std::string>;

using GameStatus = BoardFixture;

// White's step from (4, 2) to (5, 2) closes in on one black pair and leaves the other, so the
// board must ask which to take. Until then all four pawns wait and nothing is captured.
TEST_F(GameStatus, MarksShowPointsLeftAndPawnsWaitingForTheChoice) {
    // (4, 2) east: approach line (6, 2) (7, 2), withdrawal line (3, 2) (2, 2).
    setBoard({".........", ".........", "..bbw.bb.", ".........", "........."}, 1);
    frame();
    for (const auto& row : marks)
        for (const Status* s : row) EXPECT_FALSE(s->image->enabled()) << "nothing to mark yet";
    ASSERT_EQ(Board4::getInstance().move(4, 2, 5, 2), 0);
    frame();
    EXPECT_EQ(mark(4, 2).image->sprite, "t_dirty");
    EXPECT_TRUE(mark(4, 2).image->enabled());
    // Masked first, because value can carry other bits beside this one.
    EXPECT_EQ(mark(4, 2).value & Board::POSITION_IS_DIRTY, Board::POSITION_IS_DIRTY);
    for (int c : {2, 3, 6, 7}) {
        EXPECT_TRUE(mark(c, 2).image->enabled()) << c;
        EXPECT_EQ(mark(c, 2).image->sprite, "t_waiting") << c;
    }
    EXPECT_FALSE(mark(5, 2).image->enabled()) << "the moved pawn itself";
    // A mark lies on the same point as a Spot and must not catch the pointer events meant for it.
    EXPECT_FALSE(mark(4, 2).image->raycastTarget);
    EXPECT_EQ(mark(4, 2).gameObject().getComponent<engine::RectTransform>()->localScale,
              (Vec2{Status::kMarkScale, Status::kMarkScale}));
    // Picks the withdrawal line by one of its pawns. The marks on the approach line, at 6 and 7,
    // must go as well, since the choice is over for both.
    ASSERT_EQ(Board4::getInstance().chooseCapture(3, 2), 0);
    frame();
    for (int c : {2, 3, 6, 7}) EXPECT_FALSE(mark(c, 2).image->enabled()) << c;
}

// Adds a sound manager that listens to the board and a device that notes what it plays, so a test
// can make a move and compare clip names.
class GameSoundsTest : public BoardFixture {
protected:
    // The device is installed after the base fixture has run its first frame. The closing frame()
    // here then lets the sound manager start, with its clips and the volume already in place.
    GameSoundsTest() : audio(RecordingAudio::install()) {
        engine::GameObject& o = engine::GameObject::create("Sounds");
        o.addComponent<engine::AudioSource>();
        sounds = &o.addComponent<InGameSoundManager>();
        GameSounds::get().applyTo(*sounds);
        engine::Settings::instance().setFloat("SoundVolume", 0.4f);
        frame();
    }
    // The audio reference must not be used after this, as the device it points to is being
    // replaced. The engine and its objects, which belong to the base fixture, are destroyed later
    // still.
    ~GameSoundsTest() override { engine::AudioDevice::install(nullptr); }
    RecordingAudio& audio;
    InGameSoundManager* sounds = nullptr;
};

TEST_F(GameSoundsTest, ACaptureOfThreePawnsSoundsOneMoveAndThreeTakes) {
    // Moving from column 0 to 1 closes in on the pawns at 2, 3 and 4. Behind the start there is no
    // point to withdraw from, so no choice arises and the line falls within move() itself. The
    // black pawn in the corner is out of the line and survives.
    setBoard({".........", ".........", "w.bbb....", ".........", "........b"}, 1);
    audio.shots.clear();
    ASSERT_EQ(Board4::getInstance().move(0, 2, 1, 2), 0);
    EXPECT_EQ(audio.names(), (Names{"taken", "taken", "taken", "move1"}))
        << "the line goes first, then the step";
    for (const auto& s : audio.shots) EXPECT_FLOAT_EQ(s.volume, 0.4f);

    audio.shots.clear();
    Board4::getInstance().switchPlayer(2);
    EXPECT_EQ(audio.names(), (Names{"switchPlayerBlack"}));
}

TEST_F(GameSoundsTest, EachEventHasItsClip) {
    // The handlers are called directly, so the board stays as it is. The last argument of a move
    // is the step's number in the chain: 1 to 4 have a clip each, and from 5 on they share
    // movePlus, tried at its lower edge and at 9.
    struct Case {
        const char* event;
        std::function<void()> fire;
        const char* clip;
    } cases[] = {
        {"white's turn", [&] { sounds->onPlayerSwitched(1); }, "switchPlayerWhite"},
        {"black's turn", [&] { sounds->onPlayerSwitched(2); }, "switchPlayerBlack"},
        {"step 1", [&] { sounds->onPawnMovedPositionRotation(0, 0, 0, 1); }, "move1"},
        {"step 2", [&] { sounds->onPawnMovedPositionRotation(0, 0, 0, 2); }, "move2"},
        {"step 3", [&] { sounds->onPawnMovedPositionRotation(0, 0, 0, 3); }, "move3"},
        {"step 4", [&] { sounds->onPawnMovedPositionRotation(0, 0, 0, 4); }, "move4"},
        {"step 5", [&] { sounds->onPawnMovedPositionRotation(0, 0, 0, 5); }, "movePlus"},
        {"step 9", [&] { sounds->onPawnMovedPositionRotation(0, 0, 0, 9); }, "movePlus"},
        {"a taken pawn", [&] { sounds->onPawnTaken(3, 3); }, "taken"},
    };
    for (const Case& c : cases) {
        // Emptied for each case, so the comparison also fails if an event makes a second sound.
        audio.shots.clear();
        c.fire();
        EXPECT_EQ(audio.names(), (Names{c.clip})) << c.event;
    }
    audio.shots.clear();
    sounds->onPlayerSwitched(0);
    EXPECT_TRUE(audio.shots.empty()) << "no turn starts for nobody";

    // The volume is read before each sound: missing means silent.
    engine::Settings::instance().deleteKey("SoundVolume");
    sounds->onPawnTaken(0, 0);
    EXPECT_FLOAT_EQ(audio.shots.back().volume, 0.0f);
    engine::Settings::instance().setFloat("SoundVolume", 0.8f);
    sounds->onPawnTaken(0, 0);
    EXPECT_FLOAT_EQ(audio.shots.back().volume, 0.8f);

    // Disabled, it hears nothing from the board.
    audio.shots.clear();
    // The event has to come from the board this time, as calling a handler directly would bypass
    // the listening that disabling ends.
    sounds->setEnabled(false);
    Board4::getInstance().switchPlayer(1);
    EXPECT_TRUE(audio.shots.empty());
}

TEST_F(GameSoundsTest, TheGameStartsSilencingTheMusicAndSoundingTheFirstTurn) {
    engine::GameObject& menu = engine::GameObject::create("Music");
    auto& music = menu.addComponent<engine::AudioSource>();
    music.clip = engine::synth::toClip("tune", engine::synth::tone(220, 1.0));
    // Must already be playing when the manager below is added, since that is when it looks for the
    // music to pause.
    music.play();
    ASSERT_TRUE(audio.musicPlaying());

    // The game start's first turn comes in the same start pass as the
    // sound manager's own start.
    engine::GameObject& game = engine::GameObject::create("Game");
    game.addComponent<Laka>();
    game.addComponent<engine::AudioSource>();
    // The object is active, so adding the component enables it at once. That is why the pause is
    // visible before a frame has run, while the clips given on the next line are still in time for
    // its start.
    auto& mine = game.addComponent<InGameSoundManager>();
    GameSounds::get().applyTo(mine);
    EXPECT_TRUE(audio.musicPaused()) << "paused when enabled";
    EXPECT_EQ(mine.music.get(), &music);
    // Stored before the frame in which Laka starts and reads it. With no vela master, playerMain
    // decides, so white begins.
    engine::Settings::instance().setInt("playerMain", 1);
    audio.shots.clear();
    frame();
    EXPECT_EQ(Board4::getInstance().currentPlayer, 1);
    // Both managers hear it: the fixture's and this one.
    EXPECT_EQ(audio.names(), (Names{"switchPlayerWhite", "switchPlayerWhite"}));

    game.setActive(false);
    EXPECT_TRUE(audio.musicPaused()) << "the music stays paused";
}

namespace {

// The note (MIDI number) whose frequency carries most energy in
// [from, to) seconds of the clip.
int dominantNote(const engine::AudioClip& clip, double from, double to) {
    const auto& s = clip.samples;
    const std::size_t a = static_cast<std::size_t>(from * engine::AudioClip::kSampleRate);
    // The end is cut to the clip's length, so a range reaching past it is shortened. If nothing is
    // left, the loop below does not run.
    const std::size_t b =
        std::min(s.size(), static_cast<std::size_t>(to * engine::AudioClip::kSampleRate));
    int best = 0;
    // Below any real power, so the first note is always taken. A silent or empty range gives 0 for
    // every note, and as only a greater power replaces the best, the answer is then 36.
    double bestPower = -1;
    // The Goertzel method: a two-term recurrence tuned to one frequency is run over the samples,
    // and its last two states give the power there, without a whole spectrum. The powers are not
    // scaled, but can be compared because each note is measured over the same samples.
    for (int midi = 36; midi <= 100; ++midi) {
        // The note's frequency as an angle per sample, which is what the recurrence works in.
        const double w = 2 * std::numbers::pi * engine::synth::noteFrequency(midi) /
                         engine::AudioClip::kSampleRate;
        // Both states start from 0 for each note; values carried over would mix in the note
        // before.
        double s1 = 0, s2 = 0;
        for (std::size_t i = a; i < b; ++i) {
            const double v = s[i] + 2 * std::cos(w) * s1 - s2;
            s2 = s1;
            s1 = v;
        }
        const double power = s1 * s1 + s2 * s2 - 2 * std::cos(w) * s1 * s2;
        if (power > bestPower) {
            bestPower = power;
            best = midi;
        }
    }
    return best;
}

}  // namespace

TEST(GameSoundClips, ShortCleanAndEachRecognisablyDifferent) {
    const GameSounds& g = GameSounds::get();
    // The order matters, as the checks at the end go by index: 0 and 1 are the turns, 2 to 5 the
    // first four steps, 6 the later steps and 7 the capture.
    const std::vector<engine::AudioClipPtr> all = {g.switchPlayerWhite,
                                                   g.switchPlayerBlack,
                                                   g.move1,
                                                   g.move2,
                                                   g.move3,
                                                   g.move4,
                                                   g.movePlus,
                                                   g.taken};
    // Two clips count as different if any one of the three values differs. The defaulted
    // comparison also provides the equality that EXPECT_NE needs.
    struct Signature {
        int first, last, tenthsOfSecond;
        auto operator<=>(const Signature&) const = default;
    };
    std::vector<Signature> seen;
    for (const auto& clip : all) {
        ASSERT_TRUE(clip);
        SCOPED_TRACE(clip->name);
        EXPECT_GT(clip->duration(), 0.05);
        EXPECT_LE(clip->duration(), 0.4) << "a game sound never drags on";
        int peak = 0;
        for (auto v : clip->samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
        EXPECT_GT(peak, 6000) << "audible";
        EXPECT_LT(peak, 30000) << "no clipping";
        int tail = 0;
        // Needs a clip of at least 44 samples, because the subtraction is unsigned.
        for (std::size_t i = clip->samples.size() - 44; i < clip->samples.size(); ++i)
            tail = std::max(tail, std::abs(static_cast<int>(clip->samples[i])));
        EXPECT_LT(tail, 250) << "fades to silence, no click at the end";
        EXPECT_LT(std::abs(static_cast<int>(clip->samples.front())), 300)
            << "starts without a click";
        const double d = clip->duration();
        // Compares the opening 0.04 s with the last two fifths, so a clip of 0.2 s is measured
        // from 0 to 0.04 and from 0.12 to 0.2. The length is cut to whole tenths: 0.25 s gives 2.
        seen.push_back({dominantNote(*clip, 0, 0.04), dominantNote(*clip, d * 0.6, d),
                        static_cast<int>(d * 10)});
    }
    // Starting j after i takes each pair once and never compares a clip with itself.
    for (std::size_t i = 0; i < seen.size(); ++i)
        for (std::size_t j = i + 1; j < seen.size(); ++j)
            EXPECT_NE(seen[i], seen[j])
                << all[i]->name << " and " << all[j]->name << " sound alike";
    // The steps of a chain climb; white's turn rises, black's falls and sits lower.
    for (std::size_t k = 3; k <= 5; ++k) EXPECT_GT(seen[k].first, seen[k - 1].first) << k;
    EXPECT_GT(seen[0].last, seen[0].first);
    EXPECT_LT(seen[1].last, seen[1].first);
    EXPECT_LT(seen[1].first, seen[0].first);
    // Uses the last note of movePlus against the opening note of move4, so the clip has to end
    // above the point where the fourth step begins.
    EXPECT_GT(seen[6].last, seen[5].first) << "past the fourth step, higher still";
    // The bound stops one short, leaving out the capture itself at index 7.
    for (std::size_t k = 0; k + 1 < seen.size(); ++k)
        EXPECT_LT(seen[7].first, seen[k].first) << "a capture is the lowest knock";
}

TEST_F(GameStatus, PlayerNamesComeFromTheStoredSettings) {
    engine::Settings::instance().setString("nameJWhite", "Rasoa");
    engine::Settings::instance().setString("nameJBlack", "Glutton(AI)");
    Names shown;
    // Colour 0 belongs to no player. The text is set beforehand so that a component which leaves
    // it alone can be told from one that writes an empty name.
    for (int colour : {1, 2, 0}) {
        engine::GameObject& o = engine::GameObject::create("Name", canvas);
        o.addComponent<engine::RectTransform>();
        o.addComponent<engine::Text>().setText("unchanged");
        o.addComponent<Playername>().Color = colour;
        // Color is set after the component is added but before this frame, in which it starts and
        // fills in the name.
        frame();
        shown.push_back(o.getComponent<engine::Text>()->text());
    }
    EXPECT_EQ(shown, (Names{"Rasoa", "Glutton(AI)", "unchanged"}));
}

TEST_F(GameStatus, TheGameStartResetsAndChoosesTheFirstPlayer) {
    // A vela master makes the other side begin, whatever playerMain says: {1, 1, 2} would give 1
    // if the setting were followed. With 0 the setting decides.
    struct Case {
        uint32_t velaMaster;
        int playerMain;
        int first;
    } cases[] = {{1, 1, 2}, {2, 2, 1}, {0, 2, 2}, {0, 1, 1}};
    for (const Case& c : cases) {
        Board4& b = Board4::getInstance();
        b.reset();
        // Gives white the turn, so that its move from (4, 3) into the centre is accepted.
        b.switchPlayer(1);
        ASSERT_EQ(b.move(4, 3, 4, 2), 0);  // a game under way
        b.velaMasterPlayer = c.velaMaster;
        engine::Settings::instance().setInt("playerMain", c.playerMain);
        engine::GameObject& o = engine::GameObject::create("GameStart");
        o.addComponent<Laka>();
        frame();
        EXPECT_EQ(b.currentPlayer, c.first) << "vela master " << c.velaMaster;
        // The centre is empty in the opening position, so a pawn there would be the one moved
        // above.
        EXPECT_EQ(pawnAt(4, 2), Board::PAWN_IS_NONE) << "a fresh board";
        EXPECT_EQ(b.moveCount, 0);
        // The frame completes the removal, so the next round has only its own Laka.
        o.destroy();
        frame();
    }
    // The base fixture sets nonHumanPlayer to 0, so each of these games is between two people.
    EXPECT_EQ(engine::Screen::orientation(), engine::Orientation::LandscapeLeft)
        << "people on both sides: never turned";
}
