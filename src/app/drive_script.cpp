/*
 * Checks a JSON drive script strictly and replays it for one car at a time. parseDriveScript turns
 * the document into events in time order and stops at the first mistake, with its place in the
 * error text; loadDriveScript does the same from a file. DrivePlayback then walks those events
 * with an index that only moves forward, which works because the parser refuses events out of
 * order. It points at the script without owning it, so the script must outlive the playback.
 */
#include "app/drive_script.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/resources.h"

namespace app {

namespace {
// Indexed by the value of DriveCommand, so the order here must match the enum. The parser searches
// the same table with a fixed count of 5 and casts the index back, so a new command needs changes
// in the enum, this table, that count and the error text.
constexpr const char* kCommandNames[] = {"NextGear", "PrevGear", "ResetVehicle", "ConnectTrailer", "SwitchMainLights"};
}

const char* driveCommandName(DriveCommand c) { return kCommandNames[static_cast<int>(c)]; }

std::optional<DriveScript> parseDriveScript(const nlohmann::json& doc, const std::string& file, std::string& error) {
    auto fail = [&](const std::string& where, const std::string& what) -> std::optional<DriveScript> {
        error = file + ": " + where + ": " + what;
        return std::nullopt;
    };
    // The order of the tests matters: indexing a const JSON object with a key it lacks is
    // undefined, so contains comes first.
    if (!doc.is_object() || !doc.contains("events") || !doc["events"].is_array())
        return fail("/", "expected {\"events\": [...]}");
    DriveScript script;
    // Lies below any time, so the first event passes the order test. Events at equal times pass
    // too, and keep their order in the file.
    double last = -INFINITY;
    const auto& events = doc["events"];
    for (std::size_t i = 0; i < events.size(); ++i) {
        const std::string here = "/events/" + std::to_string(i);
        const auto& e = events[i];
        if (!e.is_object()) return fail(here, "expected an event object");
        DriveEvent ev;
        if (!e.contains("at") || !e["at"].is_number()) return fail(here + "/at", "expected the event's time in seconds");
        ev.at = e["at"].get<double>();
        if (!std::isfinite(ev.at) || ev.at < 0) return fail(here + "/at", "time must be a number >= 0");
        if (ev.at < last) return fail(here + "/at", "events must be in time order");
        last = ev.at;
        // Walks the keys that are present instead of asking for known ones, so a misspelt key is
        // an error and not silently ignored.
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& key = it.key();
            const std::string place = here + "/" + key;
            const auto& v = it.value();
            // Both ends of the range are allowed. A key that is absent leaves its optional empty,
            // which playback reads as "keep the current value".
            auto number = [&](float lo, float hi, std::optional<float>& out) -> bool {
                if (!v.is_number()) return false;
                const double x = v.get<double>();
                if (!std::isfinite(x) || x < lo || x > hi) return false;
                out = static_cast<float>(x);
                return true;
            };
            // Takes true and false as well as the numbers 0 and 1; 0.5 or the string "true" is
            // refused.
            auto flag = [&](std::optional<bool>& out) -> bool {
                if (v.is_boolean()) out = v.get<bool>();
                else if (v.is_number() && (v.get<double>() == 0 || v.get<double>() == 1)) out = v.get<double>() == 1;
                else return false;
                return true;
            };
            if (key == "at") continue;
            if (key == "Acceleration") {
                if (!number(0, 1, ev.acceleration)) return fail(place, "expected a number from 0 to 1");
            } else if (key == "BrakeReverse") {
                if (!number(0, 1, ev.brakeReverse)) return fail(place, "expected a number from 0 to 1");
            } else if (key == "Horizontal") {
                if (!number(-1, 1, ev.horizontal)) return fail(place, "expected a number from -1 to 1");
            } else if (key == "HandBrake") {
                if (!flag(ev.handBrake)) return fail(place, "expected true or false");
            } else if (key == "Boost") {
                if (!flag(ev.boost)) return fail(place, "expected true or false");
            } else if (key == "car") {
                // The range is checked on the wide type before narrowing to int. A value written
                // as 1.0 is refused, as it is not an integer in JSON terms here.
                if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() >= kMaxHeadlessCars)
                    return fail(place, "expected a car index from 0 to " + std::to_string(kMaxHeadlessCars - 1));
                ev.car = v.get<int>();
            } else if (key == "command") {
                bool found = false;
                // A value that is not a string skips the loop and ends in the same error as an
                // unknown name.
                for (int c = 0; c < 5 && v.is_string(); ++c)
                    if (v.get<std::string>() == kCommandNames[c]) {
                        ev.command = static_cast<DriveCommand>(c);
                        found = true;
                    }
                if (!found)
                    return fail(place, "expected one of NextGear, PrevGear, ResetVehicle, ConnectTrailer, SwitchMainLights");
            } else if (key == "press" || key == "release") {
                return fail(place, "key and pad events need the player input, which this run does not have");
            } else {
                return fail(place, "unknown key");
            }
        }
        script.events.push_back(ev);
    }
    return script;
}

std::optional<DriveScript> loadDriveScript(const std::string& path, std::string& error) {
    auto doc = engine::readJsonFile(path, error);
    if (!doc) return std::nullopt;
    return parseDriveScript(*doc, path, error);
}

std::vector<DriveCommand> DrivePlayback::advance(double now) {
    std::vector<DriveCommand> commands;
    const auto& events = script_->events;
    // A tiny tolerance so an event at exactly a step's time applies in that step.
    while (next_ < events.size() && events[next_].at <= now + 1e-9) {
        // The index moves on before the car is compared, so events of other cars are used up as
        // well; each car needs its own playback.
        const DriveEvent& e = events[next_++];
        if (e.car != car_) continue;
        // Only fields the event sets are overwritten. If several events fall due in one call, the
        // last value wins, while their commands are all returned.
        if (e.acceleration) values_.acceleration = *e.acceleration;
        if (e.brakeReverse) values_.brakeReverse = *e.brakeReverse;
        if (e.horizontal) values_.horizontal = *e.horizontal;
        if (e.handBrake) values_.handBrake = *e.handBrake;
        if (e.boost) values_.boost = *e.boost;
        if (e.command) commands.push_back(*e.command);
    }
    return commands;
}

}  // namespace app
