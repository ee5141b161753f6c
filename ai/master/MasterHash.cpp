/*
 * Computes 64-bit position keys by table lookup. The first call to keys() fills one static object,
 * drawing the single words first and then deriving the byte tables from them; later calls only
 * read it. of() folds a whole position, and the three single-word functions give the same words
 * one by one, so a key can be adjusted for one changed pawn, turn or vela master.
 */
#include "ai/master/MasterHash.h"

#include <array>

namespace MasterHash {

namespace {

constexpr int kBytes = (MasterGeometry::kPoints + 7) / 8;

struct Keys {
    uint64_t point[2][MasterGeometry::kPoints];
    uint64_t black;
    uint64_t vela[3];
    // byteKey[colour][byte][value]: the exclusive or of the point keys of the
    // points of that byte of the colour's set.
    std::array<std::array<std::array<uint64_t, 256>, kBytes>, 2> byteKey;
};

constexpr uint64_t splitmix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

const Keys& keys() {
    static const Keys k = [] {
        Keys out{};
        uint64_t state = 0x51A7C0DEull;
        // The order of the draws is part of the key format: drawing the same words in another
        // order gives positions different keys.
        for (auto& colour : out.point)
            for (uint64_t& key : colour) key = splitmix(state);
        out.black = splitmix(state);
        out.vela[0] = 0;
        out.vela[1] = splitmix(state);
        out.vela[2] = splitmix(state);
        for (int c = 0; c < 2; ++c) {
            for (int b = 0; b < kBytes; ++b) {
                for (int v = 0; v < 256; ++v) {
                    uint64_t x = 0;
                    for (int i = 0; i < 8; ++i) {
                        const int p = b * 8 + i;
                        if ((v & (1 << i)) && p < MasterGeometry::kPoints) x ^= out.point[c][p];
                    }
                    out.byteKey[c][b][v] = x;
                }
            }
        }
        return out;
    }();
    return k;
}

}  // namespace

uint64_t pointKey(int colour, int point) {
    return keys().point[colour - 1][point];
}

uint64_t blackToMoveKey() {
    return keys().black;
}

uint64_t velaKey(int vela) {
    return vela == 1 || vela == 2 ? keys().vela[vela] : 0;
}

uint64_t of(const MasterPosition& p) {
    const Keys& k = keys();
    // A vela value above 2 counts as none, and the word for none is zero, so it leaves the key
    // unchanged.
    uint64_t h = k.vela[p.vela <= 2 ? p.vela : 0];
    if (p.toMove == 2) h ^= k.black;
    for (int b = 0; b < kBytes; ++b) {
        h ^= k.byteKey[0][b][(p.white >> (8 * b)) & 255];
        h ^= k.byteKey[1][b][(p.black >> (8 * b)) & 255];
    }
    return h;
}

}  // namespace MasterHash
