#include "ai/master/MasterEndgames.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#ifdef __linux__
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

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
// Pascal's triangle, computed at compile time. Entries with k > n come out as 0, which rankOf
// needs: points 0 and 1 must give 0 + 0, the first rank.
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
    // The i-th lowest point p adds C(p, i). Points 1, 3 and 4 give 1 + 3 + 4 = 8, and the sets of
    // three points ranked before it fill 0 to 7 without gaps.
    for (; s; s &= s - 1, ++i) r += choose(std::countr_zero(s), i);
    return r;
}

// The set of k points of that rank.
PointSet setOfRank(long r, int k) {
    PointSet s = 0;
    int c = kPoints - 1;
    for (int i = k; i >= 1; --i, --c) {
        while (choose(c, i) > r) --c;
        s |= bit(c);
        r -= choose(c, i);
    }
    return s;
}

// A class: m pawns for the player to move, o for the other.
struct Class {
    int m, o;
    // Index of the first entry of this class in the flat array.
    long offset;
    long size() const { return choose(kPoints, m) * choose(kPoints, o); }
};

// The classes in order of their number of pawns, so that the 4-pawn tables
// are the first entries of the 5-pawn ones.
struct Layout {
    std::array<Class, 10> classes{};
    int count = 0;
    long total = 0;
    int index[MasterEndgames::kMaxPawns + 1][MasterEndgames::kMaxPawns + 1]{};
};
Layout makeLayout(int pawns) {
    Layout out{};
    const int order[10][2] = {{1, 1}, {1, 2}, {2, 1}, {1, 3}, {3, 1},
                              {2, 2}, {1, 4}, {4, 1}, {2, 3}, {3, 2}};
    long offset = 0;
    for (const auto& mo : order) {
        if (mo[0] + mo[1] > pawns) continue;
        out.classes[out.count] = {mo[0], mo[1], offset};
        out.index[mo[0]][mo[1]] = out.count++;
        offset += Class{mo[0], mo[1], 0}.size();
    }
    out.total = offset;
    return out;
}
const Layout& layout(int pawns) {
    static const Layout four = makeLayout(4), five = makeLayout(5);
    return pawns == 5 ? five : four;
}

// The same in both layouts, the first entries being shared.
long indexOf(PointSet mine, PointSet theirs) {
    const int m = std::popcount(mine), o = std::popcount(theirs);
    const Layout& L = layout(MasterEndgames::kMaxPawns);
    const Class& c = L.classes[L.index[m][o]];
    return c.offset + rankOf(mine) * choose(kPoints, o) + rankOf(theirs);
}

// Every set of k points, in any order.
template <class F>
void forEachSet(int k, F&& f, PointSet taken = 0, int from = 0, PointSet acc = 0) {
    if (k == 0) {
        f(acc);
        return;
    }
    // Points are added in rising order, so each set comes up once. The bound leaves room for the
    // points still to come: with k = 2 the first stops at kPoints - 2.
    for (int p = from; p <= kPoints - k; ++p)
        if (!(taken & bit(p))) forEachSet(k - 1, f, taken, p + 1, acc | bit(p));
}

// Runs work(0 .. count - 1) on `threads` threads; false when cancelled.
template <class F>
bool parallelFor(int threads, long count, const std::atomic<bool>* cancel, F&& work) {
    std::atomic<long> next{0};
    std::atomic<bool> stopped{false};
    auto run = [&] {
        for (long u; (u = next.fetch_add(1, std::memory_order_relaxed)) < count;) {
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                stopped = true;
                return;
            }
            work(u);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) pool.emplace_back(run);
    run();
    for (std::thread& t : pool) t.join();
    return !stopped;
}

// --- Values ----------------------------------------------------------------------

