#pragma once
// Handles of the loaded panels. Set once by start-up and valid until shutdown; every
// module reads them. tab3 is channel B's instance of the channel panel TAB2.

extern int mpanel, osci1;
extern int tab1, tab2, tab3, tab4, tab5, tab6, tab7, tab8, tab9, tab10, tab11, tab12;
extern int graph1, graph2, graph3;
extern int popup1;
