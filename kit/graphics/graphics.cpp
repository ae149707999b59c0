/*
 * Keeps the kit's graphics state in one function-local static and implements the bitmap, target,
 * font, colour and clipboard calls on it. Bitmaps live in a map keyed by handles counted from 1.
 * IGrSelect sets the target that WBitmapPut and the plot drawing use; a picture field target is
 * tied to the dialog that was current when it was selected. While recording is on, each call
 * appends itself to the test record. WBitmapPut and WClipboardPutBitmap record before they look up
 * the handle, so a call with a missing handle still appears.
 */
#include "kit/graphics/graphics.h"

#include <algorithm>
#include <memory>

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include "kit/graphics/graphics_state.h"
#include "kit/kit_backend.h"
#include "kit/kit_model.h"

namespace zolt::kit {

namespace detail {

GraphicsState& Graphics()
{
  static GraphicsState state;
  return state;
}

QImage* SelectedBitmap()
{
  GraphicsState& g = Graphics();
  if (g.targetType != TargetBitmap)
    return nullptr;
  const auto it = g.bitmaps.find(g.targetId);
  // A selected handle that has since been destroyed gives nullptr, so drawing then goes nowhere.
  return it == g.bitmaps.end() ? nullptr : &it->second;
}

QColor PaletteColour(int colour)
{
  const std::uint32_t rgb = PaletteRgb(colour);
  // Splits 0xRRGGBB into channels: entry 30 gives 0xFB0000, which becomes (251, 0, 0).
  return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

void Record(GraphicsCall call)
{
  if (Graphics().recording)
    Graphics().record.push_back(std::move(call));
}

} // namespace detail

using namespace detail;

namespace {

Control* PictureControl(int dialogId, int controlId)
{
  Model& m = TheModel();
  const auto it = m.dialogs.find(dialogId);
  if (it == m.dialogs.end())
    return nullptr;
  Control* c = it->second.Find(controlId);
  // Only a Picture control counts; a control of any other kind with that id gives nullptr.
  return c != nullptr && c->kind == ControlKind::Picture ? c : nullptr;
}

} // namespace

void WBitmapCreate(int& handle, int width, int height)
{
  GraphicsState& g = Graphics();
  // nextHandle only grows, so a destroyed handle's number is never handed out again.
  handle = g.nextHandle++;
  // A width or height of zero or less becomes 1 pixel, while the record keeps the requested
  // numbers.
  QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
  image.fill(Qt::white);
  g.bitmaps.emplace(handle, std::move(image));
  if (Recording())
    Record({ "WBitmapCreate", { double(handle), double(width), double(height) } });
}

void WBitmapDestroy(int handle)
{
  Graphics().bitmaps.erase(handle);
  if (Recording())
    Record({ "WBitmapDestroy", { double(handle) } });
}

void WBitmapPut(int handle, int x, int y, int mode)
{
  GraphicsState& g = Graphics();
  if (Recording())
    Record({ "WBitmapPut", { double(handle), double(x), double(y), double(mode) } });
  const auto source = g.bitmaps.find(handle);
  if (source == g.bitmaps.end())
    return;
  if (g.targetType == TargetPictureField) {
    Control* c = PictureControl(g.targetDialog, g.targetId);
    if (c == nullptr)
      return;
    // At (0, 0) the bitmap's copy replaces the picture, even a larger earlier one. Any other
    // position composes onto a white canvas that grows to hold both images.
    if (x == 0 && y == 0) {
      c->picture = std::make_shared<const QImage>(source->second.copy());
    } else {
      // For example, an old picture of 100x80 and a 50x50 bitmap put at (70, 10) give a canvas of
      // 120x80.
      const QSize old = c->picture ? c->picture->size() : QSize(0, 0);
      QImage picture(std::max(old.width(), x + source->second.width()),
                     std::max(old.height(), y + source->second.height()),
                     QImage::Format_RGB32);
      picture.fill(Qt::white);
      QPainter painter(&picture);
      if (c->picture)
        painter.drawImage(0, 0, *c->picture);
      painter.drawImage(x, y, source->second);
      painter.end();
      c->picture = std::make_shared<const QImage>(std::move(picture));
    }
    // Called after either branch, with the dialog recorded at selection rather than the current
    // one.
    CurrentBackend().ControlChanged(g.targetDialog, g.targetId);
  } else if (QImage* target = SelectedBitmap(); target != nullptr && target != &source->second) {
    QPainter painter(target);
    painter.drawImage(x, y, source->second);
  }
}

void IGrSelect(int type, int id)
{
  GraphicsState& g = Graphics();
  g.targetType = type;
  g.targetId = id;
  // Fixing the dialog here keeps the target on the same field when another dialog becomes current
  // later.
  g.targetDialog = type == TargetPictureField ? TheModel().currentDialog : 0;
  if (Recording())
    Record({ "IGrSelect", { double(type), double(id) } });
}

void WGrTextFont(int font, float width, float height)
{
  GraphicsState& g = Graphics();
  g.font = font;
  g.fontWidth = width;
  g.fontHeight = height;
  if (Recording())
    Record({ "WGrTextFont", { double(font), double(width), double(height) } });
}

void IGrColourN(int colour)
{
  Graphics().colour = colour;
  if (Recording())
    Record({ "IGrColourN", { double(colour) } });
}

void WClipboardPutBitmap(int handle)
{
  if (Recording())
    Record({ "WClipboardPutBitmap", { double(handle) } });
  const auto it = Graphics().bitmaps.find(handle);
  if (it == Graphics().bitmaps.end())
    return;
  // Without a QGuiApplication there is no clipboard, and the call does nothing beyond recording.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    app->clipboard()->setImage(it->second);
}

std::uint32_t PaletteRgb(int colour)
{
  switch (colour) {
    case 30:
      return 0xFB0000;
    case 40:
      return 0xA30000;
    case 70:
      return 0x9B9B00;
    case 90:
      return 0x00EB00;
    case 110:
      return 0x00BB00;
    case 140:
      return 0x00B3B3;
    case 150:
      return 0x0000DB;
    case 170:
      return 0x0000AB;
    case 200:
      return 0xA300A3;
    case 220:
      return 0x0C0C0C;
    // This also covers PALETTE_BLACK (223) and every entry that is not listed above.
    default:
      return 0x000000;
  }
}

const QImage* BitmapImage(int handle)
{
  const auto it = Graphics().bitmaps.find(handle);
  return it == Graphics().bitmaps.end() ? nullptr : &it->second;
}

const QImage* PictureImage(int dialogId, int controlId)
{
  const Control* c = PictureControl(dialogId, controlId);
  return c == nullptr ? nullptr : c->picture.get();
}

void StartGraphicsRecord()
{
  // Starting a recording discards the earlier record. Stopping keeps the record, so GraphicsRecord
  // can still read it.
  Graphics().record.clear();
  Graphics().recording = true;
}

void StopGraphicsRecord()
{
  Graphics().recording = false;
}

const std::vector<GraphicsCall>& GraphicsRecord()
{
  return Graphics().record;
}

std::vector<std::string> GraphicsCallNames()
{
  std::vector<std::string> names;
  for (const GraphicsCall& c : Graphics().record)
    names.push_back(c.name);
  return names;
}

} // namespace zolt::kit
