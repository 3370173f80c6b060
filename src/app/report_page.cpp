/*
 * Builds the report's page in steps: the measurements become one JSON object, which is set into an
 * HTML text with the chart library and kScript, and that text goes to a file. In the browser
 * kScript parses the JSON back out of the report-data element and draws onto canvases found by id.
 * The JSON keys and canvas ids written in C++ are thus a contract with kScript: a name changed on
 * one side has to change on the other.
 */
#include "app/report_page.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace app {

namespace {

// Gives [time, value] pairs, which xy() in the script turns into chart points. `second` picks b
// over a: a point with t 1, a 20 and b 3000 gives [1, 20] or [1, 3000]. Starting from array()
// keeps an empty trace an empty list; a default json would be null, and xy() would fail on it.
nlohmann::json trace(const std::vector<TracePoint>& points, bool second) {
    nlohmann::json out = nlohmann::json::array();
    for (const auto& p : points) out.push_back({p.t, second ? p.b : p.a});
    return out;
}

// Everything the page's script draws from, in one object.
constexpr const char* kScript = R"JS(
(function () {
  const data = JSON.parse(document.getElementById('report-data').textContent);
  const colours = ['#e4572e', '#29335c', '#17bebb', '#ffc914', '#76b041', '#8e44ad', '#2e86de', '#7f8c8d'];
  const charts = [];
  function xy(points) { return points.map(p => ({x: p[0], y: p[1]})); }
  function line(id, title, xLabel, yLabel, sets, extra) {
    const options = {animation: false, responsive: false, parsing: false,
      plugins: {title: {display: true, text: title}, legend: {position: 'bottom'}},
      scales: {x: {type: 'linear', title: {display: true, text: xLabel}}, y: {title: {display: true, text: yLabel}}},
      elements: {point: {radius: 0}, line: {borderWidth: 1.5}}};
    if (extra) extra(options);
    charts.push(new Chart(document.getElementById(id), {type: 'line', data: {datasets: sets}, options: options}));
  }
  function set(label, points, i, axis) {
    return {label: label, data: points, borderColor: colours[i % colours.length], backgroundColor: colours[i % colours.length],
            yAxisID: axis || 'y', showLine: true};
  }
  const f = data.figures;
  line('launch', 'Launch: speed and engine speed at full throttle', 's', 'km/h',
       f.flatMap((c, i) => [set(c.car + ' km/h', xy(c.launch.speed), i), set(c.car + ' rpm', xy(c.launch.rpm), i + 4, 'rpm')]),
       o => { o.scales.rpm = {position: 'right', title: {display: true, text: 'rpm'}, grid: {drawOnChartArea: false}}; });
  line('braking', 'Braking from 100 km/h: deceleration', 's', 'g', f.map((c, i) => set(c.car, xy(c.braking), i)));
  line('skidpad', 'Skidpad (40 m circle): lateral acceleration', 's', 'g', f.map((c, i) => set(c.car, xy(c.skidpad), i)));
  data.turns.forEach((t, k) => {
    line('turn' + k, 'Hand-brake turn at 60 km/h, ' + t.car + ': sideways slip per wheel', 's', 'slip',
         t.wheels.map((w, i) => set(w, t.t.map((x, j) => ({x: x, y: t.slip[i][j]})), i)));
  });
  const cars = [...new Set(data.crashes.map(c => c.car))];
  const crashSets = key => cars.map((car, i) => Object.assign(set(car, data.crashes.filter(c => c.car === car)
      .map(c => ({x: c.impactSpeed, y: c[key]})), i), {pointRadius: 5}));
  line('dents', 'Crash-test wall: deepest dent against impact speed', 'impact speed, m/s', 'm', crashSets('dentDepth'));
  line('parts', 'Crash-test wall: parts lost against impact speed', 'impact speed, m/s', 'parts', crashSets('partsLost'));
  const race = data.race;
  const laps = Math.max(0, ...race.racers.map(r => r.laps.length));
  charts.push(new Chart(document.getElementById('laps'), {type: 'bar',
    data: {labels: race.racers.map(r => r.name + ' (' + r.vehicle + ')'),
           datasets: [...Array(laps).keys()].map(i => ({label: 'lap ' + (i + 1), data: race.racers.map(r => r.laps[i] || null),
                                                       backgroundColor: colours[i % colours.length]}))},
    options: {animation: false, responsive: false,
              plugins: {title: {display: true, text: race.laps + '-lap race on ' + race.scene + ': lap times'}, legend: {position: 'bottom'}},
              scales: {y: {title: {display: true, text: 's'}}}}}));
  const tr = race.trace;
  line('trace', 'Second lap of ' + tr.racer + ' (' + tr.vehicle + ') against the point-mass reference', 'm along the racing line', 'km/h',
       [set(tr.racer, tr.distance.map((d, i) => ({x: d, y: tr.speed[i]})), 0), set('point mass', tr.distance.map((d, i) => ({x: d, y: tr.reference[i]})), 1)]);
  let drawn = 0;
  for (const canvas of document.querySelectorAll('canvas')) {
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let painted = false;
    for (let i = 3; i < pixels.length; i += 4) if (pixels[i] !== 0) { painted = true; break; }
    canvas.dataset.drawn = painted ? 'yes' : 'no';
    if (painted) ++drawn;
  }
  if (!document.title.includes('error')) document.title = 'Sandbox report: ' + drawn + ' charts drawn';
})();
)JS";

