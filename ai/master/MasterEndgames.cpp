#include "ai/master/MasterEndgames.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "engine/core/Log.h"
#include "engine/storage/AtomicFile.h"
#include "engine/storage/FileRead.h"
#include "engine/storage/StorageFolders.h"

using namespace MasterGeometry;

namespace {

// --- Indexing --------------------------------------------------------------------

struct Binomials {
    long c[kPoints + 1][MasterEndgames::kMaxPawns + 1]{};
};
constexpr Binomials makeBinomials() {
    Binomials b{};
    for (int n = 0; n <= kPoints; ++n) {
        b.c[n][0] = 1;
        for (int k = 1; k <= MasterEndgames::kMaxPawns; ++k)
            b.c[n][k] = n == 0 ? 0 : b.c[n - 1][k - 1] + b.c[n - 1][k];
    }
    return b;
}
constexpr Binomials kBinomials = makeBinomials();

long choose(int n, int k) {
    return kBinomials.c[n][k];
}

// The rank of a set of k points among all sets of k points (colex order).
long rankOf(PointSet s) {
    long r = 0;
    int i = 1;
    for (; s; s &= s - 1, ++i) r += choose(std::countr_zero(s), i);
    return r;
}

// A class: m pawns for the player to move, o for the other.
struct Class {
    int m, o;
    long offset;
    long size() const { return choose(kPoints, m) * choose(kPoints, o); }
};

struct Layout {
    std::array<Class, 6> classes{};
    long total = 0;
    int index[MasterEndgames::kMaxPawns + 1][MasterEndgames::kMaxPawns + 1]{};
};
const Layout& layout() {
    static const Layout l = [] {
        Layout out{};
        const int order[6][2] = {{1, 1}, {1, 2}, {2, 1}, {1, 3}, {3, 1}, {2, 2}};
        long offset = 0;
        for (int i = 0; i < 6; ++i) {
            out.classes[i] = {order[i][0], order[i][1], offset};
            out.index[order[i][0]][order[i][1]] = i;
            offset += out.classes[i].size();
        }
        out.total = offset;
        return out;
    }();
    return l;
}

long indexOf(PointSet mine, PointSet theirs) {
    const int m = std::popcount(mine), o = std::popcount(theirs);
    const Class& c = layout().classes[layout().index[m][o]];
    return c.offset + rankOf(mine) * choose(kPoints, o) + rankOf(theirs);
}

// Every set of k points, in any order.
template <class F>
void forEachSet(int k, F&& f, PointSet taken = 0, int from = 0, PointSet acc = 0) {
    if (k == 0) {
        f(acc);
        return;
    }
    for (int p = from; p <= kPoints - k; ++p)
        if (!(taken & bit(p))) forEachSet(k - 1, f, taken, p + 1, acc | bit(p));
}

// --- Values ----------------------------------------------------------------------

// 0 a draw (or not decided yet), else the distance + 1: odd distances win.
EndgameValue decode(uint8_t v) {
    if (v == 0) return {};
    const int d = v - 1;
    return {d % 2 == 1 ? EndgameValue::Kind::Win : EndgameValue::Kind::Loss, d};
}
uint8_t encode(int distance) {
    return static_cast<uint8_t>(distance + 1);
}

uint64_t checksumOf(const std::vector<uint8_t>& v) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (uint8_t b : v) h = (h ^ b) * 0x100000001B3ull;
    return h;
}

constexpr char kTag[8] = {'Q', 'M', 'E', 'N', 'D', 'G', 'M', '\0'};

struct Header {
    char tag[8];
    uint32_t version;
    uint32_t maxPawns;
    uint64_t entries;
    uint64_t checksum;
};

}  // namespace

