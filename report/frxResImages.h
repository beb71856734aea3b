// The report library's own tool pictures: the strip of 16 x 16 button
// images (each followed by its disabled form) and the strip of 22 x 22
// object images, drawn here so that nothing needs a picture file. Their
// order fixes the image indexes the designer and its trees use.
#pragma once

#include <memory>

class TBitmap;

namespace frxResImages {
// Pairs of tiles: image, then its disabled form.
std::unique_ptr<TBitmap> ButtonsBitmap();
std::unique_ptr<TBitmap> ObjectsBitmap();

// Image indexes named by their use.
namespace Button {
constexpr int DataSet = 53, Field = 54, Position = 62, Size = 63, Category = 66, Component = 75, Report = 76,
              ReportPage = 77, DialogPage = 78, Band = 79, Variable = 80, Count = 81;
}
namespace Object {
constexpr int Select = 0, Band = 1, Memo = 2, Picture = 3, Subreport = 4, Line = 5, DrawCategory = 6,
              DiagonalLine = 7, Rectangle = 8, RoundRect = 9, Ellipse = 10, Triangle = 11, Hand = 12, Zoom = 13,
              TextTool = 14, FormatTool = 15, OtherCategory = 21, Barcode = 23, Diamond = 31, SysMemo = 32,
              Count = 33;
}
}  // namespace frxResImages