// Works for text between tags only, since quotes pass through unchanged and could end an attribute
// value. The input is read once, character by character, so the ampersand of a replacement is not
// escaped again.
std::string escapeHtml(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

}  // namespace

// The lists start as explicit arrays so that a report without turns or crashes still gives the
// script something it can loop over, not null.
nlohmann::json reportJson(const ReportData& data) {
    nlohmann::json j;
    j["figures"] = nlohmann::json::array();
    // The launch trace is split into two curves over the same times, a as speed and b as rpm.
    // Braking plots b and the skidpad a, so a swapped flag would draw the wrong quantity without
    // any error.
    for (const auto& f : data.figures)
        j["figures"].push_back({{"car", f.car},
                                {"zeroTo100", f.zeroTo100},
                                {"brakingDistance", f.brakingDistance},
                                {"topSpeed", f.topSpeed},
                                {"skidpadG", f.skidpadG},
                                {"launch", {{"speed", trace(f.launch, false)}, {"rpm", trace(f.launch, true)}}},
                                {"braking", trace(f.braking, true)},
                                {"skidpad", trace(f.skidpad, false)}});
    j["turns"] = nlohmann::json::array();
    // slip is indexed by wheel, then by sample: the script pairs slip[i][j] with t[j], so a
    // wheel's list needs an entry for each time in t.
    for (const auto& t : data.turns) j["turns"].push_back({{"car", t.car}, {"wheels", t.wheels}, {"t", t.t}, {"slip", t.slip}});
    j["crashes"] = nlohmann::json::array();
    for (const auto& c : data.crashes)
        j["crashes"].push_back({{"car", c.car},
                                {"targetSpeed", c.targetSpeed},
                                {"impactSpeed", c.impactSpeed},
                                {"dentDepth", c.dentDepth},
                                {"partsLost", c.partsLost}});
    // Lap lists may differ in length. The script makes as many bar groups as the longest list has
    // laps and fills gaps with null, so a racer with 2 laps beside one with 3 has no third bar.
    nlohmann::json racers = nlohmann::json::array();
    for (const auto& r : data.race.order)
        racers.push_back({{"name", r.name}, {"vehicle", r.vehicle}, {"laps", r.laps}, {"finished", r.finished}, {"total", r.finishTime}});
    nlohmann::json references = nlohmann::json::array();
    for (const auto& r : data.race.references) references.push_back({{"vehicle", r.vehicle}, {"lapTime", r.lap.time}});
    // The trace's distance, speed and reference run in parallel: the script takes entry i of each
    // for one place on the line.
    j["race"] = {{"scene", data.raceScene},
                 {"laps", data.race.laps},
                 {"racers", racers},
                 {"references", references},
                 {"trace",
                  {{"racer", data.trace.racer},
                   {"vehicle", data.trace.vehicle},
                   {"distance", data.trace.distance},
                   {"speed", data.trace.speed},
                   {"reference", data.trace.reference}}}};
    return j;
}