void MasterEndgames::build(const Progress& progress) {
    const Layout& L = layout();
    std::vector<uint8_t> values(L.total, 0);
    std::vector<uint8_t> left(L.total, 0);  // quiet moves not yet known to lose
    std::vector<uint8_t> decided(L.total, 0);
    struct Pair {
        PointSet mine, theirs;
    };

    for (int total = 2; total <= kMaxPawns; ++total) {
        if (progress)
            progress("building the tables of " + std::to_string(total) + " pawns (" +
                     std::to_string(total - 1) + " of " + std::to_string(kMaxPawns - 1) + ")");
        std::vector<std::vector<Pair>> buckets(256);
        auto decide = [&](long i, PointSet mine, PointSet theirs, int distance) {
            decided[i] = 1;
            values[i] = encode(distance);
            buckets[distance].push_back({mine, theirs});
        };
        for (const Class& c : L.classes) {
            if (c.m + c.o != total) continue;
            forEachSet(c.m, [&](PointSet mine) {
                forEachSet(
                    c.o,
                    [&](PointSet theirs) {
                        const long i = indexOf(mine, theirs);
                        if (MasterRules::capturingPawns(mine, theirs)) {
                            // Every turn captures: every position reached has fewer
                            // pawns and its value is known.
                            MasterPosition p;
                            p.white = mine;
                            p.black = theirs;
                            int win = 1000, loss = -1;
                            bool draw = false;
                            MasterRules::forEachTurn(
                                p, [&](const MasterPosition& after, const MasterStep*, int) {
                                    if (!after.black) {
                                        win = 1;
                                        return;
                                    }
                                    const EndgameValue v =
                                        decode(values[indexOf(after.black, after.white)]);
                                    if (v.kind == EndgameValue::Kind::Loss)
                                        win = std::min(win, v.distance + 1);
                                    else if (v.kind == EndgameValue::Kind::Draw)
                                        draw = true;
                                    else
                                        loss = std::max(loss, v.distance + 1);
                                });
                            if (win < 1000)
                                decide(i, mine, theirs, win);
                            else if (!draw)
                                decide(i, mine, theirs, loss);
                            else
                                decided[i] = 1;  // a draw
                            return;
                        }
                        const int moves = std::popcount(MasterRules::movablePawns(mine, theirs))
                                              ? [&] {
                                                    const PointSet empty = kAll & ~(mine | theirs);
                                                    int n = 0;
                                                    for (PointSet r = mine; r; r &= r - 1) {
                                                        const int p = std::countr_zero(r);
                                                        for (int k = 0; k < 8; ++k) {
                                                            const int to = tables().linked[p][k];
                                                            n += to >= 0 && (empty & bit(to));
                                                        }
                                                    }
                                                    return n;
                                                }()
                                              : 0;
                        if (moves == 0)
                            decide(i, mine, theirs, 0);  // no move: the game is lost
                        else
                            left[i] = uint8_t(moves);
                    },
                    mine);
            });
        }

        // Backwards from the decided positions, nearest end first. Q =
        // (mine, theirs) was reached by a quiet move of the other player from
        // the position where one pawn of `theirs` stood one line back; only
        // positions still undecided can have made it (the others capture,
        // which is compulsory, or are already known).
        for (int d = 0; d + 1 < int(buckets.size()); ++d) {
            for (size_t b = 0; b < buckets[d].size(); ++b) {
                const Pair q = buckets[d][b];
                const bool qLoses = d % 2 == 0;
                const PointSet empty = kAll & ~(q.mine | q.theirs);
                for (PointSet rest = q.theirs; rest; rest &= rest - 1) {
                    const int y = std::countr_zero(rest);
                    for (int k = 0; k < 8; ++k) {
                        const int x = tables().linked[y][k];
                        if (x < 0 || !(empty & bit(x))) continue;
                        const PointSet pm = (q.theirs & ~bit(y)) | bit(x);
                        const long pi = indexOf(pm, q.mine);
                        if (decided[pi]) continue;
                        if (qLoses) {
                            decide(pi, pm, q.mine, d + 1);
                        } else if (--left[pi] == 0) {
                            decide(pi, pm, q.mine, d + 1);
                        }
                    }
                }
            }
            std::vector<Pair>().swap(buckets[d]);
        }
        if (!buckets.back().empty())
            engine::Log::error("Master endgame tables: distances overflow");
    }
    values_ = std::move(values);
}

std::optional<EndgameValue> MasterEndgames::probe(PointSet mine, PointSet theirs) const {
    if (values_.empty() || !mine || !theirs) return std::nullopt;
    if (std::popcount(mine) + std::popcount(theirs) > kMaxPawns) return std::nullopt;
    return decode(values_[indexOf(mine, theirs)]);
}

std::optional<EndgameValue> MasterEndgames::probe(const MasterPosition& p) const {
    if (p.vela != 0) return std::nullopt;
    return probe(p.mine(), p.theirs());
}

// --- The file --------------------------------------------------------------------

namespace {

// Earlier versions wrote through this name and left it behind when the disk
// filled up, holding the space every other save needs; gone first thing, it
// gives the game in progress its room back even while the tables are built.
//
// A run killed while it wrote them leaves the writer's hidden temporary file
// (".NAME.tmp-XXXXXX"), as large as the tables: one older than any write
// takes is a killed run's and goes too; a fresh one may be another run's.
void removeUnfinished(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path stale = file.string() + ".part";
    if (fs::remove(stale, ec))
        engine::Log::warning("Master endgame tables: removed the unfinished " + stale.string());
    const std::string prefix = "." + file.filename().string() + ".tmp-";
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const auto cutoff = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0 || !it->is_regular_file(ec)) continue;
        const auto when = fs::last_write_time(it->path(), ec);
        if (ec || when > cutoff) continue;
        if (fs::remove(it->path(), ec))
            engine::Log::warning("Master endgame tables: removed " + it->path().string() +
                                 ", left by a run stopped while it wrote them");
    }
}

}  // namespace