// 0 a draw (or not decided yet), else the distance + 1: odd distances win.
EndgameValue decode(uint8_t v) {
    if (v == 0) return {};
    // Byte 1 is distance 0, a player who cannot move and has lost; byte 2 is distance 1, a win
    // with this turn.
    const int d = v - 1;
    return {d % 2 == 1 ? EndgameValue::Kind::Win : EndgameValue::Kind::Loss, d};
}
// Distances must stay below 255: 255 would wrap to 0 and read as a draw, which is why build
// reports anything in its last bucket.
uint8_t encode(int distance) {
    return static_cast<uint8_t>(distance + 1);
}

uint64_t checksumOf(const std::vector<uint8_t>& v) {
    uint64_t h = 0xCBF29CE484222325ull;
    // Each byte is mixed in before the multiplication, so the order of the bytes counts as well.
    // Changing this makes load refuse every file saved earlier.
    for (uint8_t b : v) h = (h ^ b) * 0x100000001B3ull;
    return h;
}

constexpr char kTag[8] = {'Q', 'M', 'E', 'N', 'D', 'G', 'M', '\0'};

// Written and read as raw memory, so the order, size and byte order of the fields are part of the
// file format.
struct Header {
    char tag[8];
    uint32_t version;
    uint32_t maxPawns;
    uint64_t entries;
    uint64_t checksum;
};

// The quiet moves of the player to move (none when it can capture: the
// rules then allow captures only).
int quietMoves(PointSet mine, PointSet theirs) {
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
}

}  // namespace

MasterEndgames::MasterEndgames(int pawns) : pawns_(pawns >= kMaxPawns ? kMaxPawns : kBasePawns) {}

