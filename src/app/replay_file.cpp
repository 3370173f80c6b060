/*
 * Turns a Replay into bytes and back, and stores those bytes on disk. Writing runs from
 * encodeReplay through Writer to a temporary file that is then renamed; reading checks the file's
 * size, loads it whole and hands it to decodeReplay, which pulls fields through Reader. The two
 * codecs must name the same fields in the same order and widths, since nothing in the data labels
 * them. Decoding also checks the ranges and indexes that playback relies on, so a Replay it
 * returns can be used without repeating those checks.
 */
#include "app/replay_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace app {

namespace {

constexpr char kEndMark[4] = {'E', 'N', 'D', '!'};
constexpr std::size_t kMaxString = 4096;
constexpr std::uintmax_t kMaxFileBytes = 1ull << 30;  // hours of a window run are a few megabytes
// Packed sizes as encodeReplay writes them, not sizeof of the structs, which may hold padding. A
// control is 4 + 1 + 3 * 4 + 1 = 18 bytes. They must change together with the record layout,
// because Reader::count relies on them.
constexpr std::size_t kFrameRunBytes = 12, kControlBytes = 18, kCommandBytes = 11, kHashBytes = 8;

class Writer {
public:
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const std::uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    // The argument's type sets the width on disk, which is why encodeReplay casts sizes and enums
    // explicitly. T must be a plain value that can be copied byte by byte.
    template <class T>
    void value(T v) {
        std::uint8_t b[sizeof(T)];
        std::memcpy(b, &v, sizeof(T));  // the machines we build for are little-endian
        bytes(b, sizeof(T));
    }
    void text(const std::string& s) {
        value(static_cast<std::uint32_t>(s.size()));
        bytes(s.data(), s.size());
    }
    std::vector<std::uint8_t> out;
};

// Walks the caller's buffer by reference, so that buffer must outlive the reader. The position
// never passes the end, which keeps the subtraction in left() from wrapping.
class Reader {
public:
    explicit Reader(const std::vector<std::uint8_t>& b) : b_(b) {}
    std::size_t left() const { return b_.size() - at_; }
    bool bytes(void* p, std::size_t n) {
        // A read that does not fit takes nothing and leaves both the target and the position as
        // they were.
        if (left() < n) return false;
        std::memcpy(p, b_.data() + at_, n);
        at_ += n;
        return true;
    }
    template <class T>
    bool value(T& v) {
        return bytes(&v, sizeof(T));
    }
    bool text(std::string& s) {
        std::uint32_t n = 0;
        // The length is checked before the string is built, so a damaged length cannot cause a
        // large allocation or a read past the buffer.
        if (!value(n) || n > kMaxString || left() < n) return false;
        s.assign(reinterpret_cast<const char*>(b_.data() + at_), n);
        at_ += n;
        return true;
    }
    // A count is believed only when its records fit in what is left of the file.
    bool count(std::uint32_t& n, std::size_t recordBytes) { return value(n) && static_cast<std::uint64_t>(n) * recordBytes <= left(); }

private:
    const std::vector<std::uint8_t>& b_;
    std::size_t at_ = 0;
};

// The lower bound is the caller's, so the range is lo to 1; the controls pass -1. NaN and
// infinities are refused.
bool finite01(float v, float lo) { return std::isfinite(v) && v >= lo && v <= 1.0f; }

}  // namespace

// One car in split screen gives 2 slots, four cars give 4 with or without it.
std::uint32_t replaySlots(const ReplayHeader& h) { return std::max<std::uint32_t>(h.cars, h.split ? 2 : 1); }

std::uint64_t Replay::frameCount() const {
    std::uint64_t n = 0;
    for (const auto& r : frames) n += r.frames;
    return n;
}

double Replay::gameSeconds() const {
    double s = 0;
    // A run of 100 frames of 0.02 s at time scale 0.5 adds 1 second. The cast makes the whole
    // product double, so long runs do not lose precision.
    for (const auto& r : frames) s += static_cast<double>(r.frames) * r.frameTime * r.timeScale;
    return s;
}

