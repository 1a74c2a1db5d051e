/*
 * Builds the chart as a single SVG string and, on request, writes it to a file. The time span is
 * found first, because the minute labels and the curves both divide by it. Then come the title,
 * the axes and the labels, and last a table of series is walked, each one adding its own curve and
 * legend entry. The text grows in drawing order, so later shapes lie over earlier ones.
 */
#include "app/timeline_chart.hpp"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>

namespace app {

namespace {

// The legend has two columns under the plot: names with their peaks run long ("customers served
// (max 1234.0)"), and beside the plot they ran off the picture.
constexpr double kWidth = 800, kHeight = 450, kLeft = 60, kRight = 30, kTop = 30, kBottom = 90;
constexpr double kLegendColumn = 340;

// The drawing loop knows a series only through `value`, so a new curve needs just a new table row.
// Name and colour go into the SVG unescaped and must hold no markup characters.
struct Series {
  const char* name;
  const char* colour;
  std::function<double(const TimelinePoint&)> value;
};

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

}  // namespace

std::string TimelineSvg(const std::vector<TimelinePoint>& points) {
  const Series series[] = {
      {"balance", "#2e8b57", [](const TimelinePoint& p) { return double(p.balance); }},
      {"customers served", "#d2691e", [](const TimelinePoint& p) { return double(p.served); }},
      {"sites built", "#4169e1", [](const TimelinePoint& p) { return double(p.sitesBuilt); }},
      {"upgrade levels", "#c71585", [](const TimelinePoint& p) { return double(p.upgradeLevels); }},
  };
  const double plotW = kWidth - kLeft - kRight, plotH = kHeight - kTop - kBottom;
  // Starting at 1 keeps the divisions below valid for an empty timeline or a lone point at minute
  // 0.
  double lastMinute = 1;
  for (const TimelinePoint& p : points) lastMinute = std::max(lastMinute, p.minute);

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(kWidth) + "\" height=\"" +
                    Number(kHeight) + "\" font-family=\"sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
  svg +=
      "<text x=\"" + Number(kLeft) + "\" y=\"18\" font-size=\"14\">Salon run, per simulated minute</text>\n";
  // Axes, with a tick a minute (or every fifth one on long runs).
  svg += "<line x1=\"" + Number(kLeft) + "\" y1=\"" + Number(kTop + plotH) + "\" x2=\"" +
         Number(kLeft + plotW) + "\" y2=\"" + Number(kTop + plotH) + "\" stroke=\"black\"/>\n";
  svg += "<line x1=\"" + Number(kLeft) + "\" y1=\"" + Number(kTop) + "\" x2=\"" + Number(kLeft) + "\" y2=\"" +
         Number(kTop + plotH) + "\" stroke=\"black\"/>\n";
  // A run of 20 minutes still has every minute labelled; one of 23 gets 0, 5, 10, 15 and 20.
  const int step = lastMinute > 20 ? 5 : 1;
  for (int m = 0; m <= int(lastMinute); m += step) {
    const double x = kLeft + plotW * m / lastMinute;
    svg += "<text x=\"" + Number(x) + "\" y=\"" + Number(kTop + plotH + 16) + "\" text-anchor=\"middle\">" +
           std::to_string(m) + "</text>\n";
  }
  svg += "<text x=\"" + Number(kLeft + plotW / 2) + "\" y=\"" + Number(kTop + plotH + 30) +
         "\" text-anchor=\"middle\">minutes</text>\n";

  int entry = 0;
  for (const Series& s : series) {
    const double legendX = kLeft + kLegendColumn * (entry % 2);
    // Entries fill the rows in pairs: 0 and 1 at y 408, 2 and 3 at y 428, inside the height of
    // 450. A fifth would land at 448, on the bottom edge.
    const double legendY = kTop + plotH + 48 + 20 * (entry / 2);
    ++entry;
    double peak = 0;
    for (const TimelinePoint& p : points) peak = std::max(peak, s.value(p));
    // The plot is 330 high, so with a peak of 200 a value of 50 is drawn 82.5 above the axis, at y
    // 277.5. A series that never rises above zero gets scale 0 and lies flat on the axis.
    const double scale = peak > 0 ? plotH / peak : 0;
    std::string line;
    for (const TimelinePoint& p : points)
      line += Number(kLeft + plotW * p.minute / lastMinute) + "," +
              Number(kTop + plotH - s.value(p) * scale) + " ";
    if (!line.empty())
      svg += "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"" + std::string(s.colour) + "\" points=\"" +
             line + "\"/>\n";
    svg += "<rect x=\"" + Number(legendX) + "\" y=\"" + Number(legendY - 6) +
           "\" width=\"12\" height=\"4\" fill=\"" + s.colour + "\"/>\n";
    svg += "<text x=\"" + Number(legendX + 18) + "\" y=\"" + Number(legendY) + "\">" + s.name + " (max " +
           Number(peak) + ")</text>\n";
  }
  svg += "</svg>\n";
  return svg;
}

bool WriteTimelineSvg(const std::string& path, const std::vector<TimelinePoint>& points, std::string* error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // A failed open skips the drawing and falls through to the check below, which reports it.
  if (out) out << TimelineSvg(points);
  if (!out) {
    if (error) *error = path + ": cannot write the chart";
    return false;
  }
  return true;
}

}  // namespace app
