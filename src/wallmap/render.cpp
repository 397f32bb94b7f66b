#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "wallmap/drawing.h"
#include "wallmap/wallmap.h"

namespace {

constexpr double kPointsPerMm = 72.0 / 25.4;
constexpr double kDefaultPixelsPerMm = 150.0 / 25.4;

using CairoPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;

cairo_status_t write_to_sink(void* closure, const unsigned char* data, unsigned int length) {
    return (*static_cast<const ByteSink*>(closure))(data, length) ? CAIRO_STATUS_SUCCESS
                                                                  : CAIRO_STATUS_WRITE_ERROR;
}

// The pages one after another: on pages of their own where the surface has them, else one
// under another, each height_mm tall.
bool draw(cairo_surface_t* surface, double scale, bool paged, double height_mm, int pages,
          const PagePainter& paint) {
    const CairoPtr cr(cairo_create(surface), &cairo_destroy);
    cairo_scale(cr.get(), scale, scale);
    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            if (paged) {
                cairo_show_page(cr.get());
            } else {
                cairo_translate(cr.get(), 0.0, height_mm);
            }
        }
        if (paged || page == 0) {
            set_color(cr.get(), kPaper);
            cairo_paint(cr.get());
        }
        paint(cr.get(), page);
    }
    return cairo_status(cr.get()) == CAIRO_STATUS_SUCCESS;
}

}  // namespace

int png_width(const WallmapRequest& request) {
    return request.png_width_px > 0
               ? request.png_width_px
               : static_cast<int>(std::lround(request.paper.width_mm * kDefaultPixelsPerMm));
}

int png_height(const WallmapRequest& request) {
    return static_cast<int>(
        std::lround(png_width(request) * request.paper.height_mm / request.paper.width_mm));
}

bool render_pages(const WallmapRequest& request, const std::string& title, int pages,
                  const PagePainter& paint, const ByteSink& out) {
    const double width_pt = request.paper.width_mm * kPointsPerMm;
    const double height_pt = request.paper.height_mm * kPointsPerMm;
    switch (request.format) {
        case OutputFormat::pdf: {
            const SurfacePtr surface(
                cairo_pdf_surface_create_for_stream(write_to_sink, const_cast<ByteSink*>(&out),
                                                    width_pt, height_pt),
                &cairo_surface_destroy);
            const std::string date = request.date + "T00:00:00Z";
            cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATE_DATE,
                                           date.c_str());
            cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_MOD_DATE,
                                           date.c_str());
            cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR,
                                           "talvoren-map");
            cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.c_str());
            if (!draw(surface.get(), kPointsPerMm, true, request.paper.height_mm, pages, paint)) {
                return false;
            }
            cairo_surface_finish(surface.get());
            return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
        }
        case OutputFormat::svg: {
            const SurfacePtr surface(
                cairo_svg_surface_create_for_stream(write_to_sink, const_cast<ByteSink*>(&out),
                                                    width_pt, height_pt * pages),
                &cairo_surface_destroy);
            if (!draw(surface.get(), kPointsPerMm, false, request.paper.height_mm, pages, paint)) {
                return false;
            }
            cairo_surface_finish(surface.get());
            return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS;
        }
        case OutputFormat::png: {
            const int width = png_width(request), height = png_height(request);
            const SurfacePtr surface(
                cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height * pages),
                &cairo_surface_destroy);
            // Whole pixels to a page, so that each page starts on a row of its own.
            const double scale = width / request.paper.width_mm;
            if (!draw(surface.get(), scale, false, height / scale, pages, paint)) {
                return false;
            }
            return cairo_surface_write_to_png_stream(surface.get(), write_to_sink,
                                                     const_cast<ByteSink*>(&out)) ==
                   CAIRO_STATUS_SUCCESS;
        }
        case OutputFormat::txt:
        case OutputFormat::csv:
            break;
    }
    return false;
}

bool render_wallmap(const WallmapRequest& request, const ByteSink& out) {
    const std::string title =
        "Great-circle map for " + (!request.title.empty()          ? request.title
                                   : request.home.callsign.empty() ? std::string("home")
                                                                   : request.home.callsign);
    const Layout layout = layout_for(request.paper);
    return render_pages(
        request, title, 1,
        [&request, &layout](cairo_t* cr, int) {
            paint_map(cr, request, layout);
            paint_title_block(cr, request, layout);
        },
        out);
}

bool render_wallmap(const WallmapRequest& request, std::FILE* out) {
    return render_wallmap(request, [out](const unsigned char* data, std::size_t bytes) {
        return std::fwrite(data, 1, bytes, out) == bytes;
    });
}