std::string MasterEndgames::write(const std::filesystem::path& file) const {
    std::error_code ec;
    const std::filesystem::path folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    std::filesystem::create_directories(folder, ec);
    removeUnfinished(file);

    const std::uintmax_t size = sizeof(Header) + values_.size();
    if (const auto free = engine::freeBytes(folder); free && *free < size + kFreeMargin)
        return "not written to " + file.string() + ": " + std::to_string(*free) +
               " bytes free in " + folder.string() + "; they take " + std::to_string(size) +
               " and " + std::to_string(kFreeMargin) + " must stay free for the game's own saves";

    Header h{};
    std::memcpy(h.tag, kTag, sizeof kTag);
    h.version = kFormatVersion;
    h.maxPawns = kMaxPawns;
    h.entries = values_.size();
    h.checksum = checksumOf(values_);
    const engine::AtomicWrite written = engine::writeFileAtomically(
        file,
        {std::string_view(reinterpret_cast<const char*>(&h), sizeof h),
         std::string_view(reinterpret_cast<const char*>(values_.data()), values_.size())},
        true);
    if (!written) return "cannot write " + file.string() + ": " + written.error;
    return {};
}

bool MasterEndgames::save(const std::filesystem::path& file) const {
    const std::string why = write(file);
    if (!why.empty()) engine::Log::error("Master endgame tables: " + why);
    return why.empty();
}

MasterEndgames::LoadResult MasterEndgames::load(const std::filesystem::path& file,
                                                std::string* why) {
    const auto damaged = [&](std::string reason) {
        if (why) *why = std::move(reason);
        return LoadResult::Damaged;
    };
    const std::uintmax_t size = sizeof(Header) + std::uintmax_t(layout().total);
    const engine::FileRead read = engine::readRegularFile(file, size);
    if (read.outcome == engine::FileRead::Outcome::Missing) return LoadResult::Missing;
    if (!read) return damaged(read.error);
    const std::string& bytes = read.bytes;
    Header h{};
    if (bytes.size() < sizeof h) return damaged("shorter than its header");
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.tag, kTag, sizeof kTag) != 0 || h.version != kFormatVersion ||
        h.maxPawns != kMaxPawns || h.entries != uint64_t(layout().total))
        return damaged("of another version or not tables at all");
    if (bytes.size() != size) return damaged("cut short");
    std::vector<uint8_t> values(bytes.begin() + sizeof h, bytes.end());
    if (checksumOf(values) != h.checksum) return damaged("its checksum does not match");
    values_ = std::move(values);
    return LoadResult::Loaded;
}

void MasterEndgames::loadOrBuild(const std::filesystem::path& file, const Progress& progress) {
    removeUnfinished(file);
    std::string why;
    const LoadResult r = load(file, &why);
    if (r == LoadResult::Loaded) return;
    if (r == LoadResult::Damaged)
        engine::Log::warning("Master endgame tables: " + file.string() +
                             " is damaged or of another version (" + why + "); building it again");
    const auto start = std::chrono::steady_clock::now();
    build(progress);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (const std::string failed = write(file); !failed.empty()) {
        engine::Log::warning("Master endgame tables: " + failed +
                             "; they are kept in memory for this run");
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line, "Master endgame tables: built in %.1f s, %zu bytes in ",
                  seconds, values_.size() + sizeof(Header));
    engine::Log::info(line + file.string());
}

namespace {

struct Shared {
    std::once_flag started;
    std::atomic<const MasterEndgames*> ready{nullptr};
    MasterEndgames tables;
    std::thread loader;
    ~Shared() {
        if (loader.joinable()) loader.join();
    }
};

Shared& sharedState() {
    static Shared s;
    return s;
}

}  // namespace

const MasterEndgames* MasterEndgames::shared() {
    Shared& s = sharedState();
    std::call_once(s.started, [&s] {
        const std::filesystem::path file = engine::StorageFolders::dataDir() / kFileName;
        s.loader = std::thread([&s, file] {
            s.tables.loadOrBuild(file, [](const std::string& line) {
                engine::Log::info("Master endgame tables: " + line);
            });
            s.ready.store(&s.tables);
            s.ready.notify_all();
        });
    });
    return s.ready.load();
}

const MasterEndgames& MasterEndgames::sharedWait() {
    shared();
    Shared& s = sharedState();
    s.ready.wait(nullptr);
    return *s.ready.load();
}
