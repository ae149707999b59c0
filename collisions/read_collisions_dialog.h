//! \file The "Read collisions" dialog: choose a cross-section file and the species to load
//! from it.
#ifndef ZOLT_COLLISIONS_READ_COLLISIONS_DIALOG_H
#define ZOLT_COLLISIONS_READ_COLLISIONS_DIALOG_H

namespace zolt::collisions {

// ---- Identifiers -------------------------------------------------------------------------

constexpr int READ_COLLISIONS_DIALOG = 110;       //!< content of the "Read collisions" window
constexpr int READ_COLLISIONS_WINDOW_FLAGS = 519; //!< system menu, minimise, maximise, on top

//! Controls of dialog 110.
enum ReadCollisionsControl : int
{
  ID_READ_OK = 1,
  ID_READ_CANCEL = 2,
  ID_FILE_NAME_CAPTION = 1018,
  ID_FILE_NAME = 1038, //!< tables::crossSectionFileName
  ID_SPECIES_CAPTION = 1017,
  ID_SPECIES_LIST = 1053, //!< speciesList texts and selection
  ID_BROWSE = 1063,
  ID_EXTRAPOLATE = 1036, //!< tables::extrapolateCrossSections; always hidden
};

// ---- Functions ---------------------------------------------------------------------------

//! Shows dialog 110 in a child window over the root window until OK or Cancel, then loads the
//! selected species of the chosen file (on OK), reporting failures in message boxes. The
//! file name and the extrapolation flag stay as the dialog left them, also after Cancel. The
//! window is closed on return; the caller selects its own dialog again.
void ReadCollisionsDialog();

} // namespace zolt::collisions

#endif
