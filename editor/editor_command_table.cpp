// The image editor's commands as one table: every menu item, tool button and key, with
// its caption or hint, its key and what it runs (see ui/command_table.h).
#include "editor/editor_rules.h"
#include "editor/editor_texts.h"
#include "editor/editor_window.h"
#include "ui/command_table.h"

namespace lumora::editor {
namespace {

using ui::kAlways;
using ui::kCheckable;
using ui::kExclusive;
using ui::kHidden;

// Each row names its menu by a path. A submenu's path begins with its parent's path, so Rotate and
// Borders sit under Image and Color sits under Filters. The "&" marks each menu's mnemonic letter,
// following the usual Qt convention.
constexpr char kFile[] = "&File";
constexpr char kEdit[] = "&Edit";
constexpr char kImage[] = "&Image";
constexpr char kRotate[] = "&Image/&Rotate";
constexpr char kBorders[] = "&Image/&Borders";
constexpr char kFilters[] = "Fi&lters";
constexpr char kColor[] = "Fi&lters/&Color";
constexpr char kHelp[] = "&Help";
// Rows under kTool carry the tool buttons, several of them with a QStyle icon. Rows with an empty
// path, such as RedoKey and EndSelection, give only a key and have no menu item.
constexpr char kTool[] = "Tool";
// Only the three mode buttons (tbPointer, tbZoom and tbSelector) carry both flags. Auto Size and
// Tile carry kCheckable alone.
constexpr unsigned kMode = kCheckable | kExclusive;  // pointer, zoom or selector

}  // namespace

// A static member, so the rows may name the window's private handlers.
std::span<const ui::TCommand<TfrmAcquire>> TfrmAcquire::Commands() {
  using W = TfrmAcquire;
  // A function-local static is built once, on the first call, and lives to the end of the program,
  // so the span returned below never dangles. A row gives its menu path, object name and caption,
  // then its handler, key, enabling rule, flags and icon. A row with an empty name and the caption
  // "-" is a separator. One handler may sit in several rows: Redo has both Ctrl+Shift+Z and
  // Ctrl+Y, and the rotate tool buttons reuse the menu handlers. Unary "+" turns each captureless
  // lambda into a plain function pointer on the window. This lets the filter rows share
  // FilterCommand with their own filter name and undo text, and lets Emboss, Fisheye and Swirl
  // share Fisheye1Click through the tags 3, 1 and 2. The rows marked kHidden are New, Export as
  // GIF89a and Antique.
  static const ui::TCommand<W> kCommands[] = {
      {kFile, "New1", "New", &W::New1Click, {}, kAlways, kHidden},
      {kFile, "Open1", "Open...", &W::Open1Click, QKeySequence::Open},
      {kFile, "Save1", "Save", &W::Save1Click, QKeySequence::Save},
      {kFile, "SaveAs1", "Save As...", &W::SaveAs1Click, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
      {kFile, "SaveOptions1", "Save Options...", &W::SaveOptions1Click},
      {kFile, "ExportasGif89a1", "Export as GIF89a", &W::ExportasGif89a1Click, {}, kAlways, kHidden},
      {kFile, "", "-"},
      // Enabled when the scanner library is there (UpdateCommands).
      {kFile, "Select1", "Select...", &W::Select1Click},
      {kFile, "Acquire1", "Acquire...", &W::Acquire1Click},
      {kFile, "", "-"},
      {kFile, "Print1", "Print", &W::Print1Click, QKeySequence::Print},
      {kFile, "", "-"},
      {kFile, "Quit1", "Close", &W::Quit1Click},

      {kEdit, "Undo1", "Undo", &W::Undo1Click, QKeySequence::Undo},
      {kEdit, "Redo1", "Redo", &W::Redo1Click, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
      {"", "RedoKey", "", &W::Redo1Click, Qt::CTRL | Qt::Key_Y},

      {kRotate, "N180Degrees1", "180 Degrees", &W::N180Degrees1Click},
      {kRotate, "N90DegreesCW1", "90 Degrees CW", &W::N90DegreesCW1Click},
      {kRotate, "N90DegreesCCW1", "90 Degrees CCW", &W::N90DegreesCCW1Click},
      {kRotate, "Arbitrary1", "Arbitrary...", &W::Arbitrary1Click},
      {kRotate, "", "-"},
      {kRotate, "FlipHorizontal1", "Flip Horizontal", &W::FlipHorizontal1Click},
      {kRotate, "FlipVertical1", "Flip Vertical", &W::FlipVertical1Click},
      {kImage, "Crop1", "Crop", &W::Crop1Click},
      {kBorders, "DropShadow1", "Drop Shadow", &W::DropShadow1Click},
      {kBorders, "WhiteDS1", "White Border", &W::WhiteDS1Click},
      {kBorders, "Gradient1", "Gradient...", &W::Gradient1Click},
      {kBorders, "Bevel1", "Bevel", &W::Bevel1Click},
      {kImage, "ChangeColorResolution1", "Color Resolution...", &W::ChangeColorResolution1Click},
      {kImage, "Resize1", "Resize...", &W::Resize1Click},
      {kImage, "RadialAdjustment1", "Radial Adjustment (Barrel Distortion)...", &W::RadialAdjustment1Click},

      {kColor, "RGB2", "RGB...", +[](W& w) { w.FilterCommand("rgb", texts::kUndoRGB); }},
      {kColor, "CMY2", "CMY...", +[](W& w) { w.FilterCommand("cmy", texts::kUndoCMY); }},
      {kColor, "YCbCr1", "YCbCr...", +[](W& w) { w.FilterCommand("ycbcr", texts::kUndoYCbCr); }},
      {kColor, "HSL2", "HSL...", +[](W& w) { w.FilterCommand("hls", texts::kUndoHSL); }},
      {kColor, "HSV2", "HSV...", +[](W& w) { w.FilterCommand("hsv", texts::kUndoHSV); }},
      {kFilters, "BCG1", "Brightness, Contrast, Gamma...", +[](W& w) { w.FilterCommand("bcg", texts::kUndoBCG); }},
      {kFilters, "RedEyeReduction1", "Red Eye Reduction...", &W::RedEyeReduction1Click},
      {kFilters, "ConvertToGreyscale1", "Convert To Greyscale...",
       +[](W& w) { w.FilterCommand("grayscale", texts::kUndoGreyscale); }},
      {kFilters, "Negative1", "Negative...", +[](W& w) { w.FilterCommand("negative", texts::kUndoNegative); }},
      {kFilters, "", "-"},
      {kFilters, "Sharpen1", "Sharpen...", +[](W& w) { w.FilterCommand("sharpen", texts::kUndoSharpen); }},
      {kFilters, "Detail1", "Detail...", +[](W& w) { w.FilterCommand("detail", texts::kUndoDetail); }},
      {kFilters, "Smooth1", "Smooth...", +[](W& w) { w.FilterCommand("smooth", texts::kUndoSmooth); }},
      {kFilters, "Blur1", "Blur...", +[](W& w) { w.FilterCommand("blur", texts::kUndoBlur); }},
      {kFilters, "Contour1", "Contour...", +[](W& w) { w.FilterCommand("contour", texts::kUndoContour); }},
      {kFilters, "GaussianBlur1", "Gaussian Blur...", &W::GaussianBlur1Click},
      {kFilters, "", "-"},
      {kFilters, "Emboss1", "Emboss", +[](W& w) { w.Fisheye1Click(3); }},
      {kFilters, "Fisheye1", "Fisheye", +[](W& w) { w.Fisheye1Click(1); }},
      {kFilters, "Swirl1", "Swirl", +[](W& w) { w.Fisheye1Click(2); }},
      {kFilters, "SprayPaint1", "Spray Paint", +[](W& w) { w.SprayPaint1Click(1); }},
      {kFilters, "BWNoise1", "B/W Noise", +[](W& w) { w.SprayPaint1Click(2); }},
      {kFilters, "ColorNoise1", "Color Noise", +[](W& w) { w.SprayPaint1Click(3); }},
      {kFilters, "Mosaic1", "Mosaic", +[](W& w) { w.SprayPaint1Click(4); }},
      {kFilters, "PencilDraw1", "Pencil Drawing", &W::PencilDraw1Click},
      {kFilters, "Posterize1", "Posterize", &W::Posterize1Click},
      {kFilters, "Antique1", "Antique", &W::Antique1Click, {}, kAlways, kHidden},

      {kHelp, "HelponAcquire1", "Help on acquiring an image from a TWAIN device",
       +[](W& w) { w.ShowHelp(kHelpOnAcquiring); }},
      {kHelp, "HelponEditing1", "Help on editing an image", +[](W& w) { w.ShowHelp(kHelpOnEditing); }},

      // Escape stops the work in hand, or else ends a selection.
      {"", "EndSelection", "", &W::EscapeKey, Qt::Key_Escape},

      {kTool, "tbAutoSize", "Auto Size", &W::tbAutoSizeClick, {}, kAlways, kCheckable, QStyle::SP_TitleBarMaxButton},
      {kTool, "tbTile", "Tile Image", &W::tbTileClick, {}, kAlways, kCheckable, QStyle::SP_FileDialogListView},
      {kTool, "", "-"},
      {kTool, "tbPointer", "Pointer", &W::tbPointerClick, {}, kAlways, kMode},
      {kTool, "tbZoom", "Zoom In/Out", &W::tbZoomClick, {}, kAlways, kMode, QStyle::SP_FileDialogContentsView},
      {kTool, "tbSelector", "Select area for cropping", &W::tbSelectorClick, {}, kAlways, kMode},
      {kTool, "", "-"},
      {kTool, "tbRotateLeft", "Rotate Left", &W::N90DegreesCCW1Click},
      {kTool, "tbRotateRight", "Rotate Right", &W::N90DegreesCW1Click},
      {kTool, "", "-"},
      {kTool, "tbRedEye", "Red Eye Reduction", &W::RedEyeReduction1Click},
      {kTool, "", "-"},
      {kTool, "tbScreenCapture", "Screen Capture", &W::tbScreenCaptureClick},
  };
  // The array converts to a span over all of its rows; adding a row needs no count to change.
  return kCommands;
}

}  // namespace lumora::editor
