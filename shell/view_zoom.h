#pragma once

// The zoomed result picture: its size, where it scrolls to after a
// measurement, and the pixel under the mouse.

#include "measure/records.h"

struct ScrollTarget {
  int horizontal = 0;
  int vertical = 0;
};

// The channel in view: centre column at the middle of the area, the surface
// 100 rows below the top.
ScrollTarget ChannelScroll(const TChannel& channel, int zoom, int areaWidth);

// The channel of a picture not analysed yet (a loaded tool image) in view as
// ChannelScroll puts it, found in its profile line: the surface is the
// median row of the lit columns, the channel the middle of the columns
// deeper than half its depth. Without a lit column: the picture's centre.
ScrollTarget ProfileScroll(const TProfileLine& line, int zoom, int areaWidth);

// Image pixel under the mouse at (x, y) on the zoomed picture.
inline int ImagePixel(int position, int zoom) { return zoom > 0 ? position / zoom : position; }
