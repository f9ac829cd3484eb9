// Untextured primitives: points, lines, rectangles, triangles, circles or ellipses as
// polygons, rounded rectangles, arrows, buttons and health bars. Colours are game colours
// (0xBBGGRR) with one alpha; the `_color` forms give a colour per corner or a centre and an
// edge colour, blended across the shape.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Platform_Device.h"

namespace bk {

class CGraphicsDevice;

// The number of sides of circles: 4 to 64, rounded down to a multiple of 4.
int circle_precision_from(double n);

// A rectangle corner coordinate: a whole number moves by +0.01 so that it does not fall
// exactly on a pixel boundary.
double rectangle_corner(double v);

// A vertex of an untextured primitive with its device colour (0xAARRGGBB).
struct RColorPoint {
  double x, y;
  uint32_t argb;
};
// Draws the vertices as the given primitive kind at the current drawing depth.
void draw_colored(CGraphicsDevice& device, PrimitiveKind kind,
                  const std::vector<RColorPoint>& points);

void draw_point(CGraphicsDevice& device, double x, double y, int color, double alpha);
void draw_line(CGraphicsDevice& device, double x1, double y1, double x2, double y2, int color,
               double alpha);
void draw_line_color(CGraphicsDevice& device, double x1, double y1, double x2, double y2, int c1,
                     int c2, double alpha);
// A line `width` pixels wide as a quad; nothing for a line of no length.
void draw_line_width_color(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                           double width, int c1, int c2, double alpha);
void draw_rectangle(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                    bool outline, int color, double alpha);
// Corner colours: top-left, top-right, bottom-right, bottom-left of the sorted rectangle.
void draw_rectangle_color(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                          int c1, int c2, int c3, int c4, bool outline, double alpha);
void draw_triangle(CGraphicsDevice& device, double x1, double y1, double x2, double y2, double x3,
                   double y3, bool outline, int color, double alpha);
void draw_triangle_color(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                         double x3, double y3, int c1, int c2, int c3, bool outline, double alpha);
// The ellipse inside the rectangle, with `sides` sides.
void draw_ellipse(CGraphicsDevice& device, double x1, double y1, double x2, double y2, int sides,
                  bool outline, int color, double alpha);
// Centre colour c1 and edge colour c2 (an outline is drawn in the edge colour).
void draw_ellipse_color(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                        int sides, int c1, int c2, bool outline, double alpha);
// A rectangle with rounded corners (radius a quarter of the smaller side, at most 10), centre
// colour c1 and edge colour c2; each corner has sides / 4 segments.
void draw_roundrect_color(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                          int sides, int c1, int c2, bool outline, double alpha);
// A line from (x1, y1) to (x2, y2) with a filled head `size` long at (x2, y2), a third of
// the size wide on each side; nothing for a line of no length.
void draw_arrow(CGraphicsDevice& device, double x1, double y1, double x2, double y2, double size,
                int color, double alpha);
// A filled rectangle with a two-pixel bevel: light at the top and left when up, dark when down.
void draw_button(CGraphicsDevice& device, double x1, double y1, double x2, double y2, bool up,
                 int color, double alpha);
// A bar filled to amount percent (clamped to 0..100) in `bar_color`: direction 0 grows from
// the left, 1 from the right, 2 from the top, 3 from the bottom. The background fills the
// whole rectangle and the border is a black outline around it.
void draw_healthbar(CGraphicsDevice& device, double x1, double y1, double x2, double y2,
                    double amount, int back_color, int bar_color, int direction, bool show_back,
                    bool show_border, double alpha);

}  // namespace bk
