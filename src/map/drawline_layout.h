// Where drawline puts its texts, by the exact bearing (not the rounded text).
#pragma once

namespace drawline_layout {

// settextjustify arguments: horizontal 0 left, 1 centre, 2 right; vertical 0 bottom,
// 1 centre, 2 top.
struct TextAnchor {
    int horizontal;
    int vertical;
    bool operator==(const TextAnchor&) const = default;
};

inline constexpr TextAnchor kCentreBottom{1, 0};  // text above the point
inline constexpr TextAnchor kLeftMiddle{0, 1};    // text to its right
inline constexpr TextAnchor kCentreTop{1, 2};     // text below it
inline constexpr TextAnchor kRightMiddle{2, 1};   // text to its left

// The bearing text sits outside the rim, on the side the pointer faces.
constexpr TextAnchor bearing_text_anchor(double bearing) {
    if ((bearing >= 0.0 && bearing < 45.0) || bearing >= 315.0) {
        return kCentreBottom;
    }
    if (bearing >= 45.0 && bearing < 135.0) {
        return kLeftMiddle;
    }
    if (bearing >= 135.0 && bearing < 225.0) {
        return kCentreTop;
    }
    return kRightMiddle;
}

// A destination in the lower half of the map has the line running down from the centre, so
// both callsigns go on the other side: home above the centre, destination below its dot.
constexpr bool destination_below(double bearing) {
    return bearing > 90.0 && bearing < 270.0;
}

}  // namespace drawline_layout