bool MasterEndgames::build(const Progress& progress, const BuildOptions& options) {
    const Layout& L = layout(pawns_);
    const int threads = std::max(1, options.threads);
    std::vector<uint8_t> values(L.total, 0);
    int first = 2;
    if (const MasterEndgames* s = options.smaller; s && s->ready() && s->pawns_ < pawns_) {
        std::copy(s->values_.begin(), s->values_.end(), values.begin());
        first = s->pawns_ + 1;
    }

    for (int total = first; total <= pawns_; ++total) {
        if (progress)
            progress("building the tables of " + std::to_string(total) + " pawns (" +
                     std::to_string(total - 1) + " of " + std::to_string(pawns_ - 1) + ")");
        // The classes of this many pawns, one after the other; a unit of
        // work is one set of the mover's pawns (a run of entries).
        long lo = -1, hi = 0;
        std::vector<std::pair<int, long>> units;  // (class, rank of the mover's pawns)
        for (int ci = 0; ci < L.count; ++ci) {
            const Class& c = L.classes[ci];
            if (c.m + c.o != total) continue;
            if (options.oneAgainstFour && total == 5 && c.m != 1 && c.o != 1) continue;
            if (lo < 0) lo = c.offset;
            hi = c.offset + c.size();
            for (long rm = 0; rm < choose(kPoints, c.m); ++rm) units.emplace_back(ci, rm);
        }
        // Quiet moves not yet known to lose; 0 once the value is known.
        std::vector<uint8_t> left(hi - lo, 0);
        const bool talk = progress && total >= 5;
        std::atomic<long> done{0};
        std::atomic<int> longest{0};
        std::mutex talking;

        // Positions whose mover can capture take their value from the smaller
        // tables (every turn captures); a mover without a move has lost.
        const bool finished = parallelFor(threads, long(units.size()), options.cancel, [&](long u) {
            const Class& c = L.classes[units[u].first];
            const PointSet mine = setOfRank(units[u].second, c.m);
            int far = 0;
            forEachSet(
                c.o,
                [&](PointSet theirs) {
                    const long i =
                        c.offset + units[u].second * choose(kPoints, c.o) + rankOf(theirs);
                    if (MasterRules::capturingPawns(mine, theirs)) {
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
                        const int d = win < 1000 ? win : draw ? -1 : loss;
                        if (d >= 0) {
                            values[i] = encode(d);
                            far = std::max(far, d);
                        }
                        return;
                    }
                    if (const int moves = quietMoves(mine, theirs))
                        left[i - lo] = uint8_t(moves);
                    else
                        values[i] = encode(0);  // no move: the game is lost
                },
                mine);
            for (int seen = longest.load();
                 far > seen && !longest.compare_exchange_weak(seen, far);) {
            }
            const long n = done.fetch_add(1) + 1;
            if (talk && n * 4 / long(units.size()) != (n - 1) * 4 / long(units.size())) {
                std::lock_guard lock(talking);
                progress(std::to_string(total) +
                         " pawns: " + std::to_string(n * 100 / long(units.size())) +
                         " % of the positions looked at");
            }
        });
        if (!finished) return false;

        // Backwards from the decided positions, nearest end first. Q =
        // (mine, theirs) was reached by a quiet move of the other player from
        // the position where one pawn of `theirs` stood one line back; only
        // positions still undecided can have made it (the others capture,
        // which is compulsory, or are already known). A distance's positions
        // are found by looking over the entries: a list of them would take
        // more memory than the tables.
        for (int d = 0; d <= longest.load(); ++d) {
            if (d + 1 >= 255) {
                engine::Log::error("Master endgame tables: distances overflow");
                break;
            }
            const bool qLoses = d % 2 == 0;
            const uint8_t wanted = encode(d), next = encode(d + 1);
            std::atomic<bool> decidedAny{false};
            const bool ok = parallelFor(threads, long(units.size()), options.cancel, [&](long u) {
                const Class& c = L.classes[units[u].first];
                const long run = choose(kPoints, c.o);
                const long start = c.offset + units[u].second * run;
                PointSet mine = 0;
                bool any = false;
                for (long i = start; i < start + run; ++i) {
                    if (std::atomic_ref<uint8_t>(left[i - lo]).load(std::memory_order_relaxed) !=
                            0 ||
                        std::atomic_ref<uint8_t>(values[i]).load(std::memory_order_relaxed) !=
                            wanted)
                        continue;
                    if (!mine) mine = setOfRank(units[u].second, c.m);
                    const PointSet theirs = setOfRank(i - start, c.o);
                    const PointSet empty = kAll & ~(mine | theirs);
                    for (PointSet rest = theirs; rest; rest &= rest - 1) {
                        const int y = std::countr_zero(rest);
                        for (int k = 0; k < 8; ++k) {
                            const int x = tables().linked[y][k];
                            if (x < 0 || !(empty & bit(x))) continue;
                            const PointSet pm = (theirs & ~bit(y)) | bit(x);
                            const long pi = indexOf(pm, mine);
                            std::atomic_ref<uint8_t> count(left[pi - lo]);
                            uint8_t was = count.load(std::memory_order_relaxed);
                            while (was != 0 &&
                                   !count.compare_exchange_weak(was, qLoses ? 0 : uint8_t(was - 1),
                                                                std::memory_order_relaxed)) {
                            }
                            if (was == 0 || (!qLoses && was != 1)) continue;
                            std::atomic_ref<uint8_t>(values[pi])
                                .store(next, std::memory_order_relaxed);
                            any = true;
                        }
                    }
                }
                if (any) decidedAny.store(true, std::memory_order_relaxed);
            });
            if (!ok) return false;
            if (decidedAny.load()) {
                for (int seen = longest.load();
                     d + 1 > seen && !longest.compare_exchange_weak(seen, d + 1);) {
                }
            }
            if (talk && d % 10 == 9)
                progress(std::to_string(total) + " pawns: distance " + std::to_string(d + 1) +
                         " reached");
        }
    }
    values_ = std::move(values);
    partial_ = options.oneAgainstFour && pawns_ == 5;
    return true;
}

