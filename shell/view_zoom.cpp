/*
 * Computes scroll offsets that bring a measured channel, or one estimated from a raw profile line,
 * into view on the zoomed picture.
 */
#include "shell/view_zoom.h"

#include <algorithm>
#include <vector>

#include "measure/numbers.h"

ScrollTarget ChannelScroll(const TChannel& channel, int zoom, int areaWidth) {
  ScrollTarget t;
  // E.g. spunkt 300, zoom 2, areaWidth 800 give 600 - 400 = 200, which puts the centre column
  // mid-area.
  t.horizontal = channel.spunkt * zoom - areaWidth / 2;
  t.vertical = Round((channel.spunkt * channel.tm + channel.tc) * zoom) - 100;
  return t;
}

ScrollTarget ProfileScroll(const TProfileLine& line, int zoom, int areaWidth) {
  std::vector<int> rows;
  for (int x = 0; x < 1280; ++x) {
    if (line[x] > 0) rows.push_back(line[x]);
  }
  TChannel centre;
  centre.spunkt = 640;
  centre.tc = 512;
  if (!rows.empty()) {
    std::nth_element(rows.begin(), rows.begin() + rows.size() / 2, rows.end());
    const int surface = rows[rows.size() / 2];
    const int deepest = *std::max_element(rows.begin(), rows.end());
    // Only columns deeper than halfway between the median surface and the deepest row count as
    // channel; their mean column becomes spunkt.
    const int half = surface + (deepest - surface) / 2;
    long long sum = 0;
    int count = 0;
    for (int x = 0; x < 1280; ++x) {
      if (line[x] > 0 && line[x] > half) {
        sum += x;
        ++count;
      }
    }
    if (count > 0) centre.spunkt = static_cast<int>(sum / count);
    centre.tc = surface;
  }
  return ChannelScroll(centre, zoom, areaWidth);
}
