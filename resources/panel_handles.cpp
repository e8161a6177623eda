/*
 * Defines the panel handle globals, each zero until start-up stores the loaded panel's handle.
 */
#include "resources/panel_handles.h"

int mpanel = 0, osci1 = 0;
int tab1 = 0, tab2 = 0, tab3 = 0, tab4 = 0, tab5 = 0, tab6 = 0, tab7 = 0, tab8 = 0, tab9 = 0, tab10 = 0,
    tab11 = 0, tab12 = 0;
int graph1 = 0, graph2 = 0, graph3 = 0;
int popup1 = 0;