std::pair<int, long> MasterEndgames::longestDistance() const {
    uint8_t top = 0;
    long count = 0;
    for (uint8_t v : values_) {
        if (v > top) top = v, count = 0;
        count += v == top;
    }
    return {top == 0 ? 0 : top - 1, top == 0 ? 0 : count};
}

std::optional<EndgameValue> MasterEndgames::probe(PointSet mine, PointSet theirs) const {
    if (values_.empty() || !mine || !theirs) return std::nullopt;
    const int m = std::popcount(mine), o = std::popcount(theirs);
    if (m + o > pawns_) return std::nullopt;
    if (partial_ && m + o == 5 && m != 1 && o != 1) return std::nullopt;
    return decode(values_[indexOf(mine, theirs)]);
}

std::optional<EndgameValue> MasterEndgames::probe(const MasterPosition& p) const {
    // The tables have no place for the vela state, so a position with a vela master gets no
    // answer.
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
    // The folder is not made here: one removed while the tables were built
    // (a run's temporary data folder, taken away once it is done) must stay
    // gone. shared() makes the data folder before it starts.
    const std::filesystem::path folder =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    removeUnfinished(file);

    if (partial_) return "tables of one class only are not written to " + file.string();
    const std::uintmax_t size = sizeof(Header) + values_.size();
    if (const auto free = engine::freeBytes(folder); free && *free < size + kFreeMargin)
        return "not written to " + file.string() + ": " + std::to_string(*free) +
               " bytes free in " + folder.string() + "; they take " + std::to_string(size) +
               " and " + std::to_string(kFreeMargin) + " must stay free for the game's own saves";

    Header h{};
    std::memcpy(h.tag, kTag, sizeof kTag);
    h.version = kFormatVersion;
    h.maxPawns = uint32_t(pawns_);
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
    const std::uintmax_t size = sizeof(Header) + std::uintmax_t(layout(pawns_).total);
    const engine::FileRead read = engine::readRegularFile(file, size);
    if (read.outcome == engine::FileRead::Outcome::Missing) return LoadResult::Missing;
    if (!read) return damaged(read.error);
    const std::string& bytes = read.bytes;
    Header h{};
    if (bytes.size() < sizeof h) return damaged("shorter than its header");
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.tag, kTag, sizeof kTag) != 0 || h.version != kFormatVersion ||
        h.maxPawns != uint32_t(pawns_) || h.entries != uint64_t(layout(pawns_).total))
        return damaged("of another version or not tables at all");
    if (bytes.size() != size) return damaged("cut short");
    std::vector<uint8_t> values(bytes.begin() + sizeof h, bytes.end());
    if (checksumOf(values) != h.checksum) return damaged("its checksum does not match");
    values_ = std::move(values);
    partial_ = false;
    return LoadResult::Loaded;
}

bool MasterEndgames::loadOrBuild(const std::filesystem::path& file, const Progress& progress,
                                 const BuildOptions& options) {
    removeUnfinished(file);
    std::string why;
    const LoadResult r = load(file, &why);
    if (r == LoadResult::Loaded) return true;
    if (r == LoadResult::Damaged)
        engine::Log::warning("Master endgame tables: " + file.string() +
                             " is damaged or of another version (" + why + "); building it again");
    const auto start = std::chrono::steady_clock::now();
    if (!build(progress, options)) return false;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (const std::string failed = write(file); !failed.empty()) {
        engine::Log::warning("Master endgame tables: " + failed +
                             "; they are kept in memory for this run");
        return true;
    }
    char line[200];
    std::snprintf(line, sizeof line,
                  "Master endgame tables: %d pawns built in %.1f s on %d thread%s, %zu bytes in ",
                  pawns_, seconds, std::max(1, options.threads), options.threads > 1 ? "s" : "",
                  values_.size() + sizeof(Header));
    engine::Log::info(line + file.string());
    return true;
}

