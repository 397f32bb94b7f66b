#include "wallmap/map_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <utility>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Points closer than this to the antipode (radians of central angle, about half a metre)
// count as the rim: there every bearing meets and no line can be drawn to them.
constexpr double kAntipodeCap = 1e-7;
// Segments are split until they follow the projected curve within these bounds (mm).
constexpr double kSmallChord = 0.05;
constexpr double kLongChord = 1.0;
constexpr double kMaxDeviation = 0.02;
constexpr double kMinSpacing = 0.04;
constexpr int kMaxDepth = 40;
constexpr int kCrossingSteps = 60;
constexpr double kRimStep = kPi / 360.0;  // half a degree of rim between joined pieces

double distance(PagePoint a, PagePoint b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

double turn(double radians) {
    const double r = std::fmod(radians, kTwoPi);
    return r < 0.0 ? r + kTwoPi : r;
}

// Twice the signed area; positive when the outline runs clockwise on the page (y down).
double clockwise_area(const PageLine& line) {
    double sum = 0.0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const PagePoint& p = line[i];
        const PagePoint& q = line[(i + 1) % line.size()];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum;
}

}  // namespace

// Collects what a walk along a line leaves on the map: pieces of page polyline, each begun at
// the line's first vertex, at an entry from the antipode's cap or after an edge that is no
// coast, and ended at an exit into the cap, at such an edge or not at all.
class MapFrame::Sink {
  public:
    struct Piece {
        PageLine points;
        bool from_first_vertex = false;
        bool has_entry = false, has_exit = false, ended = false;
        double entry = 0.0, exit = 0.0;  // bearings, radians
    };

    void start(PagePoint first, bool at_first_vertex) {
        pieces_.push_back({{first}, at_first_vertex});
        open_ = true;
    }
    void enter(double bearing, PagePoint first) {
        start(first, false);
        pieces_.back().has_entry = true;
        pieces_.back().entry = bearing;
    }
    // Points closer together than print can show are left out.
    void point(PagePoint p) {
        if (open_ && distance(pieces_.back().points.back(), p) >= kMinSpacing) {
            pieces_.back().points.push_back(p);
        }
    }
    void leave(double bearing, PagePoint last) {
        point(last);
        if (open_) {
            pieces_.back().has_exit = true;
            pieces_.back().exit = bearing;
        }
        end();
    }
    void end() {
        if (open_) {
            pieces_.back().ended = true;
        }
        open_ = false;
    }

    // A closed line goes on from its last piece into its first.
    std::vector<Piece> finish(bool closed) {
        if (closed && pieces_.size() > 1 && !pieces_.back().ended &&
            pieces_.front().from_first_vertex) {
            Piece last = std::move(pieces_.back());
            pieces_.pop_back();
            Piece& first = pieces_.front();
            last.points.insert(last.points.end(), first.points.begin() + 1, first.points.end());
            last.has_exit = first.has_exit;
            last.exit = first.exit;
            last.ended = first.ended;
            first = std::move(last);
        }
        return std::move(pieces_);
    }

  private:
    std::vector<Piece> pieces_;
    bool open_ = false;
};

MapFrame::MapFrame(const AzimuthalView& view, PagePoint centre, double radius_mm)
    : view_(view), centre_(centre), radius_(radius_mm) {}

PagePoint MapFrame::place(PolarPosition where) const {
    const double r = where.angle_rad / kPi * radius_;
    return {centre_.x + r * std::sin(where.bearing_rad),
            centre_.y - r * std::cos(where.bearing_rad)};
}

PagePoint MapFrame::rim(double bearing_rad) const {
    return place({kPi, bearing_rad});
}

bool MapFrame::visible(const UnitVector& p) const {
    return look_at(view_, p).angle_rad < kPi - kAntipodeCap;
}

MapFrame::Sample MapFrame::sample(const UnitVector& p) const {
    const PolarPosition polar = look_at(view_, p);
    return {p, polar, place(polar), polar.angle_rad < kPi - kAntipodeCap};
}

// Where the great circle from a visible point to a hidden one meets the antipode's cap: the
// last visible point found by halving the way.
MapFrame::Sample MapFrame::crossing(const Sample& in, const Sample& out) const {
    double lo = 0.0, hi = 1.0;
    for (int k = 0; k < kCrossingSteps; ++k) {
        const double mid = 0.5 * (lo + hi);
        (sample(along_great_circle(in.at, out.at, mid)).visible ? lo : hi) = mid;
    }
    Sample s = sample(along_great_circle(in.at, out.at, lo));
    s.visible = true;
    return s;
}

