#include "board_view/GameSounds.h"

#include "board_view/InGameSoundManager.h"
#include "engine/audio/ClipSynth.h"

namespace synth = engine::synth;

namespace {

// A soft mallet on a tuned wooden bar: a longer-ringing fundamental and the
// bar's tuned fourth and tenth partials, gone quickly.
synth::Buffer mallet(int midi, double seconds, float level) {
    return synth::strike(synth::noteFrequency(midi),
                         {{1.0, 1.0f, 0.10}, {4.0, 0.25f, 0.025}, {9.9, 0.08f, 0.008}}, seconds,
                         level, 0.002, static_cast<unsigned>(midi));
}

synth::Buffer knock(int midi, double seconds = 0.12, float level = 0.55f) {
    return synth::woodKnock(synth::noteFrequency(midi), seconds, level,
                            static_cast<unsigned>(midi));
}

GameSounds make() {
    GameSounds s;
    // Two notes a quick step apart: white goes up a fifth, black comes down a
    // fifth, an octave lower, so the two turns never sound alike.
    s.switchPlayerWhite = synth::toClip(
        "switchPlayerWhite", synth::mix(mallet(69, 0.22, 0.45f), mallet(76, 0.24, 0.45f), 0.09));
    s.switchPlayerBlack = synth::toClip(
        "switchPlayerBlack", synth::mix(mallet(64, 0.22, 0.45f), mallet(57, 0.26, 0.5f), 0.09));
    // A pawn set down on the board, higher at every step of a chain.
    s.move1 = synth::toClip("move1", knock(64));
    s.move2 = synth::toClip("move2", knock(67));
    s.move3 = synth::toClip("move3", knock(71));
    s.move4 = synth::toClip("move4", knock(74));
    s.movePlus = synth::toClip("movePlus", synth::mix(knock(74, 0.08), knock(79), 0.05));
    // A low clack and a tick: the pawn knocked off and landing in the box.
    s.taken =
        synth::toClip("taken", synth::mix(knock(55, 0.1, 0.55f), knock(86, 0.05, 0.25f), 0.03));
    return s;
}

}  // namespace

const GameSounds& GameSounds::get() {
    static const GameSounds sounds = make();
    return sounds;
}

void GameSounds::applyTo(InGameSoundManager& m) const {
    m.switchPlayerWhite = switchPlayerWhite;
    m.switchPlayerBlack = switchPlayerBlack;
    m.move1 = move1;
    m.move2 = move2;
    m.move3 = move3;
    m.move4 = move4;
    m.movePlus = movePlus;
    m.taken = taken;
}
