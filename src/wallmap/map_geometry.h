// The wall map's geometry: points, lines and land areas of the earth projected onto the page
// around the home station, with the antipode on the rim of the map disc. Page units are
// millimetres, x to the right and y downwards.
#pragma once

#include <vector>

#include "geo/azimuthal.h"

struct PagePoint {
    double x, y;  // millimetres from the page's top left corner
};

using PageLine = std::vector<PagePoint>;

// One vertex of a line on the earth; coast_to_next is false for an edge that is no coast
// (the source's cuts along the 180th meridian and round the South Pole).
struct EarthVertex {
    UnitVector at;
    bool coast_to_next = true;
};
using EarthLine = std::vector<EarthVertex>;

class MapFrame {
  public:
    // centre and radius of the map disc in millimetres; the rim stands for the antipode.
    MapFrame(const AzimuthalView& view, PagePoint centre, double radius_mm);

    const AzimuthalView& view() const { return view_; }
    PagePoint centre() const { return centre_; }
    double radius_mm() const { return radius_; }

    // The page position of a point at a central angle and bearing from home.
    PagePoint place(PolarPosition where) const;
    PagePoint place_point(const UnitVector& p) const { return place(look_at(view_, p)); }
    // The point on the rim at a bearing (radians).
    PagePoint rim(double bearing_rad) const;
    // Whether a point lies on the map, away from the antipode's tiny cap that stands for the rim.
    bool visible(const UnitVector& p) const;

    // Lines on the earth as page polylines, broken where they run into the antipode and, when
    // coast_only, at edges that are no coast. closed: the last vertex joins the first.
    std::vector<PageLine> lines(const EarthLine& line, bool closed, bool coast_only) const;

    // Closed land rings (land on the right going round) as page outlines to be filled with
    // the nonzero winding rule: pieces cut off at the antipode are joined along the rim, and
    // land that covers the antipode itself is closed by the whole rim.
    std::vector<PageLine> areas(const std::vector<EarthLine>& rings) const;

  private:
    struct Sample {
        UnitVector at;
        PolarPosition polar;
        PagePoint page;
        bool visible;
    };
    class Sink;

    Sample sample(const UnitVector& p) const;
    Sample crossing(const Sample& in, const Sample& out) const;
    void walk_edge(const Sample& a, const Sample& b, int depth, Sink& sink) const;
    void walk(const EarthLine& line, bool closed, bool break_at_cuts, Sink& sink) const;
    void append_rim(PageLine& out, double from_bearing, double to_bearing) const;

    AzimuthalView view_;
    PagePoint centre_;
    double radius_;
};