std::string reportPage(const ReportData& data, const std::string& chartJs) {
    // JSON reads an escaped slash as a plain one, so the replacement below leaves the parsed data
    // the same. It turns two characters into three, hence the step of 3 past the new text.
    std::string json = reportJson(data).dump();
    // Inside a script element only "</" could end it early.
    for (std::size_t at = 0; (at = json.find("</", at)) != std::string::npos; at += 3) json.replace(at, 2, "<\\/");
    std::ostringstream s;
    // The error handler stands in the first script so that it also catches failures while the
    // chart library loads. kScript leaves a title that already says "error" alone.
    s << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Sandbox report</title>\n"
      << "<script>window.onerror = function (m) { document.title = 'Sandbox report: error: ' + m; };</script>\n"
      << "<style>body{font-family:sans-serif;margin:24px;background:#fafafa;color:#222}"
         "canvas{display:inline-block!important;vertical-align:top;background:#fff;border:1px solid #ddd;margin:8px}table{border-collapse:collapse}"
         "td,th{border:1px solid #ccc;padding:4px 10px;text-align:right}</style></head><body>\n"
      << "<h1>Road tests, crashes and a race</h1>\n<table><tr><th>car</th><th>0-100 km/h</th><th>100-0 km/h</th>"
         "<th>top speed</th><th>skidpad</th></tr>\n";
    char row[256];
    for (const auto& f : data.figures) {
        // The escaped name is a temporary that lives until the end of this statement, long enough
        // for snprintf to read its c_str().
        std::snprintf(row, sizeof row, "<tr><td>%s</td><td>%.2f s</td><td>%.1f m</td><td>%.1f km/h</td><td>%.2f g</td></tr>\n",
                      escapeHtml(f.car).c_str(), f.zeroTo100, f.brakingDistance, f.topSpeed, f.skidpadG);
        s << row;
    }
    s << "</table>\n";
    // The size set here is the size drawn, because the script turns responsive sizing off.
    auto canvas = [&s](const std::string& id) { s << "<canvas id=\"" << id << "\" width=\"560\" height=\"320\"></canvas>\n"; };
    s << "<h2>Road tests</h2>\n";
    for (const char* id : {"launch", "braking", "skidpad"}) canvas(id);
    // Ids count from 0 like the script's index k: two turns need turn0 and turn1.
    for (std::size_t i = 0; i < data.turns.size(); ++i) canvas("turn" + std::to_string(i));
    s << "<h2>Crash series</h2>\n";
    canvas("dents");
    canvas("parts");
    s << "<h2>Race</h2>\n";
    canvas("laps");
    canvas("trace");
    // These scripts run as the browser reaches them, so the data and canvases must already be in
    // the page, and the library must come before kScript, which calls Chart.
    s << "<script id=\"report-data\" type=\"application/json\">" << json << "</script>\n"
      << "<script>" << chartJs << "</script>\n<script>" << kScript << "</script>\n</body></html>\n";
    return s.str();
}

bool writeReportPage(const std::string& path, const ReportData& data, std::string& error) {
    // The library is read before the output is opened, so when it is missing an earlier report at
    // `path` is not truncated.
    std::ifstream in(kChartJsPath, std::ios::binary);
    if (!in) {
        error = std::string("no Chart.js at ") + kChartJsPath + " (Debian's libjs-chart.js; scripts/setup installs it)";
        return false;
    }
    // The parentheses round the first argument keep this from being parsed as a function
    // declaration.
    const std::string chartJs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << reportPage(data, chartJs);
    // Closing flushes what is still buffered, so the test below covers a failed open, a failed
    // write and a failed last flush.
    out.close();
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace app
