//! \file The program's embedded resources (dialog templates, dialog descriptions, menus and
//! bitmaps), registered before the kit's first look-up.
#ifndef ZOLT_RESOURCES_RESOURCES_H
#define ZOLT_RESOURCES_RESOURCES_H

namespace zolt::resources {

//! Registers the embedded resources with Qt.
void InitialiseResources();

} // namespace zolt::resources

#endif
