#pragma once
// The connection panel TAB1: choosing RS232 (COM number or device path) or TCP/IP, pairing
// with the unit, accepting its limits and parameters, changing its baud rate, closing the
// link, the panel ID and the connection log.

#include <string>

// The connection record (link/serial_com.h). Declared here so that the start-up, which
// includes Qt headers, need not see the link's global `connect`.
struct Connect;

// Free label of the sensor: window titles, the recorder's identifier field and the header
// of record files show it. At most 63 characters.
inline constexpr int PANEL_ID_SIZE = 64;
extern char panel_id[PANEL_ID_SIZE];

// Writes the log and the status line for the state of c (-1 when protocol_error is set on
// a connected record: the link is marked lost) and dims or undims the eight controls that
// need a link.
void connect_update_gui(Connect& c, int protocol_error);
// Dims (or undims) the buttons that need a link: accept, baud change, hardware export on
// the connection panel; SEND, GET, RUN, VIDEO and STOP on the main panel.
void set_link_controls_dimmed(bool dimmed);

// panel_id := text (cut at a character boundary to fit); TAB5's EDIT_IDENTIFIER and
// TAB1's TEXT_PANELID show it, and the main and oscillograph titles carry it.
void apply_panel_id(const char* text);

// The entry the port history keeps for a typed port: "COM7" for "7", "COM7", "com7" (a
// number below 256), the path itself for a device path ("/dev/ttyUSB0"); "" when refused.
std::string port_history_entry(const std::string& typed);

// Callbacks of TAB1.
int CC_RING_COMMODE(int panel, int control, int event, void* data, int d1, int d2);
int CC_COMB_SELPORT(int panel, int control, int event, void* data, int d1, int d2);
int CC_COMB_IPADDRESS(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_TRYCONNECT(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_COMACCEPT(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_CHANGEBAUD(int panel, int control, int event, void* data, int d1, int d2);
int CC_CMDB_DISCONNECT(int panel, int control, int event, void* data, int d1, int d2);
int CC_TEXT_PANELID(int panel, int control, int event, void* data, int d1, int d2);
int CC_TEXT_CONNECTSTAT(int panel, int control, int event, void* data, int d1, int d2);

// Registers the callbacks and makes connect_update_gui the link's connection hook.
// program_title is the program's name and version ("R-OPT-MOD7 Rudaz E4.05"): the base of
// the window titles and the version the unit is checked against. It must outlive the program.
void register_tab1_callbacks(const char* program_title);