std::vector<std::uint8_t> encodeReplay(const Replay& r) {
    Writer w;
    w.bytes(kReplayMagic, sizeof kReplayMagic);
    w.value(kReplayFormatVersion);
    const ReplayHeader& h = r.header;
    w.text(h.programVersion);
    w.text(h.scene);
    w.value(h.sceneContentHash);
    w.text(h.car);
    w.value(h.cars);
    // Scripted is bit 1 and split is bit 2, so both together give 3, the highest value
    // decodeReplay accepts.
    w.value(static_cast<std::uint8_t>((h.scripted ? 1 : 0) | (h.split ? 2 : 0)));
    w.value(h.seed);
    w.value(h.fixedStep);
    w.value(h.hashInterval);
    w.value(h.startTime);
    w.value(h.startFixedTime);
    w.value(static_cast<std::uint32_t>(r.frames.size()));
    for (const auto& f : r.frames) {
        w.value(f.frames);
        w.value(f.frameTime);
        w.value(f.timeScale);
    }
    w.value(static_cast<std::uint32_t>(r.controls.size()));
    for (const auto& c : r.controls) {
        w.value(c.step);
        w.value(c.slot);
        w.value(c.values.acceleration);
        w.value(c.values.brakeReverse);
        w.value(c.values.horizontal);
        w.value(static_cast<std::uint8_t>((c.values.handBrake ? 1 : 0) | (c.values.boost ? 2 : 0)));
    }
    w.value(static_cast<std::uint32_t>(r.commands.size()));
    for (const auto& c : r.commands) {
        w.value(c.frame);
        w.value(c.step);
        w.value(static_cast<std::uint8_t>(c.stage));
        w.value(c.slot);
        // Both kinds of command share one byte, and the stage written before it tells the reader
        // which enum it belongs to.
        w.value(c.stage == CommandStage::Frame ? static_cast<std::uint8_t>(c.session) : static_cast<std::uint8_t>(c.command));
    }
    w.value(static_cast<std::uint32_t>(r.hashes.size()));
    for (std::uint64_t hash : r.hashes) w.value(hash);
    w.bytes(kEndMark, sizeof kEndMark);
    // A member is not moved out by a plain return, so without the move the whole buffer would be
    // copied.
    return std::move(w.out);
}

