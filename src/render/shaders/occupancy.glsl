// The side of the square of pixels that one texel of the occupancy map stands for; targets.cpp sizes the map by it.
const int kOccupancyBlockPx = 12;
