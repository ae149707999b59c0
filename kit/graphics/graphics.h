//! \file The kit's graphics: off-screen bitmaps, the drawing target, the text font of plots,
//! the colour palette and the clipboard; and, for tests, a record of the drawing calls.
//!
//! Bitmaps are images held by the kit under a handle. Drawing (kit/graphics/plot_graphics.h)
//! goes into the bitmap selected by IGrSelect; WBitmapPut copies a bitmap to the selected
//! target, which is how a picture field of a dialog shows a drawing.
#ifndef ZOLT_KIT_GRAPHICS_H
#define ZOLT_KIT_GRAPHICS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QImage;

namespace zolt::kit {

// ---- Types -------------------------------------------------------------------------------

//! Target types of IGrSelect.
enum GraphicsTargetType : int
{
  TargetBitmap = 2,       //!< id: a bitmap handle
  TargetPictureField = 3, //!< id: a picture field of the current dialog
};

//! One recorded call of the kit's graphics: its name, its numeric arguments in order, its
//! texts, and the point arrays it drew (each cut to the points the call used).
struct GraphicsCall
{
  std::string name{};
  std::vector<double> numbers{};
  std::vector<std::string> texts{};
  std::vector<std::vector<float>> arrays{};
};

//! Number of the black palette entry.
constexpr int PALETTE_BLACK = 223;

// ---- Functions ---------------------------------------------------------------------------

//! A new white bitmap of width x height pixels (each at least 1); `handle` receives its
//! handle (from 1).
void WBitmapCreate(int& handle, int width, int height);
//! Releases a bitmap; a target that selected it then draws nowhere.
void WBitmapDestroy(int handle);
//! Copies bitmap `handle` with its top left corner at (x, y) to the selected target (mode 0:
//! a plain copy). A picture field shows the copy; a bitmap target is drawn over.
void WBitmapPut(int handle, int x, int y, int mode = 0);
//! Selects the drawing target: TargetBitmap with a bitmap handle, or TargetPictureField with
//! a picture field of the current dialog (which only takes WBitmapPut).
void IGrSelect(int type, int id);
//! The text font of plots: kit font `font` (102 a sans-serif font; every number gives it) with
//! a character width and height as fractions of the drawing target's width and height.
void WGrTextFont(int font, float width, float height);
//! The current drawing colour, a number of the palette (0 to 255).
void IGrColourN(int colour);
//! Puts a copy of bitmap `handle` on the system clipboard.
void WClipboardPutBitmap(int handle);

//! The red, green and blue of palette entry `colour` as 0xRRGGBB. The entries the program
//! uses are fixed: 30 (251,0,0), 40 (163,0,0), 70 (155,155,0), 90 (0,235,0), 110 (0,187,0),
//! 140 (0,179,179), 150 (0,0,219), 170 (0,0,171), 200 (163,0,163), 220 (12,12,12) and
//! 223 (0,0,0); every other entry is black.
std::uint32_t PaletteRgb(int colour);

//! The image of bitmap `handle`, or nullptr.
const QImage* BitmapImage(int handle);
//! The image a picture field of a loaded dialog shows after WBitmapPut, or nullptr.
const QImage* PictureImage(int dialogId, int controlId);

// ---- For tests ---------------------------------------------------------------------------

//! Starts recording the graphics calls (an empty record); StopGraphicsRecord stops it.
void StartGraphicsRecord();
void StopGraphicsRecord();
//! The calls recorded since StartGraphicsRecord.
const std::vector<GraphicsCall>& GraphicsRecord();
//! The names of the recorded calls, in order.
std::vector<std::string> GraphicsCallNames();

} // namespace zolt::kit

#endif
