/*
 * Answers a help request for a control of the user interface with the texts and the animation
 * screen to show. Each panel has a constant list of ControlHelp entries, and each entry pairs a
 * control ID from userif.h with a detail text and, where needed, an animation and an overview of
 * its own. TABLES binds each panel ID to its overview text and its list. choose_help scans TABLES
 * for the panel and then that list for the control. It starts from the panel overview, the
 * fallback detail text and the screen without animation, and lets a matching entry replace each
 * part; prepared turns the entry's animation into one of the prepared HelpScreen records. All data
 * here is constant, so lookups share no changing state.
 */
#include "help/help_texts.h"

#include "resources/userif.h"

namespace help {

// ---- overview texts ------------------------------------------------------------------------

const char* const descr_panel_main =
    "MAIN PANEL:\n\nThis panel contains the control buttons to start and stop data exchange with the "
    "R-OPT-MOD7 control unit. Also the buttons for sending and receiving parameteric data to or from "
    "the control unit are placed here.";

// Used as the overview, not the detail, of each panel-selector entry in MPANEL_HELP. A right click
// on one of those buttons therefore shows this text in place of descr_panel_main.
const char* const descr_panelselector =
    "PANEL SELECTOR:\n\n<LEFT CLICK> on one of the buttons to select a panel. The panels contain various "
    "input controls that allow you to view, change and set the representation of the parameter of the "
    "R-OPT-MOD7 control unit within the R-OPT-MOD7 Rivev software. To load the current parameter set "
    "from the control unit, perform a <LEFT CLICK> on the <GET> button. You can freely switch between "
    "input panels, while choosing the right parameters. Once satisfactorily configured, you can send the "
    "parameter back to the control unit by a <LEFT CLICK> on the <SEND> button.";

// Serves twice: as the overview of panel TAB1 in TABLES and as the detail text of the CBTN_CONNECT
// selector button on the main panel.
const char* const descr_panel_connect =
    "CONNECT:\n\nData is exchanged between the PC Rivev software and the control unit via a digital "
    "serial communication protocol. The lower layers of the protocol stack can be configured within this "
    "panel. Optionally RS232 or TCP/IP can be selected. IP address and port number (for TCP/IP) and "
    "baudrate (for RS232) can be choosen. Finally \"pairing\" (i.e.: initializing communication and "
    "establishing a connection between PC and control unit) can be done here.";

// Overview of TAB2 and detail text of CBTN_CHANA. The channel B text below differs only in the
// channel letter and the output name.
const char* const descr_panel_chanA =
    "CHANNEL A PARAMETER:\n\nThis panel contains parameter concerning only CHANNEL A. CHANNEL A is the "
    "digital representation of the analouge sensor connected to input socket marked \"CH A\" on the "
    "housing of the R-OPT-MOD7. The parameter controls listed here are: \n<CHANNEL>, <POWER>, "
    "<TRIGGERLEVEL>, <HYSTERESIS>, <NORMING>, <TIMER>, <TIMERSETTING>, <EXTERNAL TEACH>, <OUTPUT A>, "
    "<AVERAGE> and <EVALMODE>";

// Overview of TAB3 and detail text of CBTN_CHANB. TAB3 shares the control list TAB2_HELP with
// TAB2, so this overview is the only part of a choice that tells a right click on TAB3 apart from
// one on TAB2.
const char* const descr_panel_chanB =
    "CHANNEL B PARAMETER:\n\nThis panel contains parameter concerning only CHANNEL B. CHANNEL B is the "
    "digital representation of the analouge sensor connected to input socket marked \"CH B\" on the "
    "housing of the R-OPT-MOD7. The parameter controls listed here are: \n<CHANNEL>, <POWER>, "
    "<TRIGGERLEVEL>, <HYSTERESIS>, <NORMING>, <TIMER>, <TIMERSETTING>, <EXTERNAL TEACH>, <OUTPUT B>, "
    "<AVERAGE> and <EVALMODE>";

// Overview of TAB4 in TABLES and detail text of the CBTN_TEACHTABLE selector button.
const char* const descr_panel_teachtable =
    "TEACHTABLES:\n\nThis panel contains two teachtables - one for each of the channels A and B. Each "
    "table contains the reference value and two values for upper and lower tolerance settings. A "
    "seperate <TEACH> button for each channel allows to replace the reference entry with the current "
    "channel's <RESULT> value.";

// Overview of TAB5 in TABLES and detail text of the CBTN_RECORDER selector button.
const char* const descr_panel_recorder =
    "DATA RECORDER:\n\nThe data recorder feature is designed to store the measurement values of the "
    "R-OPT-MOD7 to a data file on the local hard disk. The recorder can be configured to poll data at a "
    "fixed timing interval or when the user performs a <LEFT CLICK> on the <CAPTURE DATA FRAME> button. "
    "The number of data can be limited or unlimited. The recorder can also wait for the R-OPT-MOD7 to "
    "send data on a predefined event. The generated file can be freely named.";

// Has three uses: the overview of both OSCI1 and TAB6 in TABLES, and the detail text of
// CBTN_OSCILLOGRAPH.
const char* const descr_panel_oscillograph =
    "OSCILLOGRAPH:\n\nThe oscillograph is a feature implemented within the R-OPT-MOD7. On a predefined "
    "event the R-OPT-MOD7 stores the analouge data within a volatile buffer, that can be read and "
    "displayed by the Rivev software. The trigger condition, trigger position, time resolution and "
    "operation mode (ONE SHOT, NORMAL) can be defined by parameters.";

// Overview of TAB7 and detail text of CBTN_CONCERNALL. The CMDB_RESET entry of the channel panels
// also names it as its own overview, so a right click on that button shows this text in place of
// the channel overview.
const char* const descr_panel_concernall =
    "GENERAL SETTINGS:\n\nContains parameter concerning both CHANNEL A and CHANNEL B and/or the operation "
    "of the R-OPT-MOD7. The parameter controls listed here are: \n<SCANRATE>, <SCANRATE SETTING>, "
    "<NORMING TIMECONST.>, <ANALOG OUTPUT>, <DIRT ACCU. OUTPUT>, <NBR. NORMINGCOND.> and <NORMING COND. "
    "1/2/3>";

// One overview for the three panels TAB8, TAB10 and TAB11. No selector button uses it as a detail
// text: CBTN_HIDDEN1 to CBTN_HIDDEN3 carry an empty detail instead.
const char* const descr_panel_hidden =
    "HIDDEN SETTINGS:\n\nContains parameter that not available for normal operation: ";

// Overview of TAB9 only; the CBTN_LINEAR selector button carries an empty detail rather than this
// text.
const char* const descr_panel_linearinfo =
    "LINEARISATION:\n\nDisplays the current linearisation data saved in the control unit or in the "
    "currently loaded linearisation data file.";

// Overview of TAB12 in TABLES. The CBTN_PASSWORD_UNLOCK selector entry on the main panel carries
// an empty detail and does not use it.
const char* const descr_panel_password =
    "PASSWORD:\n\nThe parameter panels can be protected by a password that is stored in the R-OPT-MOD7 "
    "control unit. While they are locked, their controls are covered and cannot be changed. Type in the "
    "password and perform a <LEFT CLICK> on <UNLOCK> to unlock the panels, or on <LOCK> to lock them "
    "again. A new password is typed in twice and stored in the control unit with <CHANGE PASSWORD>.";

// Overview of GRAPH1, the live data panel. The six interface indicators of that panel replace it
// with descr_help_on_interface.
const char* const descr_help_on_traces =
    "While active, the R-OPT-MOD7 continuously gathers different information and measurement data. The "
    "PC Rivev software is able to display this data as a numerical value and optionally as a data trace "
    "in a continuous stripchart. The available data contain <RAW>, <VAL>, <MIN>, <MAX>, <CNTR>, and "
    "<RESULT> values for both channels A and B.";

// Used as the overview of the six entries ILED_IN0, ILED_IN1, ILED_OUT0, ILED_OUT1, ILED_OUT2 and
// NUMS_ANALOGOUT in GRAPH1_HELP. It replaces the trace overview for these controls because they
// show the PLC interface, not data traces.
const char* const descr_help_on_interface =
    "The R-OPT-MOD7 control unit can communicate with a PLC (Programmable Logic Controller) via two "
    "digital inputs, three digital and one analouge output. The current state of theese inputs/outputs "
    "can be monitored by a set of controls - if the PC Software is in \"RUN\"-mode and polls data from "
    "the control unit.";

// Fallback detail text. choose_help puts it into each choice it builds for a listed panel. It
// keeps it when the control is 0, when the control has no entry in the panel's list, or when the
// control's entry has a nullptr detail.
const char* const descr_click_on_panel =
    "You performed a <RIGHT CLICK> on the panel background or no help is available the selected control "
    "input.\n\nDo <RIGHT CLICK> on a control to gain further information!";

namespace {

using A = Animation;

// A right click on these controls has another use: it is left to their callbacks. An array,
// so that its address is its own and no empty detail text compares equal to it.
const char NO_HELP[] = "-";

// ---- main panel ----------------------------------------------------------------------------

const char* const descr_memory =
    "Select the target to store the parameteric data to or load the data from. The <SEND> and <GET> "
    "buttons then work with this target:\n\nRAM: the volatile memory of the control unit. Parameter sent "
    "here take effect at once, but are lost when the control unit is switched off.\n\nROM: the "
    "non-volatile memory (EEPROM) of the control unit. Parameter sent here take effect at once and are "
    "kept when the control unit is switched off.\n\nFILE: a parameter file on the local hard disk of the "
    "PC. A file selection window asks for the name of the file.";

// Bound to both CBTN_SEND and CBTN_GET, so the two buttons show the same detail text.
const char* const descr_exchange =
    "Transmit parametric data from the PC software to the control unit by pressing the 'SEND' button. "
    "Receive the parametric data from the control unit by pressing the 'GET' button; the received "
    "parameter are then shown on the parameter panels.\n\nThe selected target (RAM, ROM or FILE) decides "
    "where the parameter are stored to or loaded from. Both buttons also work while the PC software is in "
    "\"RUN\"-mode.";

// Detail of CBTN_GO. CBTN_STOP and CBTN_VIDEO get the two texts that follow.
const char* const descr_run =
    "Start the 'RUN' mode, where the data of the control unit is polled continuously and displayed as "
    "numerical values and as data traces in the stripchart. The status line shows the number of data "
    "frames read per second.\n\nWhile running, parameter can still be sent to or read from the control "
    "unit. Press the 'STOP' button to end the 'RUN' mode.";

const char* const descr_stop = "Stop the data polling loop.";

const char* const descr_video =
    "Start the 'VIDEO' mode, where continuously recorded chronological analog data sequences are read "
    "and displayed if available. The control unit records the analog data of the channels whose "
    "oscillograph function is switched on; each complete record is read and displayed in place of the "
    "stripchart and in the seperate oscillograph panel.\n\nPress the 'STOP' button to end the 'VIDEO' "
    "mode.";

// Bound to CBTN_HELP in MPANEL_HELP.
const char* const descr_tooltip_button =
    "Switch the tooltips on or off. While the tooltips are on, the button is shown darker and every "
    "control displays a short description of its purpose when the mouse pointer rests on it.";

// Entries are written as {control, detail, animation, overview}, and the four-value entries below
// give an overview of their own. Example: choose_help(MPANEL, CBTN_CHANA) returns overview
// descr_panelselector, detail descr_panel_chanA and std_helpscr_noVisual, because
// prepared(A::None) reaches its final return. The selector entries with an empty detail still
// replace the fallback text, since choose_help skips only a nullptr detail.
const ControlHelp MPANEL_HELP[] = {
    {CBTN_GO, descr_run},
    {CBTN_STOP, descr_stop},
    {CBTN_VIDEO, descr_video},
    {CBTN_SEND, descr_exchange},
    {CBTN_GET, descr_exchange},
    {RBTN_MEMRAM, descr_memory},
    {RBTN_MEMEEPROM, descr_memory},
    {RBTN_MEMFILE, descr_memory},
    {CBTN_HELP, descr_tooltip_button},
    // The panel selector: the detail text is the overview of the panel a button selects.
    {CBTN_CONNECT, descr_panel_connect, A::None, descr_panelselector},
    {CBTN_CHANA, descr_panel_chanA, A::None, descr_panelselector},
    {CBTN_CHANB, descr_panel_chanB, A::None, descr_panelselector},
    {CBTN_TEACHTABLE, descr_panel_teachtable, A::None, descr_panelselector},
    {CBTN_RECORDER, descr_panel_recorder, A::None, descr_panelselector},
    {CBTN_OSCILLOGRAPH, descr_panel_oscillograph, A::None, descr_panelselector},
    {CBTN_CONCERNALL, descr_panel_concernall, A::None, descr_panelselector},
    {CBTN_LINEAR, "", A::None, descr_panelselector},
    {CBTN_HIDDEN1, "", A::None, descr_panelselector},
    {CBTN_HIDDEN2, "", A::None, descr_panelselector},
    {CBTN_HIDDEN3, "", A::None, descr_panelselector},
    {CBTN_PASSWORD_UNLOCK, "", A::None, descr_panelselector},
};

// ---- live data -----------------------------------------------------------------------------

const char* const descr_acvideo = "Display seperate panel for 'VIDEO' data.";

// Detail of STRIPCHART. The status line and the two zoom ring texts that follow belong to
// TEXT_STATUSLINE, RING_POPUP_YSCALE and RING_POPUP_XSCALE of the same panel.
const char* const descr_stripchart =
    "Through this stripchart it is possible to continuously monitor the data of the R-OPT-MOD7 control "
    "unit. While the PC software is in \"RUN\"-mode, every data frame read adds one point to each "
    "selected data trace.\n\nSelect the data traces with the checkboxes right of the stripchart. <Y-ZOOM> "
    "and <X-ZOOM> change the range of values and the number of data frames shown.";

const char* const descr_statusline =
    "The status line shows the operational status of the PC Rivev software: the progress and the result "
    "of each data exchange with the control unit, error messages and, in \"RUN\"-mode, the number of data "
    "frames read per second.";

const char* const descr_yzoom =
    "Select the range of values shown in the stripchart. 'FULL' shows the whole range of 0 to 4096 "
    "digits; the other settings show a smaller range in more detail.";

const char* const descr_xzoom =
    "Select the number of data frames shown in the stripchart at a time: 'FULL' shows 1024 data frames, "
    "'MED1' 512, 'MED2' 256 and 'FAST' 128.";

// These macros build each text by joining literals at compile time, so the argument must be a
// string literal. For example, TRACE_TEXT("RAW A") yields "...enable the data trace <RAW A> in the
// continuous stripchart." Being macros, they ignore the enclosing namespace and stay defined to
// the end of the file.
#define TRACE_TEXT(name) "Set this checkbox to enable the data trace <" name "> in the continuous stripchart."
// One checkbox, CHKB_EXTA or CHKB_EXTB, enables two traces, so this text names both the MAX VAL
// and the MIN VAL trace of the channel.
#define EXT_TEXT(ch)                                                                                         \
    "Set this checkbox to enable the data traces <MAX VAL " ch "> and <MIN VAL " ch                          \
    "> in the continuous stripchart."

// The readout texts take the channel letter. RAW_TEXT("A") names <RAW A> and the socket "CH A".
// The RAW, MAX RAW and VAL readouts are bound to A::RawNorm in GRAPH1_HELP.
#define RAW_TEXT(ch)                                                                                         \
    "The <RAW " ch "> data displays the unnormalized digital representation of the analouge sensor "         \
    "connected to the input socket marked \"CH " ch "\"."
// ch occurs several times here, and each occurrence is pasted in as its own literal piece of the
// one text.
#define MAXRAW_TEXT(ch)                                                                                      \
    "The <MAX RAW " ch "> data displays the maximal value of the unnormalized <RAW " ch                      \
    "> data. It is the reference of the norming.\n\nThe formula is: <MAX RAW " ch "> = max{<RAW " ch         \
    ">}\n\n<MAX RAW " ch "> follows each new peak of <RAW " ch "> at once and decays step by step in "       \
    "between, as set by the norming time constant, until it meets <RAW " ch "> again."
// Bound to A::RawNorm like RAW_TEXT and MAXRAW_TEXT, so the three readouts of the norming chain
// open the same prepared screen.
#define VAL_TEXT(ch)                                                                                         \
    "The <VAL " ch "> data displays the normalized value of the <RAW " ch                                    \
    "> data.\n\nThe formula is: <VAL " ch "> = 4095 * <RAW " ch "> / <MAX RAW " ch                           \
    ">\n\nThus the peak of the sensor signal is always shown "                                               \
    "as 4095, whatever its intensity. With <NORMING> OFF, <VAL " ch "> equals <RAW " ch ">."
// The MIN_TEXT and MAX_TEXT entries are the only ones in any table bound to A::MinMax.
#define MIN_TEXT(ch)                                                                                         \
    "The <MIN VAL " ch "> data displays the minimal value of the <VAL " ch                                   \
    "> data.\n\nThe formula is: <MIN VAL " ch "> = min{<VAL " ch ">}\n\nOn each reset event: <MIN VAL " ch   \
    "> = <VAL " ch ">"
#define MAX_TEXT(ch)                                                                                         \
    "The <MAX VAL " ch "> data displays the maximal value of the <VAL " ch                                   \
    "> data.\n\nThe formula is: <MAX VAL " ch "> = max{<VAL " ch ">}\n\nOn each reset event: <MAX VAL " ch   \
    "> = <VAL " ch ">"
// The counter readouts NUMR_CNTRA and NUMR_CNTRB are the only entries bound to A::TriggCount.
#define CNTR_TEXT(ch)                                                                                        \
    "The <CNTR " ch "> data displays the counter of channel " ch ". It counts the events selected with "     \
    "<COUNT EVENTS>, for example each time the <VAL " ch "> data rises above the triggerlevel.\n\nOn each "  \
    "reset event: <CNTR " ch "> = 0"
// RESULT_TEXT and the SMOOTH, FILT and DERIV texts below name no animation in their entries.
#define RESULT_TEXT(ch)                                                                                      \
    "The <RESULT " ch "> data displays the evaluated result of channel " ch ", computed from the channel "   \
    "data by the formula selected with <EVALMODE>. The result is compared with the reference and the "       \
    "tolerances of the teachtable."
#define SMOOTH_TEXT(ch)                                                                                      \
    "The <SMOOTH " ch "> data displays the smoothed value of the <VAL " ch "> data. Short peaks and noise "  \
    "are averaged out, so that slow changes of the sensor signal are easier to follow."
// Refers to the CHKB_USE_FILT checkboxes of TAB10, whose texts USE_FILT_TEXT builds.
#define FILT_TEXT(ch)                                                                                        \
    "The <FILT " ch "> data displays the <VAL " ch "> data after the IIR lowpass filter of channel " ch      \
    ". It is shown in place of <VAL " ch "> while the channel uses the filtered value (hidden settings)."
#define DERIV_TEXT(ch)                                                                                       \
    "The <DERIV " ch "> data displays the derivation of the <VAL " ch "> data, i.e. how fast the signal "    \
    "changes from one sample to the next. It is shown in place of <VAL " ch "> while the channel uses the "  \
    "derivation (hidden settings)."

// n is the input number as a literal, "0" or "1". Both IN entries also take
// descr_help_on_interface as their overview.
#define IN_TEXT(n)                                                                                           \
    "View the status of the digital input IN" n ". The input is set by the PLC or another device connected " \
    "to the R-OPT-MOD7; depending on the parameter it can start the timer, teach a reference or switch the " \
    "analog output source. The indicator is lit while the input is high."

// OUT0, OUT1, OUT2 and ANA each get a text of their own, and all four entries set
// descr_help_on_interface as their overview.
const char* const descr_out0 =
    "View the status of the digital output OUT0. OUT0 is the switching output of channel A: it switches "
    "on the condition selected with <OUTPUT> on the channel A panel. The indicator is lit while the "
    "output is active.";
const char* const descr_out1 =
    "View the status of the digital output OUT1. OUT1 is the switching output of channel B: it switches "
    "on the condition selected with <OUTPUT> on the channel B panel. The indicator is lit while the "
    "output is active.";
const char* const descr_out2 =
    "View the status of the digital output OUT2. OUT2 is the dirt accumulation output: it is active while "
    "the dirt accumulation of a channel has exceeded its level for longer than its timeout (see <DIRT "
    "ACCU. OUTPUT> on the general settings panel).";
// The 0 to 4095 digit range stated here matches the 0 to 10 V range named in the
// RING_ANALOG_SCALING text on TAB7.
const char* const descr_anaout =
    "View the status of the analouge output ANA. The value is the current level of the analog output in "
    "digits: 0 corresponds to 0 V and 4095 to 10 V. The source of the analog output and its scaling are "
    "selected on the general settings panel.";

// Live data panel. Every animated help is bound here except the norming time constant on TAB7.
// Example: choose_help(GRAPH1, NUMR_MINB) returns overview descr_help_on_traces, detail
// MIN_TEXT("B") and &helpscr_MIN_MAX. The two NO_HELP entries make choose_help return an empty
// choice. CMDB_ACVIDEO appears here and in OSCI1_HELP with the same text.
const ControlHelp GRAPH1_HELP[] = {
    {STRIPCHART, descr_stripchart},
    {OSCILLOGPH_A, NO_HELP}, // the right mouse button zooms the video graphs
    {OSCILLOGPH_B, NO_HELP},
    {CMDB_ACVIDEO, descr_acvideo},
    {TEXT_STATUSLINE, descr_statusline},
    {RING_POPUP_YSCALE, descr_yzoom},
    {RING_POPUP_XSCALE, descr_xzoom},
    {CHKB_RAWA, TRACE_TEXT("RAW A")},
    {CHKB_VALA, TRACE_TEXT("VAL A")},
    {CHKB_EXTA, EXT_TEXT("A")},
    {CHKB_CNTRA, TRACE_TEXT("CNTR A")},
    {CHKB_RESULTA, TRACE_TEXT("RESULT A")},
    {CHKB_RAWB, TRACE_TEXT("RAW B")},
    {CHKB_VALB, TRACE_TEXT("VAL B")},
    {CHKB_EXTB, EXT_TEXT("B")},
    {CHKB_CNTRB, TRACE_TEXT("CNTR B")},
    {CHKB_RESULTB, TRACE_TEXT("RESULT B")},
    {NUMR_RAWA, RAW_TEXT("A"), A::RawNorm},
    {NUMR_MAXrA, MAXRAW_TEXT("A"), A::RawNorm},
    {NUMR_VALA, VAL_TEXT("A"), A::RawNorm},
    {NUMR_MINA, MIN_TEXT("A"), A::MinMax},
    {NUMR_MAXA, MAX_TEXT("A"), A::MinMax},
    {NUMR_CNTRA, CNTR_TEXT("A"), A::TriggCount},
    {NUMR_RESULTA, RESULT_TEXT("A")},
    {NUMR_SMOOTHA, SMOOTH_TEXT("A")},
    {NUMR_FILTA, FILT_TEXT("A")},
    {NUMR_DERIVA, DERIV_TEXT("A")},
    {NUMR_RAWB, RAW_TEXT("B"), A::RawNorm},
    {NUMR_MAXrB, MAXRAW_TEXT("B"), A::RawNorm},
    {NUMR_VALB, VAL_TEXT("B"), A::RawNorm},
    {NUMR_MINB, MIN_TEXT("B"), A::MinMax},
    {NUMR_MAXB, MAX_TEXT("B"), A::MinMax},
    {NUMR_CNTRB, CNTR_TEXT("B"), A::TriggCount},
    {NUMR_RESULTB, RESULT_TEXT("B")},
    {NUMR_SMOOTHB, SMOOTH_TEXT("B")},
    {NUMR_FILTB, FILT_TEXT("B")},
    {NUMR_DERIVB, DERIV_TEXT("B")},
    {ILED_IN0, IN_TEXT("0"), A::None, descr_help_on_interface},
    {ILED_IN1, IN_TEXT("1"), A::None, descr_help_on_interface},
    {ILED_OUT0, descr_out0, A::None, descr_help_on_interface},
    {ILED_OUT1, descr_out1, A::None, descr_help_on_interface},
    {ILED_OUT2, descr_out2, A::None, descr_help_on_interface},
    {NUMS_ANALOGOUT, descr_anaout, A::None, descr_help_on_interface},
};

// ---- connection ----------------------------------------------------------------------------

const ControlHelp TAB1_HELP[] = {
    {RING_COMMODE,
     "Select the interface to connect to the control unit: RS232 (a serial COM port of the PC) or TCP/IP "
     "(a network connection to the server of the control unit)."},
    {COMB_SELPORT,
     "Select the COM port to connect to. The list offers the ports of the PC and the ports used before; "
     "you can also type in a port number or the name of a serial device. The control unit must be "
     "connected to this port by a serial cable."},
    {RING_SELBAUD,
     "Select the RS232 communication baudrate. It must be the baudrate the control unit is set to; "
     "<CHANGE BAUDRATE> sets the connected control unit to another baudrate."},
    {COMB_IPADDRESS, "Select the IP address to connect to."},
    {TEXT_PORTNUM,
     "Enter the number of the TCP port the server of the control unit listens on. The default port number "
     "is 10001."},
    {CMDB_TRYCONNECT,
     "Open the connection to the control unit with the selected settings and identify the connected "
     "unit. The log window shows the result. Once connected, <ACCEPT> reads the parameter of the control "
     "unit."},
    {CMDB_COMACCEPT,
     "Accept the connected control unit: its parameter limits, its parameter set and its linearisation "
     "info are read. You are asked whether the parameter read shall replace the parameter shown in the "
     "PC software."},
    {CMDB_CHANGEBAUD,
     "Change the baudrate of the connected control unit to the baudrate selected in the list. The "
     "control unit is ordered to the new baudrate and the connection is opened again with it."},
    {CMDB_EXPORT_HWFILE,
     "Export information about the connected hardware into a file. The file holds the identification of "
     "the control unit and its current parameter set, and helps the service to answer your questions."},
    {CMDB_DISCONNECT, "Close every connection to the control unit."},
    {TEXT_PANELID,
     "Enter a text to describe the connected sensor, for example its place or its task. The text is kept "
     "in the settings and written into the header of every recording."},
    {PWDC_PASSWORD,
     "Type in the password to access hidden parameter panels. The hidden parameter are reserved for the "
     "service; a wrong password is refused."},
    {TEXT_CONNECTSTAT,
     "The log window shows the last actions of the connection: opening and closing of ports and "
     "connections, the identification of the control unit and errors.\n\n<LEFT DOUBLE CLICK> on the log "
     "window to clear it."},
};

// ---- channel parameter (both channels) -----------------------------------------------------

const ControlHelp TAB2_HELP[] = {
    // The input ring and the timer controls show the fallback text.
    {RING_CHAN, nullptr},
    {RING_TIMER, nullptr},
    {NUMS_TIMER, nullptr},
    {RING_STARTTIMER, nullptr},
    {NUMS_POWER,
     "Configure the laser intensity of the analog sensor, in digits. A higher power gives a stronger "
     "signal; choose it so that the <RAW> data stays below 4095 for the brightest object."},
    {NUMS_TRIGGER,
     "Define the triggerlevel in digits. The <VAL> data is compared with this level; each crossing is an "
     "event that can switch the output, start the timer, count or trigger the oscillograph."},
    {NUMR_HYSTERESIS,
     "Define the hysteresis of the triggerlevel in digits. Once the <VAL> data has risen above the "
     "triggerlevel, it must fall below the triggerlevel minus the hysteresis before the next crossing "
     "counts. This keeps noise from causing several events."},
    {RING_NORM,
     "Switch the norming ON or OFF. With norming ON the <VAL> data is the <RAW> data scaled so that its "
     "maximum <MAX RAW> reads 4095; with norming OFF <VAL> equals <RAW>."},
    {RING_AVERAGE,
     "Select the number of samples to average. A higher number gives a steadier signal that follows "
     "changes more slowly."},
    {CHKB_TIMER_ONCE,
     "Set this checkbox to start the timer only once: a start condition that occurs again while the timer "
     "is running does not start it anew."},
    {RING_COUNTEVENTS,
     "Select the condition on which the counter <CNTR> counts, for example each rise of the <VAL> data "
     "above the triggerlevel. The counter is cleared on each reset event."},
    {RING_HOLDTIME,
     "Select the minimum on hold time of the switching output. Once switched on, the output stays on at "
     "least for this time, so that a slow PLC does not miss a short event. 'STAT' switches the output "
     "without hold time."},
    {RING_OUTPUT,
     "Select the condition that switches the digital output of this channel (OUT0 for channel A, OUT1 for "
     "channel B)."},
    {RING_EVALMODE,
     "Select the evaluation mode, i.e. the formula the <RESULT> data is computed by: for example the "
     "channel data itself, its minimum or maximum, the average of both channels, the counter or the "
     "derivation."},
    {RING_EVALCOND,
     "Select the conditions that begin (FROM) and end (TO) the evaluation period. The <RESULT> is "
     "evaluated from the channel data between these two events."},
    {RING_EVALFROM, "The condition that begins the evaluation period."},
    {RING_EVALTO, "The condition that ends the evaluation period."},
    {CMDB_RESET,
     "Reset the channel: the control unit is ordered to reset the data of this channel at once, so that "
     "<MIN VAL>, <MAX VAL> and <CNTR> start again from the current value.",
     A::None, descr_panel_concernall},
};

// ---- teach tables --------------------------------------------------------------------------

#define TEACHTABLE_TEXT(ch)                                                                                  \
    "The teachtable of channel " ch ": the reference value of the <RESULT " ch "> data and its upper and "   \
    "lower tolerance. Type in the values, or replace the reference with the current result by the "          \
    "<TEACH " ch "> button."
// TEACH_TEXT belongs to the CMDB_TEACHA and CMDB_TEACHB buttons; TEACHTABLE_TEXT belongs to the
// table controls themselves.
#define TEACH_TEXT(ch)                                                                                       \
    "Replace the reference entry of the teachtable with the current <RESULT " ch "> value of the control "   \
    "unit, as read in \"RUN\"-mode. Send the parameter to the control unit to make the new reference take "  \
    "effect."
// Bound to RING_EXTTEACH_A and RING_EXTTEACH_B; the text lists the four ring settings.
#define EXTTEACH_TEXT(ch)                                                                                    \
    "Select the external input that teaches the reference of channel " ch ": OFF, the digital input IN0 "    \
    "or IN1, or the button (BTN) of the control unit."

// Each row holds the A and the B entry of one control, built from the same macro with the other
// letter.
const ControlHelp TAB4_HELP[] = {
    {TABL_TEACHA, TEACHTABLE_TEXT("A")},   {TABL_TEACHB, TEACHTABLE_TEXT("B")},
    {CMDB_TEACHA, TEACH_TEXT("A")},        {CMDB_TEACHB, TEACH_TEXT("B")},
    {RING_EXTTEACH_A, EXTTEACH_TEXT("A")}, {RING_EXTTEACH_B, EXTTEACH_TEXT("B")},
};

// ---- data recorder -------------------------------------------------------------------------

const char* const descr_rec_time =
    "Shows how much of the recording time has passed (in percent) and how much is left.";
// Both the label TEXT_RECVALUES and the number NUMS_RECVALUES show this text, just as
// descr_rec_time serves TEXT_TIMEREM and NUMS_TIMEREM. A click on either the label or the number
// therefore gives the same help.
const char* const descr_rec_values =
    "Shows how many data frames have been recorded (in percent) and how many are left.";

// Recorder panel list. No entry here gives an overview or an animation explicitly.
const ControlHelp TAB5_HELP[] = {
    {EDIT_SELECTRECMODE,
     "Select the recording mode:\n'AUTO LIMITED' records at a fixed timing interval until the number of "
     "data is reached,\n'AUTO UNLIMITED' records at a fixed timing interval until it is stopped,\n'MANUAL "
     "RECORDING' records one data frame on each <LEFT CLICK> on <CAPTURE DATA FRAME>,\n'AUTO TRIGGERED' "
     "records each data frame the control unit sends on the autosend condition."},
    {EDIT_INTERVAL, "Set the timing interval in seconds at which the automatic recording modes record."},
    {EDIT_NBRRECORDS, "Set the number of data frames to record in the mode 'AUTO LIMITED' (at most 32767)."},
    {RING_AUTOSENDCOND,
     "Select the condition on which the control unit sends a data frame on its own. Used in the mode "
     "'AUTO TRIGGERED'."},
    {CMDB_STARTREC,
     "Start recording into the selected record file. The PC software polls the data of the control unit "
     "in \"RUN\"-mode while it records."},
    {CMDB_STOPREC,
     "Stop recording and the data polling loop. The record file is complete and can be viewed."},
    {CMDB_MANUALREC, "Capture the current data frame and append it to the record file."},
    {CMDB_SELECTFILE,
     "Select the record file the data is written to. A new recording is appended to an existing file, "
     "with a header of its own."},
    {CMDB_SHOWGRAPH,
     "You can view the recorded data at any time. Select one of the columns of the record file; its data "
     "is then displayed as a graph."},
    {TEXT_RECFILE, "Shows the name of the selected record file."},
    {EDIT_IDENTIFIER,
     "Shows the panel ID of the connected sensor, written into the header of each recording."},
    {TEXT_TIMEREM, descr_rec_time},
    {NUMS_TIMEREM, descr_rec_time},
    {TEXT_RECVALUES, descr_rec_values},
    {NUMS_RECVALUES, descr_rec_values},
};

// ---- oscillograph --------------------------------------------------------------------------

const char* const descr_ring_once =
    "Select operational mode for the oscillograph function. Option 'Once' runs until one trigger event "
    "commenced. Option 'Auto' continues running after the trigger event has been read until the 'Stop' "
    "button is pressed. Finally option 'Off' turns off internal data recording to gain scanning speed.";

// Shared by NUMS_TAKESAMPLES_A and NUMS_TAKESAMPLES_B in TAB6_HELP.
const char* const descr_takesamples =
    "Select the sample interval. The control unit is able to buffer a maximum of 1k samples per channel "
    "each. To increase the time span of the recordable window you can specify a skip count with this "
    "parameter. The control unit will skip the specified number of samples before storing the next. Thus "
    "you can increase the time window by a factor of up to 20 (at an equivalent cost of resolution). A "
    "setting of '0' will disable recording. ";

// Shared by RING_TRIGGERCOND_A and RING_TRIGGERCOND_B in TAB6_HELP.
const char* const descr_triggercond =
    "Select the condition on which the oscillograph function triggers, i.e. the event around which the "
    "analog data is recorded.";

// The channel A and channel B controls share one text each, written as pairs per row.
const ControlHelp TAB6_HELP[] = {
    {RING_ONCEA, descr_ring_once},           {RING_ONCEB, descr_ring_once},
    {NUMS_TAKESAMPLES_A, descr_takesamples}, {NUMS_TAKESAMPLES_B, descr_takesamples},
    {RING_TRIGGERCOND_A, descr_triggercond}, {RING_TRIGGERCOND_B, descr_triggercond},
};

// OSCI1 lists only CMDB_ACVIDEO. A right click on any other control of that panel finds no entry
// and gets descr_panel_oscillograph with the fallback detail.
const ControlHelp OSCI1_HELP[] = {
    {CMDB_ACVIDEO, descr_acvideo},
};

// ---- general settings ----------------------------------------------------------------------

const ControlHelp TAB7_HELP[] = {
    {RING_SCANSETTING,
     "Select if to run at MAXIMUM scanrate. With 'MAX' the control unit samples the analog data as fast "
     "as it can; with 'SET' it samples at the interval set with <SCANRATE>."},
    {NUMS_SCANRATE,
     "The interval at which new analog data is to be sampled by the control unit, in µs. It is used while "
     "<SCANRATE SETTING> is 'SET'; the resulting sampling frequency is shown in <FREQUENCY>."},
    {NUMR_FREQUENCY,
     "Shows the frequency in kHz at which the control unit samples the analog data, as read in "
     "\"RUN\"-mode."},
    {NUMR_ROUTTIME,
     "Shows the duration of the A/D routine of the control unit in µs, as read in \"RUN\"-mode. The "
     "sampling interval cannot be shorter than this."},
    {NUMS_NORMTIMECONST,
     "Define the norming time constant. The norming reference <MAX RAW> follows each new peak of the "
     "<RAW> data at once and decays step by step in between; the time constant sets how fast it decays. "
     "The animation on the next page shows how the normalized value follows.",
     A::RawNorm},
    {CMDB_NORM_NOW, "Order the control unit to acquire the norm factor now, from the current <RAW> data."},
    {RING_NORMCOND1,
     "Select the norming condition, i.e. the event on which the control unit acquires a new norm factor."},
    {RING_DIRTOUTPUT,
     "Switch the dirt accumulation output ON or OFF. While ON, the digital output OUT2 signals that the "
     "dirt accumulation of a channel has exceeded its level for longer than its timeout."},
    {RING_ANALOGOUTMODE,
     "Select the source of the analog output: OFF, the <RESULT>, <CNTR>, <RAW>, <VAL> or derivation data "
     "of channel A or B, or the average of both results."},
    {RING_ANALOG_SCALING,
     "Select the scaling of the analog output, i.e. the range of the source that is mapped onto 0 to 10 "
     "V. The list depends on the selected source."},
    {CMDB_SHOW_TRANSCURVE,
     "Display the transfer characteristic of the analog output in place of the scanrate and norming "
     "settings."},
    {CMDB_CLOSE_TRANSCURVE, "Close the display of the transfer characteristic."},
    // The transfer curve and its points show the fallback text.
    {GRPH_TRANSFER, nullptr},
};

// ---- hidden settings -----------------------------------------------------------------------

const char* const descr_switch_anaout =
    "Select which/if external input switches between analog output sources. The analog output sources "
    "are listed as follows: \n\nanalog source list entry 0: OFF\nanalog source list entry 1: RESULT "
    "A\nanalog source list entry 2: RESULT B\nanalog source list entry 3: RESULT (A+B)/2\nanalog source "
    "list entry 4: CNTR A\nanalog source list entry 5: CNTR B\nanalog source list entry 6: RAW A\nanalog "
    "source list entry 7: RAW B\nanalog source list entry 8: VAL A\nanalog source list entry 9: VAL "
    "B\nanalog source list entry 10: DERIV A\nanalog source list entry 11: DERIV B\n\nIf the external "
    "input IN0 is high, the selected analog source advances +1.\nIf the external input IN1 is high, the "
    "selected analog source advances +2.\nIf both inputs are high, the selected analog source advances "
    "+3.";

// DIRT_LEVEL_TEXT and DIRT_TIME_TEXT describe one rule from both sides: level and timeout together
// decide when OUT2 is set, as descr_out2 on the live data panel also states.
#define DIRT_LEVEL_TEXT(ch)                                                                                  \
    "Define the dirt accumulation level of channel " ch ". When the dirt accumulation of the channel "       \
    "stays above this level for longer than the timeout, the dirt accumulation output OUT2 is set."
#define DIRT_TIME_TEXT(ch)                                                                                   \
    "Define the dirt accumulation timeout of channel " ch ": how long the dirt accumulation must stay "      \
    "above its level before the dirt accumulation output OUT2 is set."

// First of the three panels under descr_panel_hidden. It holds the dirt accumulation values per
// channel, plus two rings whose texts are written out in place.
const ControlHelp TAB8_HELP[] = {
    {NUMR_DIRT_LEVEL_A, DIRT_LEVEL_TEXT("A")},
    {NUMR_DIRT_TIME_A, DIRT_TIME_TEXT("A")},
    {NUMR_DIRT_LEVEL_B, DIRT_LEVEL_TEXT("B")},
    {NUMR_DIRT_TIME_B, DIRT_TIME_TEXT("B")},
    {RING_SWITCH_ANAOUT, descr_switch_anaout},
    {RING_USAGE_OF_POTI,
     "Select the usage of the potentiometer of the control unit: none, the gain (small or wide scale) or "
     "the triggerlevel of channel A, channel B or both."},
};

// Bound to RING_IIR_FILTER_A and RING_IIR_FILTER_B on TAB10.
#define IIR_TEXT(ch)                                                                                         \
    "Select the IIR lowpass filter of channel " ch ": 'LEAVE SET.' keeps the filter set in the control "     \
    "unit, 'OFF' switches it off, the other settings select a lowpass whose corner frequency is the given "  \
    "fraction of the sampling frequency f_s."
// USE_FILT_TEXT and USE_DERIV_TEXT match FILT_TEXT and DERIV_TEXT on the live data panel. Those
// texts say the filtered or derived value is shown in place of VAL while these boxes are set.
#define USE_FILT_TEXT(ch)                                                                                    \
    "Set this checkbox to use the filtered value <FILT " ch "> in place of <VAL " ch ">."
#define USE_DERIV_TEXT(ch) "Set this checkbox to use the derivation <DERIV " ch "> in place of <VAL " ch ">."
// Bound to NUMR_RESET_PREVDAT_A and NUMR_RESET_PREVDAT_B.
#define PREVDAT_TEXT(ch)                                                                                     \
    "Define the number of previous samples of channel " ch " the control unit keeps for the filter and "     \
    "the derivation."

// Second panel under descr_panel_hidden; it shares that overview with TAB8 and TAB11.
const ControlHelp TAB10_HELP[] = {
    {RING_IIR_FILTER_A, IIR_TEXT("A")},        {RING_IIR_FILTER_B, IIR_TEXT("B")},
    {CHKB_USE_FILT_A, USE_FILT_TEXT("A")},     {CHKB_USE_FILT_B, USE_FILT_TEXT("B")},
    {CHKB_USE_DERIV_A, USE_DERIV_TEXT("A")},   {CHKB_USE_DERIV_B, USE_DERIV_TEXT("B")},
    {NUMR_RESET_PREVDAT_A, PREVDAT_TEXT("A")}, {NUMR_RESET_PREVDAT_B, PREVDAT_TEXT("B")},
};

// Third panel under descr_panel_hidden: the coupling of the two counters in each direction.
const ControlHelp TAB11_HELP[] = {
    {RNGS_CNTR_AonB,
     "Select the effect of the counter of channel A on the counter of channel B: NONE, POS (each count of "
     "A counts B up) or NEG (each count of A counts B down)."},
    {RNGS_CNTR_BonA,
     "Select the effect of the counter of channel B on the counter of channel A: NONE, POS (each count of "
     "B counts A up) or NEG (each count of B counts A down)."},
};

// ---- linearisation -------------------------------------------------------------------------

#define USE_LINEAR_TEXT(ch) "Enable or disable the linearisation of channel " ch " on the control unit."
// LINEAR_INFO_TEXT belongs to the TEXT_LINEAR_INFO controls, and LINEAR_FILE_TEXT to the
// STRG_LINEAR_FILE controls.
#define LINEAR_INFO_TEXT(ch)                                                                                 \
    "Shows the description of the linearisation data of channel " ch ", as stored in the control unit or "   \
    "in the loaded linearisation data file."
#define LINEAR_FILE_TEXT(ch) "Shows the name of the linearisation data file loaded for channel " ch "."

// Shared by the load buttons of both channels, as descr_clear_linfile is shared by the clear
// buttons.
const char* const descr_load_linfile =
    "Load linearisation data from file display the information stored within the data.";
const char* const descr_clear_linfile = "Clear selected linearisation data file.";

// CMDB_CHECK_LIN has a nullptr detail. Its right click still matches an entry but keeps
// descr_click_on_panel as detail.
const ControlHelp TAB9_HELP[] = {
    {CHKB_USE_LINEAR_A, USE_LINEAR_TEXT("A")},
    {CHKB_USE_LINEAR_B, USE_LINEAR_TEXT("B")},
    {TEXT_LINEAR_INFO_A, LINEAR_INFO_TEXT("A")},
    {TEXT_LINEAR_INFO_B, LINEAR_INFO_TEXT("B")},
    {STRG_LINEAR_FILE_A, LINEAR_FILE_TEXT("A")},
    {STRG_LINEAR_FILE_B, LINEAR_FILE_TEXT("B")},
    {CMDB_LOAD_LINFILE_A, descr_load_linfile},
    {CMDB_LOAD_LINFILE_B, descr_load_linfile},
    {CMDB_CLEAR_LINFILE_A, descr_clear_linfile},
    {CMDB_CLEAR_LINFILE_B, descr_clear_linfile},
    {CMDB_REFRESH_LIN,
     "Load linearisation info from the control unit and display data on the user interface."},
    {CMDB_SEND_LIN, "Send the linearisation data and info to the non-volatile storage on the control unit."},
    {CMDB_CHECK_LIN, nullptr},
};

// ---- password ------------------------------------------------------------------------------

const ControlHelp TAB12_HELP[] = {
    {STRG_PASSWORD_ENTER, "Type in the password stored in the control unit."},
    {CBTN_UNLOCK, "Unlock the parameter panels with the password typed in above. The control unit checks the "
                  "password."},
    {CBTN_LOCK, "Lock the parameter panels again: they are covered until the password is typed in."},
    {STRG_PASSWORD_NEW, "Type in a new password of at most 20 characters."},
    {STRG_PASSWORD_CONFIRM, "Type in the new password a second time."},
    {CBTN_CHANGE_PASSWORD, "Store the new password in the control unit. Both entries must be the same."},
};

// Each row is a panel ID, its overview and its control list. choose_help takes the first row whose
// panel matches, so a panel listed twice would only ever use its first row. TAB2 and TAB3 share
// TAB2_HELP, so a control ID from that list is found on either panel, and their overviews tell the
// channels apart. A panel with no row here gets an empty choice.
const PanelHelp TABLES[] = {
    {MPANEL, descr_panel_main, MPANEL_HELP},       {GRAPH1, descr_help_on_traces, GRAPH1_HELP},
    {OSCI1, descr_panel_oscillograph, OSCI1_HELP}, {TAB1, descr_panel_connect, TAB1_HELP},
    {TAB2, descr_panel_chanA, TAB2_HELP},          {TAB3, descr_panel_chanB, TAB2_HELP},
    {TAB4, descr_panel_teachtable, TAB4_HELP},     {TAB5, descr_panel_recorder, TAB5_HELP},
    {TAB6, descr_panel_oscillograph, TAB6_HELP},   {TAB7, descr_panel_concernall, TAB7_HELP},
    {TAB8, descr_panel_hidden, TAB8_HELP},         {TAB9, descr_panel_linearinfo, TAB9_HELP},
    {TAB10, descr_panel_hidden, TAB10_HELP},       {TAB11, descr_panel_hidden, TAB11_HELP},
    {TAB12, descr_panel_password, TAB12_HELP},
};

// Maps an entry's animation to the prepared screen that shows it. A::None, and any value the
// switch does not name, goes on to std_helpscr_noVisual, so the result is never null. The pointers
// address the const records themselves.
const HelpScreen* prepared(Animation a) {
    switch (a) {
    case A::RawNorm:
        return &helpscr_RAW_NORM;
    case A::MinMax:
        return &helpscr_MIN_MAX;
    case A::TriggCount:
        return &helpscr_TRIGG_COUNT;
    // Leaves the switch so that A::None reaches the shared return below.
    case A::None:
        break;
    }
    return &std_helpscr_noVisual;
}

} // namespace

// Read-only view of TABLES for callers that walk every panel row. TABLES has static storage, so
// the span stays valid for the whole run.
std::span<const PanelHelp> help_tables() {
    return TABLES;
}

// Builds the help for a right click on a control of a panel; control 0 asks for the panel itself.
// It returns a default HelpChoice when the panel has no row or the control carries NO_HELP.
// Example: choose_help(TAB3, CMDB_RESET) finds TAB3 and starts with descr_panel_chanB. It then
// finds CMDB_RESET in TAB2_HELP and returns the reset text with overview descr_panel_concernall
// and std_helpscr_noVisual.
HelpChoice choose_help(int panel, int control) {
    for (const PanelHelp& p : TABLES) {
        if (p.panel != panel) continue;
        // Starts from the panel defaults. The leading true marks a found panel, which the
        // HelpChoice{} returns do not carry.
        HelpChoice choice{true, p.overview, descr_click_on_panel, &std_helpscr_noVisual};
        // Control 0, the panel background, keeps all three defaults.
        if (control == 0) return choice;
        for (const ControlHelp& c : p.controls) {
            if (c.control != control) continue;
            if (c.detail == NO_HELP) return HelpChoice{};
            // A nullptr detail keeps the fallback text. An empty string is not nullptr, so it
            // replaces the fallback.
            if (c.detail) choice.detail = c.detail;
            // Across the tables, the fourth value is given only by the panel-selector buttons, the
            // six interface indicators and CMDB_RESET.
            if (c.overview) choice.overview = c.overview;
            // The screen is set on every match, so an entry whose animation is A::None gets
            // std_helpscr_noVisual from prepared.
            choice.screen = prepared(c.animation);
            return choice;
        }
        // A control with no entry in this panel's list still gets the panel overview and the
        // fallback detail, unlike a click on a panel with no row.
        return choice;
    }
    return HelpChoice{}; // the help pages and the column pop-up
}

} // namespace help