// One edge along its great circle. The sink holds an open piece exactly when a is visible.
void MapFrame::walk_edge(const Sample& a, const Sample& b, int depth, Sink& sink) const {
    if (a.visible != b.visible) {
        if (a.visible) {
            const Sample c = crossing(a, b);
            walk_edge(a, c, depth, sink);
            sink.leave(c.polar.bearing_rad, c.page);
        } else {
            const Sample c = crossing(b, a);
            sink.enter(c.polar.bearing_rad, c.page);
            walk_edge(c, b, depth, sink);
        }
        return;
    }
    if (!a.visible) {
        return;
    }
    const double chord = distance(a.page, b.page);
    if (chord > kSmallChord && depth < kMaxDepth) {
        const Sample m = sample(along_great_circle(a.at, b.at, 0.5));
        const PagePoint middle{0.5 * (a.page.x + b.page.x), 0.5 * (a.page.y + b.page.y)};
        if (chord > kLongChord || !m.visible || distance(m.page, middle) > kMaxDeviation) {
            walk_edge(a, m, depth + 1, sink);
            walk_edge(m, b, depth + 1, sink);
            return;
        }
    }
    sink.point(b.page);
}

void MapFrame::walk(const EarthLine& line, bool closed, bool break_at_cuts, Sink& sink) const {
    if (line.empty()) {
        return;
    }
    Sample previous = sample(line.front().at);
    if (previous.visible) {
        sink.start(previous.page, true);
    }
    const std::size_t edges = closed ? line.size() : line.size() - 1;
    for (std::size_t i = 0; i < edges; ++i) {
        const Sample next = sample(line[(i + 1) % line.size()].at);
        if (break_at_cuts && !line[i].coast_to_next) {
            sink.end();
            if (next.visible) {
                sink.start(next.page, false);
            }
        } else {
            walk_edge(previous, next, 0, sink);
        }
        previous = next;
    }
}

std::vector<PageLine> MapFrame::lines(const EarthLine& line, bool closed, bool coast_only) const {
    Sink sink;
    walk(line, closed, coast_only, sink);
    std::vector<PageLine> out;
    for (Sink::Piece& piece : sink.finish(closed)) {
        if (closed && !piece.ended && !piece.has_entry && piece.from_first_vertex) {
            piece.points.push_back(piece.points.front());  // the whole line, all round
        }
        if (piece.points.size() > 1) {
            out.push_back(std::move(piece.points));
        }
    }
    return out;
}

// Along the rim with bearings growing (clockwise on the page), which keeps the land that
// lies right of every ring on the right.
void MapFrame::append_rim(PageLine& out, double from_bearing, double to_bearing) const {
    const double sweep = turn(to_bearing - from_bearing);
    const int steps = static_cast<int>(std::ceil(sweep / kRimStep));
    for (int k = 1; k < steps; ++k) {
        out.push_back(rim(from_bearing + sweep * k / steps));
    }
}

std::vector<PageLine> MapFrame::areas(const std::vector<EarthLine>& rings) const {
    std::vector<PageLine> loops;
    std::vector<Sink::Piece> cut;  // pieces from the rim back to the rim
    for (const EarthLine& ring : rings) {
        Sink sink;
        walk(ring, true, false, sink);
        for (Sink::Piece& piece : sink.finish(true)) {
            if (piece.has_entry && piece.has_exit) {
                cut.push_back(std::move(piece));
            } else if (!piece.has_entry && !piece.has_exit && piece.points.size() > 2) {
                loops.push_back(std::move(piece.points));
            }
        }
    }

    if (!cut.empty()) {
        // Each piece leaves into the cap with land on its right, so the land follows the rim
        // clockwise from there to the next piece that comes back.
        std::vector<std::pair<double, std::size_t>> entries;
        for (std::size_t i = 0; i < cut.size(); ++i) {
            entries.emplace_back(turn(cut[i].entry), i);
        }
        std::sort(entries.begin(), entries.end());
        const auto next_after = [&](double exit) {
            const auto it = std::lower_bound(entries.begin(), entries.end(),
                                             std::pair{turn(exit), std::size_t{0}});
            return it == entries.end() ? entries.front().second : it->second;
        };
        std::vector<bool> used(cut.size(), false);
        for (std::size_t start = 0; start < cut.size(); ++start) {
            if (used[start]) {
                continue;
            }
            PageLine loop;
            std::size_t current = start;
            while (!used[current]) {
                used[current] = true;
                const Sink::Piece& piece = cut[current];
                loop.insert(loop.end(), piece.points.begin(), piece.points.end());
                const std::size_t next = next_after(piece.exit);
                append_rim(loop, piece.exit, cut[next].entry);
                current = next;
            }
            loops.push_back(std::move(loop));
        }
    } else if (!loops.empty()) {
        // Nothing reaches the antipode. The outline farthest out shows which side of it the
        // land is: one that runs anticlockwise on the page has the land outside, round the
        // antipode, so the whole rim closes it.
        const PageLine* outermost = nullptr;
        double farthest = -1.0;
        for (const PageLine& loop : loops) {
            for (const PagePoint& p : loop) {
                const double r = distance(p, centre_);
                if (r > farthest) {
                    farthest = r;
                    outermost = &loop;
                }
            }
        }
        if (clockwise_area(*outermost) < 0.0) {
            PageLine whole;
            whole.push_back(rim(0.0));
            append_rim(whole, 0.0, kTwoPi - 1e-9);
            loops.push_back(std::move(whole));
        }
    }
    return loops;
}
