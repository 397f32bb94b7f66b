#include "wallmap/labels.h"

#include <algorithm>
#include <array>
#include <cmath>

bool overlap(const LabelBox& a, const LabelBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool segment_meets_box(PagePoint a, PagePoint b, const LabelBox& box) {
    // Liang-Barsky: clip the segment's parameter range to the box's four sides.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const std::array<std::array<double, 2>, 4> sides{{
        {-dx, a.x - box.left},
        {dx, box.right - a.x},
        {-dy, a.y - box.top},
        {dy, box.bottom - a.y},
    }};
    for (const auto& [p, q] : sides) {
        if (p == 0.0) {
            if (q < 0.0) {
                return false;
            }
            continue;
        }
        const double t = q / p;
        if (p < 0.0) {
            t0 = std::max(t0, t);
        } else {
            t1 = std::min(t1, t);
        }
        if (t0 > t1) {
            return false;
        }
    }
    return true;
}

bool LabelSpace::overlaps_taken(const LabelBox& box) const {
    for (const LabelBox& other : taken_) {
        if (overlap(box, other)) {
            return true;
        }
    }
    return false;
}

bool LabelSpace::is_free(const LabelBox& box) const {
    for (const PagePoint corner :
         {PagePoint{box.left, box.top}, PagePoint{box.right, box.top},
          PagePoint{box.left, box.bottom}, PagePoint{box.right, box.bottom}}) {
        if (std::hypot(corner.x - centre_.x, corner.y - centre_.y) > radius_) {
            return false;
        }
    }
    return !overlaps_taken(box);
}

std::optional<LabelBox> LabelSpace::place(PagePoint at, double width_mm, double height_mm,
                                          double gap_mm) {
    const double w = width_mm, h = height_mm, g = gap_mm;
    // Left top corners of the candidate spots, in order of preference.
    const std::array<PagePoint, 8> spots = {{
        {at.x + g, at.y - h / 2},      // right
        {at.x - g - w, at.y - h / 2},  // left
        {at.x - w / 2, at.y - g - h},  // above
        {at.x - w / 2, at.y + g},      // below
        {at.x + g, at.y - g - h},      // above right
        {at.x - g - w, at.y - g - h},  // above left
        {at.x + g, at.y + g},          // below right
        {at.x - g - w, at.y + g},      // below left
    }};
    for (const PagePoint& spot : spots) {
        const LabelBox box{spot.x, spot.y, spot.x + w, spot.y + h};
        if (is_free(box)) {
            taken_.push_back(box);
            return box;
        }
    }
    return std::nullopt;
}