namespace {

// Makes the calling thread, and the threads it starts, yield to the game's
// own: the 5-pawn build runs for seconds on several cores while the game is
// played. On Linux a nice value belongs to the thread named by its id.
void lowerPriority() {
#ifdef __linux__
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, tid);
    if (errno == 0) ::setpriority(PRIO_PROCESS, tid, std::min(now + 10, 19));
#endif
}

// The 5-pawn build takes seconds of several cores: on Linux its threads run
// only on time no other thread wants (a thinking thread at its lower
// priority still wants it, and the game's main thread waits for that one
// to stop at every turn change).
void idlePriority() {
#ifdef __linux__
    sched_param none{};
    none.sched_priority = 0;
    if (sched_setscheduler(static_cast<pid_t>(::syscall(SYS_gettid)), SCHED_IDLE, &none) != 0)
        lowerPriority();
#endif
}

struct Shared {
    std::once_flag started;
    std::atomic<const MasterEndgames*> ready{nullptr};
    MasterEndgames tables{MasterEndgames::kBasePawns};
    MasterEndgames tables5{MasterEndgames::kMaxPawns};
    int limit = MasterEndgames::kBasePawns;
    int threads = 0;
    bool oneAgainstFour = false;
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    std::thread loader;
    void publish(const MasterEndgames* t, bool last) {
        std::lock_guard lock(mutex);
        if (t) ready.store(t);
        finished = finished || last;
        changed.notify_all();
    }
    ~Shared() {
        cancel = true;
        if (loader.joinable()) loader.join();
    }
};

Shared& sharedState() {
    static Shared s;
    return s;
}

}  // namespace

int MasterEndgames::backgroundThreads() {
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores / 2, 1, 4);
}

void MasterEndgames::setSharedLimit(int pawns, int threads, bool oneAgainstFour) {
    Shared& s = sharedState();
    s.limit = pawns;
    s.threads = threads;
    s.oneAgainstFour = oneAgainstFour;
}

int MasterEndgames::sharedLimit() {
    return sharedState().limit;
}

const MasterEndgames* MasterEndgames::shared() {
    Shared& s = sharedState();
    std::call_once(s.started, [&s] {
        if (const char* env = std::getenv("QUILLON_ENDGAME_PAWNS")) {
            if (std::string(env) == "4" || std::string(env) == "5")
                s.limit = env[0] - '0';
            else
                engine::Log::warning(
                    std::string("Master endgame tables: QUILLON_ENDGAME_PAWNS is \"") + env +
                    "\", not 4 or 5; it is ignored");
        }
        const std::filesystem::path folder = engine::StorageFolders::dataDir();
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        s.loader = std::thread([&s, folder] {
            const auto say = [](const std::string& line) {
                engine::Log::info("Master endgame tables: " + line);
            };
            lowerPriority();
            // A run that ends meanwhile stops this build too rather than wait
            // for it at exit (the tables, not ready, then answer nothing).
            const bool built4 =
                s.tables.loadOrBuild(folder / kFileName, say, {1, nullptr, &s.cancel});
            const bool more = built4 && s.limit > kBasePawns && !s.cancel;
            s.publish(&s.tables, !more);
            if (!more) return;
            idlePriority();
            const int threads = s.threads > 0 ? s.threads : backgroundThreads();
            const bool built = s.tables5.loadOrBuild(
                folder / kFileName5, say, {threads, &s.tables, &s.cancel, s.oneAgainstFour});
            if (built) say("the tables of 5 pawns are in use");
            s.publish(built ? &s.tables5 : nullptr, true);
        });
    });
    return s.ready.load();
}

const MasterEndgames& MasterEndgames::sharedWait(int pawns) {
    shared();
    Shared& s = sharedState();
    std::unique_lock lock(s.mutex);
    s.changed.wait(lock, [&] {
        const MasterEndgames* t = s.ready.load();
        return (t && t->pawns() >= pawns) || (t && s.finished);
    });
    return *s.ready.load();
}