std::optional<Replay> decodeReplay(const std::vector<std::uint8_t>& bytes, std::string& error) {
    Reader in(bytes);
    auto fail = [&error](const std::string& why) -> std::optional<Replay> {
        error = why;
        return std::nullopt;
    };
    char magic[sizeof kReplayMagic];
    if (!in.bytes(magic, sizeof magic) || std::memcmp(magic, kReplayMagic, sizeof magic) != 0) return fail("not a replay file");
    std::uint16_t format = 0;
    if (!in.value(format)) return fail("the header is cut short");
    // Checked before the other fields are read, because their layout depends on the format.
    if (format != kReplayFormatVersion)
        return fail("replay format " + std::to_string(format) + ", this program reads format " + std::to_string(kReplayFormatVersion));
    Replay r;
    ReplayHeader& h = r.header;
    std::uint8_t flags = 0;
    if (!in.text(h.programVersion) || !in.text(h.scene) || !in.value(h.sceneContentHash) || !in.text(h.car) || !in.value(h.cars) ||
        !in.value(flags) || !in.value(h.seed) || !in.value(h.fixedStep) || !in.value(h.hashInterval) ||
        !in.value(h.startTime) || !in.value(h.startFixedTime))
        return fail("the header is cut short or holds an over-long name");
    h.scripted = flags & 1;
    h.split = flags & 2;
    // Playback divides by the hash interval, so zero must be stopped here. The finite checks are
    // needed because NaN would slip through the comparisons with the limits.
    if (flags > 3 || h.cars == 0 || h.cars > static_cast<std::uint32_t>(kMaxHeadlessCars) || h.hashInterval == 0 || !std::isfinite(h.fixedStep) ||
        h.fixedStep < 0.0001f || h.fixedStep > 1.0f || !std::isfinite(h.startTime) || !std::isfinite(h.startFixedTime) ||
        h.startFixedTime > h.startTime || h.startTime < 0 || h.startFixedTime < 0)
        return fail("the header holds values out of range");

    const std::uint32_t slots = replaySlots(h);
    std::uint32_t n = 0;
    // Once count succeeds, the bytes of its n records are known to be there. That bounds the
    // resize by the file's size and lets the loop ignore the results of value; the same holds for
    // the three lists below.
    if (!in.count(n, kFrameRunBytes)) return fail("the frame count runs past the end of the file");
    r.frames.resize(n);
    for (auto& f : r.frames) {
        in.value(f.frames);
        in.value(f.frameTime);
        in.value(f.timeScale);
        if (!std::isfinite(f.frameTime) || f.frameTime < 0 || f.frameTime > 1.0f || !std::isfinite(f.timeScale) || f.timeScale < 0 ||
            f.timeScale > 100.0f)
            return fail("a frame time or time scale is out of range");
    }
    if (!in.count(n, kControlBytes)) return fail("the control count runs past the end of the file");
    r.controls.resize(n);
    std::uint32_t lastStep = 0;
    for (auto& c : r.controls) {
        std::uint8_t bits = 0;
        in.value(c.step);
        in.value(c.slot);
        in.value(c.values.acceleration);
        in.value(c.values.brakeReverse);
        in.value(c.values.horizontal);
        in.value(bits);
        c.values.handBrake = bits & 1;
        c.values.boost = bits & 2;
        // Playback walks the controls with a cursor that stops at the first later step, so steps
        // may repeat, as for two slots changing at once, but not go back. The slot is used there
        // as an index and must be below the slot count.
        if (c.step < lastStep || c.slot >= slots || bits > 3 || !finite01(c.values.acceleration, -1.0f) ||
            !finite01(c.values.brakeReverse, -1.0f) || !finite01(c.values.horizontal, -1.0f))
            return fail("a control record is out of order or out of range");
        lastStep = c.step;
    }
    if (!in.count(n, kCommandBytes)) return fail("the command count runs past the end of the file");
    r.commands.resize(n);
    for (auto& c : r.commands) {
        std::uint8_t stage = 0, command = 0;
        in.value(c.frame);
        in.value(c.step);
        in.value(stage);
        in.value(c.slot);
        in.value(command);
        // Stage 3 is CommandStage::Frame, whose byte is a SessionCommand; the other stages hold a
        // DriverCommand. The limit has to match the enum the byte is cast to below.
        const int commands = stage == 3 ? kSessionCommandCount : vehicle::kDriverCommandCount;
        if (stage > 3 || command >= commands || c.slot >= slots) return fail("a command record is out of range");
        c.stage = static_cast<CommandStage>(stage);
        if (c.stage == CommandStage::Frame) c.session = static_cast<SessionCommand>(command);
        else c.command = static_cast<vehicle::DriverCommand>(command);
    }
    if (!in.count(n, kHashBytes)) return fail("the state hash count runs past the end of the file");
    r.hashes.resize(n);
    for (auto& hash : r.hashes) in.value(hash);
    char end[sizeof kEndMark];
    if (!in.bytes(end, sizeof end) || std::memcmp(end, kEndMark, sizeof end) != 0) return fail("the file is cut short (no end mark)");
    // Trailing bytes mean the counts and the contents disagree, so the file is refused even though
    // each list was read.
    if (in.left() != 0) return fail("bytes follow the end mark");
    return r;
}

bool writeReplayFile(const std::string& path, const Replay& replay, std::string& error) {
    const std::vector<std::uint8_t> bytes = encodeReplay(replay);
    // Written aside and renamed, so a crash never leaves half a replay under the name.
    const std::string temp = path + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes what is still buffered, so the test after it also sees a late failure
        // such as a full disk. The file must be closed before the rename as well.
        out.close();
        if (!out) {
            std::error_code ec;
            std::filesystem::remove(temp, ec);
            error = "cannot write the replay " + path;
            return false;
        }
    }
    std::error_code ec;
    // Replaces an earlier replay of that name in one step.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        error = "cannot write the replay " + path + ": " + ec.message();
        return false;
    }
    return true;
}

std::optional<Replay> readReplayFile(const std::string& path, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "replay " + path + ": no such file";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, ec);
    // The limit is 1 GiB and is tested before the contents are loaded into memory.
    if (ec || size > kMaxFileBytes) {
        error = "replay " + path + ": " + (ec ? ec.message() : std::string("larger than any replay"));
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration. A file that
    // cannot be opened gives an empty buffer, which decodeReplay refuses.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto replay = decodeReplay(bytes, error);
    if (!replay) error = "replay " + path + ": " + error;
    return replay;
}

}  // namespace app
