#pragma once
// The report's page: one HTML file with Chart.js (Debian's libjs-chart.js) and the
// data inlined, so that it opens anywhere offline. Once every chart has drawn, the
// page's title says "Sandbox report: N charts drawn" and each canvas carries
// data-drawn="yes" when it holds any painted pixel; a script error turns the title
// into "Sandbox report: error: ...".

#include <string>

#include <nlohmann/json.hpp>

#include "app/report.h"

namespace app {

inline constexpr const char* kChartJsPath = "/usr/share/javascript/chart.js/chart.min.js";

nlohmann::json reportJson(const ReportData& data);
std::string reportPage(const ReportData& data, const std::string& chartJs);
bool writeReportPage(const std::string& path, const ReportData& data, std::string& error);

}  // namespace app
