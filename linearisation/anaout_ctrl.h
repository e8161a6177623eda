#pragma once
// The analog output's transfer curve on the general settings panel TAB7: the source and
// scaling rings, the characteristic drawn on GRPH_TRANSFER with its two end points, a line
// entered by two points, and the show and close buttons. The other TAB7 controls belong to
// the parameter panels.

#include "linearisation/anaout.h"

// show 1: compute the factor for mode and display it; -1: compute only; any other value:
// close the display (the other arguments are then not used). channel 0 = A, 1 = B chooses
// the reference values of modes 2..8; with mode 1, channel 2 leaves the four point controls
// as the operator typed them. zoom 1 narrows the x axis to the line's extent. Nothing is
// computed or shown when factor or record is null.
void set_anaout_transfer(int show, int mode, int channel, AnaoutScaling* factor, const ParaRecord* record,
                         int zoom);

// Refills RING_ANALOG_SCALING (kind 0: "NO SCALE" only, 1: the full list) and selects its
// first entry.
void fill_zoom_list(int kind);

// True while the transfer display is open.
bool anaout_transfer_shown();

int CC_RING_ANALOGOUTMODE(int panel, int control, int event, void* data, int d1, int d2);
int CC_MANU_SCALE(int panel, int control, int event, void* data, int d1, int d2);
int CC_GRPH_TRANSFER(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_CLOSE(int panel, int control, int event, void* data, int d1, int d2);

// Registers the callbacks; a record loaded into the panels (update_PARA) refills the scaling
// list for its source and closes the display.
void register_anaout_callbacks();
