// How the world map bridges a jump between two outline points near the antipode, where
// neighbours on the earth can land far apart on the disc: a path along the bearings between
// them, one degree at a time.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <span>

#include "platform/model/graphics_surface.h"

using SweepPoint = platform::PixelPoint;

// The intermediate points of one sweep, in drawing order.
class SweepPath {
  public:
    // No sweep turns a whole circle, so one point per degree of a turn always fits.
    static constexpr std::size_t kCapacity = 360;

    std::span<const SweepPoint> points() const { return std::span(points_).first(count_); }
    // Room for up to n more points, as many as still fit.
    std::span<SweepPoint> extend(std::size_t n) {
        const std::size_t first = count_;
        count_ = std::min(kCapacity, count_ + n);
        return std::span(points_).subspan(first, count_ - first);
    }

  private:
    // The first count_ are the points.
    std::array<SweepPoint, kCapacity> points_;
    std::size_t count_ = 0;
};

// Both the last and the new point lie on the rim (pixel radii from the map centre): the
// outline then jumps across without drawing.
bool both_on_rim(double radius, double new_radius);

// The points between bearings last_bearing and bearing (degrees, 0 to 360) at radii passing
// evenly from radius toward new_radius, around the map centre xcenter, ycenter. The ends
// themselves are not included. Bearings outside 0 to 360 give no points.
SweepPath sweep(double last_bearing, double bearing, double radius, double new_radius);
