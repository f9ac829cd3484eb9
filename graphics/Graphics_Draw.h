// Untextured primitives in one colour and alpha: points, lines, rectangles, triangles and
// circles or ellipses as polygons.
#pragma once

namespace bk {

class CGraphicsDevice;

// The number of sides of circles: 4 to 64, rounded down to a multiple of 4.
int circle_precision_from(double n);

// A rectangle corner coordinate: a whole number moves by +0.01 so that it does not fall
// exactly on a pixel boundary.
double rectangle_corner(double v);

void draw_point(CGraphicsDevice& device, double x, double y, int color, double alpha);
void draw_line(CGraphicsDevice& device, double x1, double y1, double x2, double y2, int color, double alpha);
void draw_rectangle(CGraphicsDevice& device, double x1, double y1, double x2, double y2, bool outline, int color,
                    double alpha);
void draw_triangle(CGraphicsDevice& device, double x1, double y1, double x2, double y2, double x3, double y3,
                   bool outline, int color, double alpha);
// The ellipse inside the rectangle, with `sides` sides.
void draw_ellipse(CGraphicsDevice& device, double x1, double y1, double x2, double y2, int sides, bool outline,
                  int color, double alpha);

}  // namespace bk
