#pragma once
// The run's timeline drawn as a line chart (`--chart FILE.svg`), so a designer balancing the
// economy can see how a run went instead of reading its report.
//
// One line per series, each scaled to its own maximum (a balance in the thousands and three
// sites built would otherwise never share a chart), with the maximum written beside the series
// name in the legend. The x axis is simulated minutes.
#include <string>
#include <vector>

namespace app {

struct TimelinePoint {
  double minute = 0;
  long long balance = 0;
  int served = 0;
  int sitesBuilt = 0;
  int upgradeLevels = 0;
};

// The whole SVG document. An empty timeline still gives a valid, empty chart.
std::string TimelineSvg(const std::vector<TimelinePoint>& points);

// False with a message naming the file when it cannot be written.
bool WriteTimelineSvg(const std::string& path, const std::vector<TimelinePoint>& points, std::string* error);

}  // namespace app
