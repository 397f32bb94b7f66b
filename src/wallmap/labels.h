// Places text labels on the map without letting them overlap: each label tries a few spots
// round its point and is dropped when none is free.
#pragma once

#include <optional>
#include <vector>

#include "wallmap/map_geometry.h"

struct LabelBox {
    double left, top, right, bottom;  // millimetres on the page
};

bool overlap(const LabelBox& a, const LabelBox& b);
// Whether the straight line from a to b runs through the box.
bool segment_meets_box(PagePoint a, PagePoint b, const LabelBox& box);

class LabelSpace {
  public:
    // Labels must stay inside the circle of this centre and radius.
    LabelSpace(PagePoint centre, double radius_mm) : centre_(centre), radius_(radius_mm) {}

    // Marks a box as taken (a marker, a label placed by other rules).
    void take(const LabelBox& box) { taken_.push_back(box); }
    bool is_free(const LabelBox& box) const;
    // Whether the box overlaps one taken, wherever it lies.
    bool overlaps_taken(const LabelBox& box) const;

    // Finds a spot for a label of the given size beside the point, gap millimetres away:
    // right of it, left, above, below, then the four corners. The spot is taken; the result
    // is the label's box.
    std::optional<LabelBox> place(PagePoint at, double width_mm, double height_mm, double gap_mm);

  private:
    PagePoint centre_;
    double radius_;
    std::vector<LabelBox> taken_;
};
