/*
 * Collects the tooltip texts of all panels into one flat table. Each panel has a constant array of
 * Tooltip entries whose texts are string literals joined with the hint macros at compile time.
 * build appends the arrays into a single vector and adds the channel entries twice: once as they
 * stand for TAB2 and once relabelled for TAB3, so both channel panels share one set of texts.
 * tooltip_table builds that vector on its first call and afterwards returns a span over the same
 * static copy.
 */
#include "help/tooltip_table.h"

#include "resources/userif.h"

#include <vector>

namespace help {

namespace {

// Texts end with the right-click hint: after " \n" in most, after a blank in the main panel's
// and a few indicators' texts. Long texts are broken after about 40 characters.
#define HINT " \n<RIGHT CLICK> for help!"
// Both hints are plain literals, so an entry such as "Send parameter to control unit." SHORT_HINT
// becomes one literal in the binary. A text held in a variable instead of a literal could not be
// joined this way.
#define SHORT_HINT " <RIGHT CLICK> for help!"

// Every main panel entry ends with SHORT_HINT, so the hint stays on the same line as the text
// instead of starting a new one.
const Tooltip MPANEL_TIPS[] = {
    {MPANEL, CBTN_GO, "Enter \"RUN\"-mode." SHORT_HINT},
    {MPANEL, CBTN_VIDEO, "Enter \"VIDEO\"-mode." SHORT_HINT},
    {MPANEL, CBTN_STOP, "Exit \"RUN\"-mode." SHORT_HINT},
    {MPANEL, CBTN_SEND, "Send parameter to control unit." SHORT_HINT},
    {MPANEL, CBTN_GET, "Read parameter from control unit." SHORT_HINT},
    {MPANEL, RBTN_MEMRAM, "Select volatile storage." SHORT_HINT},
    {MPANEL, RBTN_MEMEEPROM, "Select non-volatile storage." SHORT_HINT},
    {MPANEL, RBTN_MEMFILE, "Select local hard disk storage." SHORT_HINT},
    {MPANEL, CBTN_CONNECT, "Display connection dialog panel." SHORT_HINT},
    {MPANEL, CBTN_CHANA, "Display channel A parameter panel." SHORT_HINT},
    {MPANEL, CBTN_CHANB, "Display channel B parameter panel." SHORT_HINT},
    {MPANEL, CBTN_TEACHTABLE, "Display teach table panel." SHORT_HINT},
    {MPANEL, CBTN_RECORDER, "Display data recorder panel." SHORT_HINT},
    {MPANEL, CBTN_OSCILLOGRAPH, "Display oscillograph configuration panel." SHORT_HINT},
    {MPANEL, CBTN_CONCERNALL, "Display general parameter panel." SHORT_HINT},
};

// The panel field in each entry must name the panel the control lies on, because that field alone
// picks the panel handle the tooltip is set on. A " \n" inside a text breaks the line before the
// hint adds its own break.
const Tooltip TAB1_TIPS[] = {
    {TAB1, RING_COMMODE, "Select communication interface \n(RS232 or TCP/IP)." HINT},
    {TAB1, RING_SELBAUD, "Select RS232 communication baudrate." HINT},
    {TAB1, TEXT_PORTNUM, "Enter TCP port number of control unit." HINT},
    {TAB1, CMDB_TRYCONNECT, "Connect to control unit." HINT},
    {TAB1, TEXT_CONNECTSTAT, "Connection log window. \n<LEFT DOUBLE CLICK> to clear it." HINT},
    {TAB1, CMDB_COMACCEPT, "Accept connected control unit and read \nits parameter." HINT},
    {TAB1, CMDB_CHANGEBAUD, "Change baudrate of control unit." HINT},
    {TAB1, CMDB_EXPORT_HWFILE, "Export hardware information into a file." HINT},
    {TAB1, TEXT_PANELID, "Enter a text to describe the sensor." HINT},
    {TAB1, PWDC_PASSWORD, "Enter password for hidden parameter." HINT},
};

// Both channel panels carry these.
const Tooltip CHANNEL_TIPS[] = {
    {TAB2, RING_CHAN, "Select analog input of channel." HINT},
    {TAB2, NUMS_POWER, "Configure laser intensity of analog sensor." HINT},
    {TAB2, RING_NORM, "Enable/Disable norming." HINT},
    {TAB2, NUMS_TRIGGER, "Define triggerlevel." HINT},
    {TAB2, RING_STARTTIMER, "Define condition on which to start \nthe timer." HINT},
    {TAB2, RING_TIMER, "Enable/Disable timer." HINT},
    {TAB2, NUMS_TIMER, "Define timer duration in ms." HINT},
    {TAB2, NUMR_HYSTERESIS, "Define hysteresis of triggerlevel." HINT},
    {TAB2, RING_OUTPUT, "Define condition on which to switch \nthe output." HINT},
    {TAB2, RING_HOLDTIME, "Select minimum on hold time of output." HINT},
    {TAB2, RING_COUNTEVENTS, "Define condition on which to count." HINT},
    {TAB2, RING_AVERAGE, "Select number of samples to average." HINT},
    {TAB2, RING_EVALMODE, "Select evaluation mode." HINT},
    {TAB2, RING_EVALCOND, "Define conditions that begin and end \nthe evaluation." HINT},
    {TAB2, RING_EVALFROM, "Condition that begins the evaluation." HINT},
    {TAB2, RING_EVALTO, "Condition that ends the evaluation." HINT},
};

// Entries come in channel A and channel B pairs that differ only in the channel letter of the
// control and the text.
const Tooltip TAB4_TIPS[] = {
    {TAB4, TABL_TEACHA, "Teach table of channel A." HINT},
    {TAB4, TABL_TEACHB, "Teach table of channel B." HINT},
    {TAB4, CMDB_TEACHA, "Take current result of channel A as \nreference." HINT},
    {TAB4, CMDB_TEACHB, "Take current result of channel B as \nreference." HINT},
    {TAB4, RING_EXTTEACH_A, "Select external teach input of channel A." HINT},
    {TAB4, RING_EXTTEACH_B, "Select external teach input of channel B." HINT},
};

// Thirteen recorder entries. Their order inside the array only sets the order in which the
// tooltips are applied.
const Tooltip TAB5_TIPS[] = {
    {TAB5, EDIT_SELECTRECMODE, "Select recording mode." HINT},
    {TAB5, EDIT_INTERVAL, "Define recording time interval in seconds." HINT},
    {TAB5, EDIT_NBRRECORDS, "Define number of data frames to record." HINT},
    {TAB5, TEXT_TIMEREM, "Recording time passed and remaining." HINT},
    {TAB5, TEXT_RECVALUES, "Data frames recorded and remaining." HINT},
    {TAB5, RING_AUTOSENDCOND, "Define condition on which the control \nunit sends data." HINT},
    {TAB5, CMDB_STARTREC, "Start recording." HINT},
    {TAB5, CMDB_STOPREC, "Stop recording." HINT},
    {TAB5, EDIT_IDENTIFIER, "Panel ID written into the record file." HINT},
    {TAB5, CMDB_MANUALREC, "Record current data frame." HINT},
    {TAB5, CMDB_SELECTFILE, "Select record file." HINT},
    {TAB5, CMDB_SHOWGRAPH, "Display recorded data as a graph." HINT},
    {TAB5, TEXT_RECFILE, "Name of record file." HINT},
};

// The A and B halves carry the same texts except for the two master buttons, whose texts name the
// other channel as the one being synchronised.
const Tooltip TAB6_TIPS[] = {
    {TAB6, NUMS_TAKESAMPLES_A,
     "Adjust recording time span by skipping \na specified number of samples." HINT},
    {TAB6, NUMS_PRETRIGGER_A, "Define trigger position within recorded \ndata field." HINT},
    {TAB6, RING_TRIGGERCOND_A, "Define conditon on which to trigger recording." HINT},
    {TAB6, RING_ONCEA, "Define operational mode of oscilloscope." HINT},
    {TAB6, CBTN_MASTER_A, "Syncronize settings of chan. B with chan. A." HINT},
    {TAB6, NUMS_TAKESAMPLES_B,
     "Adjust recording time span by skipping \na specified number of samples." HINT},
    {TAB6, NUMS_PRETRIGGER_B, "Define trigger position within recorded \ndata field." HINT},
    {TAB6, RING_TRIGGERCOND_B, "Define conditon on which to trigger recording." HINT},
    {TAB6, RING_ONCEB, "Define operational mode of oscilloscope." HINT},
    {TAB6, CBTN_MASTER_B, "Syncronize settings of chan. A with chan. B." HINT},
};

// The last entry appends a further line after HINT, so for GRPH_TRANSFER the hint does not end the
// text: "...for help!" is followed by "\n<LEFT CLICK> to close window."
const Tooltip TAB7_TIPS[] = {
    {TAB7, NUMS_SCANRATE, "Define sampling interval in µs." HINT},
    {TAB7, NUMR_FREQUENCY, "Sampling frequency in kHz." HINT},
    {TAB7, NUMR_ROUTTIME, "Duration of A/D routine in µs." HINT},
    {TAB7, RING_SCANSETTING, "Select maximum or set scanrate." HINT},
    {TAB7, NUMS_NORMTIMECONST, "Define norming time constant." HINT},
    {TAB7, RING_NORMCOND1, "Define condition on which to norm." HINT},
    {TAB7, CMDB_NORM_NOW, "Acquire norm factor now." HINT},
    {TAB7, RING_DIRTOUTPUT, "Enable/Disable dirt accumulation output." HINT},
    {TAB7, RING_ANALOGOUTMODE, "Select analog output source." HINT},
    {TAB7, RING_ANALOG_SCALING, "Select analog output scaling." HINT},
    {TAB7, GRPH_TRANSFER, "Analog output transfer characteristic." HINT "\n<LEFT CLICK> to close window."},
};

// Level and timeout entries for each channel, followed by the one analog output switch input.
const Tooltip TAB8_TIPS[] = {
    {TAB8, NUMR_DIRT_LEVEL_A, "Define dirt accumulation level of \nchannel A." HINT},
    {TAB8, NUMR_DIRT_TIME_A, "Define dirt accumulation timeout of \nchannel A." HINT},
    {TAB8, NUMR_DIRT_LEVEL_B, "Define dirt accumulation level of \nchannel B." HINT},
    {TAB8, NUMR_DIRT_TIME_B, "Define dirt accumulation timeout of \nchannel B." HINT},
    {TAB8, RING_SWITCH_ANAOUT, "Select input that switches analog \noutput source." HINT},
};

// The two CHKB_USE_LINEAR entries share a text that names no channel, while the other per-channel
// entries name theirs.
const Tooltip TAB9_TIPS[] = {
    {TAB9, CHKB_USE_LINEAR_A, "Enable/Disable linearisation on the control unit." HINT},
    {TAB9, TEXT_LINEAR_INFO_A, "Linearisation info of channel A." HINT},
    {TAB9, STRG_LINEAR_FILE_A, "Linearisation data file of channel A." HINT},
    {TAB9, CMDB_LOAD_LINFILE_A, "Load linearisation data file of \nchannel A." HINT},
    {TAB9, CHKB_USE_LINEAR_B, "Enable/Disable linearisation on the control unit." HINT},
    {TAB9, TEXT_LINEAR_INFO_B, "Linearisation info of channel B." HINT},
    {TAB9, STRG_LINEAR_FILE_B, "Linearisation data file of channel B." HINT},
    {TAB9, CMDB_LOAD_LINFILE_B, "Load linearisation data file of \nchannel B." HINT},
    {TAB9, CMDB_REFRESH_LIN, "Read linearisation info from control unit." HINT},
    {TAB9, CMDB_SEND_LIN, "Send linearisation data to control unit." HINT},
    {TAB9, CMDB_CHECK_LIN, "Check linearisation data." HINT},
};

// Four entries: the filter and the previous sample count for each channel in turn.
const Tooltip TAB10_TIPS[] = {
    {TAB10, RING_IIR_FILTER_A, "Select IIR lowpass filter of channel A." HINT},
    {TAB10, NUMR_RESET_PREVDAT_A, "Define number of previous samples of \nchannel A." HINT},
    {TAB10, RING_IIR_FILTER_B, "Select IIR lowpass filter of channel B." HINT},
    {TAB10, NUMR_RESET_PREVDAT_B, "Define number of previous samples of \nchannel B." HINT},
};

// ch is spliced in by literal concatenation, so it must itself be a string literal. ZOOM_HELP("A")
// gives "Analog data screen for channel A data." followed by the four mouse instructions, each
// ending in "\n". No right-click hint is added, so the two oscillograph entries are the only ones
// in the table without it.
#define ZOOM_HELP(ch)                                                                                        \
    "Analog data screen for channel " ch " data.\n\n<CTRL> + <LEFT CLICK and HOLD> to zoom in\n<CTRL> + "    \
    "<RIGHT CLICK and HOLD> to zoom out\n<CTRL> + <SHIFT> + <LEFT CLICK and DRAG> to move view\n<LEFT "      \
    "DOUBLE CLICK> to restore view\n"

// GRAPH1 entries: the readouts and trace check boxes for both channels use HINT, while the status
// line and the input and output LEDs use SHORT_HINT.
const Tooltip GRAPH1_TIPS[] = {
    {GRAPH1, NUMR_RAWA, "Channel A raw value." HINT},
    {GRAPH1, NUMR_MAXrA, "Channel A maximum raw value." HINT},
    {GRAPH1, NUMR_VALA, "Channel A normalised value." HINT},
    {GRAPH1, NUMR_MINA, "Channel A minimum value." HINT},
    {GRAPH1, NUMR_MAXA, "Channel A maximum value." HINT},
    {GRAPH1, NUMR_CNTRA, "Channel A counter value." HINT},
    {GRAPH1, NUMR_RAWB, "Channel B raw value." HINT},
    {GRAPH1, NUMR_MAXrB, "Channel B maximum raw value." HINT},
    {GRAPH1, NUMR_VALB, "Channel B normalised value." HINT},
    {GRAPH1, NUMR_MINB, "Channel B minimum value." HINT},
    {GRAPH1, NUMR_MAXB, "Channel B maximum value." HINT},
    {GRAPH1, NUMR_CNTRB, "Channel B counter value." HINT},
    {GRAPH1, NUMR_RESULTA, "Channel A result value." HINT},
    {GRAPH1, NUMR_RESULTB, "Channel B result value." HINT},
    {GRAPH1, CHKB_RAWA, "Show/Hide trace of channel A raw value." HINT},
    {GRAPH1, CHKB_VALA, "Show/Hide trace of channel A normalised \nvalue." HINT},
    {GRAPH1, CHKB_EXTA, "Show/Hide traces of channel A minimum \nand maximum value." HINT},
    {GRAPH1, CHKB_CNTRA, "Show/Hide trace of channel A counter \nvalue." HINT},
    {GRAPH1, CHKB_RESULTA, "Show/Hide trace of channel A result \nvalue." HINT},
    {GRAPH1, CHKB_RAWB, "Show/Hide trace of channel B raw value." HINT},
    {GRAPH1, CHKB_VALB, "Show/Hide trace of channel B normalised \nvalue." HINT},
    {GRAPH1, CHKB_EXTB, "Show/Hide traces of channel B minimum \nand maximum value." HINT},
    {GRAPH1, CHKB_CNTRB, "Show/Hide trace of channel B counter \nvalue." HINT},
    {GRAPH1, CHKB_RESULTB, "Show/Hide trace of channel B result \nvalue." HINT},
    {GRAPH1, TEXT_STATUSLINE, "Status line for operational status information." SHORT_HINT},
    {GRAPH1, STRIPCHART, "Continuous stripchart of measurement data." HINT},
    {GRAPH1, OSCILLOGPH_A, ZOOM_HELP("A")},
    {GRAPH1, OSCILLOGPH_B, ZOOM_HELP("B")},
    {GRAPH1, ILED_IN0, "Status of digital input 0." SHORT_HINT},
    {GRAPH1, ILED_IN1, "Status of digital input 1." SHORT_HINT},
    {GRAPH1, ILED_OUT0, "Status of digital output 0/output of \nchannel A." SHORT_HINT},
    {GRAPH1, ILED_OUT1, "Status of digital output 1/output of \nchannel B." SHORT_HINT},
    {GRAPH1, ILED_OUT2, "Status of digital output 2/dirt \naccumulation output." SHORT_HINT},
    {GRAPH1, NUMS_ANALOGOUT, "Current level of analog output." HINT},
};

// Appends the per-panel arrays in the fixed order below, which is also the order in which set_all
// applies the tooltips. Nothing removes duplicate panel and control pairs.
std::vector<Tooltip> build() {
    std::vector<Tooltip> all;
    // Each array converts to a span of its own length, so add copies exactly its entries without
    // needing a size argument.
    auto add = [&all](std::span<const Tooltip> tips) { all.insert(all.end(), tips.begin(), tips.end()); };
    add(GRAPH1_TIPS);
    // This copy keeps the panel TAB2, as written in CHANNEL_TIPS.
    add(CHANNEL_TIPS);
    // t is taken by value, so relabelling it as TAB3 leaves the constant array unchanged. With 16
    // channel entries this adds 16 more, each pointing at the same text literal as its TAB2 twin.
    for (Tooltip t : CHANNEL_TIPS) {
        t.panel = TAB3;
        all.push_back(t);
    }
    add(MPANEL_TIPS);
    add(TAB5_TIPS);
    add(TAB7_TIPS);
    add(TAB9_TIPS);
    add(TAB1_TIPS);
    add(TAB6_TIPS);
    add(TAB4_TIPS);
    add(TAB8_TIPS);
    add(TAB10_TIPS);
    return all;
}

} // namespace

// The function-local static is built by build on the first call only, and the language makes that
// first initialisation happen once even with concurrent callers. The returned span stays valid for
// the rest of the program because the vector is never changed afterwards.
std::span<const Tooltip> tooltip_table() {
    static const std::vector<Tooltip> table = build();
    return table;
}

} // namespace help
