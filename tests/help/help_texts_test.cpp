/*
 * Checks which help a right click brings up, by calling help::choose_help for a table of panel and
 * control pairs, where control 0 is the panel background. For each pair it expects an overview
 * text, a detail text and a help screen, with descr_click_on_panel as the fallback detail. A
 * second test lists pairs that show no help at all. Other tests pin some texts exactly and derive
 * channel B's overview from channel A's. The last test walks help_tables() against
 * resource_table() to check that each named control exists on its panel and that each text fits
 * its length limit.
 */
#include "help/help_texts.h"

#include "resources/resource_table.h"
#include "resources/userif.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace help;

namespace {

// strncmp compares only as many characters as the prefix has, so the table below can quote just
// the opening of a long detail text. An empty prefix would match anything, which is why the loop
// checks the empty case on its own.
bool starts_with(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

} // namespace

TEST(HelpTexts, WhatARightClickShows) {
    // detail_start has three meanings: nullptr expects the fallback descr_click_on_panel, an empty
    // string expects an exactly empty detail, and any other text is matched as a prefix of the
    // detail.
    struct Case {
        int panel, control;
        const char* overview;
        const char* detail_start; // nullptr: the fallback text
        const HelpScreen* screen;
    };
    // Most rows expect the screen without animation. Only some GRAPH1 readouts (RAW, MIN/MAX,
    // CNTR) and TAB7's norming time constant name an animated screen.
    const HelpScreen* none = &std_helpscr_noVisual;
    // The main panel's selector buttons expect descr_panelselector as overview and the target
    // panel's overview as detail. For example, CBTN_CHANB gives descr_panel_chanB as its detail,
    // while CBTN_LINEAR gives an empty detail.
    const Case cases[] = {
        {TAB1, 0, descr_panel_connect, nullptr, none},
        {TAB2, 0, descr_panel_chanA, nullptr, none},
        {TAB3, 0, descr_panel_chanB, nullptr, none},
        {TAB9, 0, descr_panel_linearinfo, nullptr, none},
        {OSCI1, 0, descr_panel_oscillograph, nullptr, none},
        {MPANEL, 0, descr_panel_main, nullptr, none},
        {GRAPH1, 0, descr_help_on_traces, nullptr, none},
        {MPANEL, CBTN_SEND, descr_panel_main,
         "Transmit parametric data from the PC software to the control unit by pressing the 'SEND' button.",
         none},
        {MPANEL, CBTN_GET, descr_panel_main, "Transmit parametric data", none},
        {MPANEL, RBTN_MEMFILE, descr_panel_main,
         "Select the target to store the parameteric data to or load the data from.", none},
        {MPANEL, CBTN_STOP, descr_panel_main, "Stop the data polling loop.", none},
        {MPANEL, CBTN_VIDEO, descr_panel_main,
         "Start the 'VIDEO' mode, where continuously recorded chronological analog data sequences are read "
         "and "
         "displayed if available.",
         none},
        {MPANEL, CBTN_CHANB, descr_panelselector, descr_panel_chanB, none},
        {MPANEL, CBTN_CONCERNALL, descr_panelselector, descr_panel_concernall, none},
        {MPANEL, CBTN_LINEAR, descr_panelselector, "", none},
        {MPANEL, CBTN_PASSWORD_UNLOCK, descr_panelselector, "", none},
        {MPANEL, PICT_HEADER, descr_panel_main, nullptr, none},
        {GRAPH1, CMDB_ACVIDEO, descr_help_on_traces, "Display seperate panel for 'VIDEO' data.", none},
        {GRAPH1, CHKB_RAWA, descr_help_on_traces,
         "Set this checkbox to enable the data trace <RAW A> in the continuous stripchart.", none},
        {GRAPH1, STRIPCHART, descr_help_on_traces,
         "Through this stripchart it is possible to continuously monitor the data of the R-OPT-MOD7 control "
         "unit.",
         none},
        {GRAPH1, NUMR_RAWA, descr_help_on_traces,
         "The <RAW A> data displays the unnormalized digital representation of the analouge sensor connected "
         "to the input socket marked \"CH A\".",
         &helpscr_RAW_NORM},
        {GRAPH1, NUMR_MAXrB, descr_help_on_traces, "The <MAX RAW B>", &helpscr_RAW_NORM},
        {GRAPH1, NUMR_VALB, descr_help_on_traces, "The <VAL B>", &helpscr_RAW_NORM},
        {GRAPH1, NUMR_MINA, descr_help_on_traces,
         "The <MIN VAL A> data displays the minimal value of the <VAL A> data.\n\nThe formula is: <MIN VAL "
         "A> = "
         "min{<VAL A>}\n\nOn each reset event: <MIN VAL A> = <VAL A>",
         &helpscr_MIN_MAX},
        {GRAPH1, NUMR_MAXB, descr_help_on_traces,
         "The <MAX VAL B> data displays the maximal value of the <VAL B> data.\n\nThe formula is: <MAX VAL "
         "B> = "
         "max{<VAL B>}\n\nOn each reset event: <MAX VAL B> = <VAL B>",
         &helpscr_MIN_MAX},
        {GRAPH1, NUMR_CNTRB, descr_help_on_traces, "The <CNTR B>", &helpscr_TRIGG_COUNT},
        {GRAPH1, NUMR_RESULTA, descr_help_on_traces, "The <RESULT A>", none},
        {GRAPH1, NUMR_SMOOTHB, descr_help_on_traces, "The <SMOOTH B>", none},
        {GRAPH1, NUMR_DERIVA, descr_help_on_traces, "The <DERIV A>", none},
        {GRAPH1, ILED_IN1, descr_help_on_interface, "View the status of the digital input IN1.", none},
        {GRAPH1, NUMS_ANALOGOUT, descr_help_on_interface, "View the status of the analouge output ANA.",
         none},
        {TAB1, COMB_SELPORT, descr_panel_connect, "Select the COM port to connect to.", none},
        {TAB1, COMB_IPADDRESS, descr_panel_connect, "Select the IP address to connect to.", none},
        {TAB1, TEXT_PANELID, descr_panel_connect, "Enter a text to describe the connected sensor", none},
        {TAB1, PWDC_PASSWORD, descr_panel_connect, "Type in the password to access hidden parameter", none},
        {TAB1, TEXT_CONNECTSTAT, descr_panel_connect, "The log window shows the last actions", none},
        {TAB1, CMDB_EXPORT_HWFILE, descr_panel_connect,
         "Export information about the connected hardware into a file.", none},
        {TAB2, RING_CHAN, descr_panel_chanA, nullptr, none},
        {TAB3, RING_TIMER, descr_panel_chanB, nullptr, none},
        {TAB3, CMDB_RESET, descr_panel_concernall, "Reset the channel", none},
        {TAB6, RING_ONCEB, descr_panel_oscillograph,
         "Select operational mode for the oscillograph function. Option 'Once' runs until one trigger event "
         "commenced. Option 'Auto' continues running after the trigger event has been read until the 'Stop' "
         "button is pressed. Finally option 'Off' turns off internal data recording to gain scanning speed.",
         none},
        {TAB6, NUMS_TAKESAMPLES_A, descr_panel_oscillograph, "Select the sample interval.", none},
        {TAB6, CBTN_MASTER_A, descr_panel_oscillograph, nullptr, none},
        {TAB6, NUMS_PRETRIGGER_B, descr_panel_oscillograph, nullptr, none},
        {TAB7, RING_SCANSETTING, descr_panel_concernall, "Select if to run at MAXIMUM scanrate.", none},
        {TAB7, NUMS_SCANRATE, descr_panel_concernall,
         "The interval at which new analog data is to be sampled", none},
        {TAB7, NUMS_NORMTIMECONST, descr_panel_concernall, "Define the norming time constant.",
         &helpscr_RAW_NORM},
        {TAB7, GRPH_TRANSFER, descr_panel_concernall, nullptr, none},
        {TAB8, RING_SWITCH_ANAOUT, descr_panel_hidden,
         "Select which/if external input switches between analog output sources.", none},
        {TAB5, CMDB_SHOWGRAPH, descr_panel_recorder, "You can view the recorded data at any time.", none},
        {TAB9, CMDB_LOAD_LINFILE_B, descr_panel_linearinfo,
         "Load linearisation data from file display the information stored within the data.", none},
        {TAB9, CMDB_CLEAR_LINFILE_A, descr_panel_linearinfo, "Clear selected linearisation data file.", none},
        {TAB9, CMDB_REFRESH_LIN, descr_panel_linearinfo,
         "Load linearisation info from the control unit and display data on the user interface.", none},
        {TAB9, CMDB_SEND_LIN, descr_panel_linearinfo,
         "Send the linearisation data and info to the non-volatile storage on the control unit.", none},
        {TAB9, CMDB_CHECK_LIN, descr_panel_linearinfo, nullptr, none},
        {TAB10, 0, descr_panel_hidden, nullptr, none},
        {TAB12, CBTN_UNLOCK, descr_panel_password, "Unlock", none},
    };
    for (const Case& c : cases) {
        // The table rows have no names, so the trace labels each failure with its panel and
        // control numbers.
        SCOPED_TRACE(testing::Message() << "panel " << c.panel << " control " << c.control);
        const HelpChoice h = choose_help(c.panel, c.control);
        // Every listed pair must show help. The pairs that must not are covered by the next test.
        EXPECT_TRUE(h.shown);
        EXPECT_STREQ(h.overview, c.overview);
        // This is the three-way choice on detail_start: nullptr means the fallback text, an empty
        // string means an exactly empty detail, and anything else is a prefix.
        if (c.detail_start == nullptr)
            EXPECT_STREQ(h.detail, descr_click_on_panel);
        else if (*c.detail_start == '\0')
            EXPECT_STREQ(h.detail, "");
        else
            EXPECT_TRUE(starts_with(h.detail, c.detail_start)) << h.detail;
        // This compares pointers, so the expected screen must be the same object as the one
        // choose_help returns, not an equal copy.
        EXPECT_EQ(h.screen, c.screen);
    }
}

// These are right clicks that the program uses for something else: the video graphs on GRAPH1, the
// help window GRAPH2 itself (including its next button), the run/stop button on GRAPH3 and POPUP1.
// Only the shown flag is checked.
TEST(HelpTexts, NoHelpWhereARightClickHasAnotherUse) {
    // The int casts give every pair the same type as std::pair{GRAPH2, 0}, so the braced list
    // deduces a single element type.
    for (auto [panel, control] :
         {std::pair{GRAPH1, int(OSCILLOGPH_A)}, std::pair{GRAPH1, int(OSCILLOGPH_B)}, std::pair{GRAPH2, 0},
          std::pair{GRAPH2, int(CMDB_HELP_NEXT)}, std::pair{GRAPH3, int(CBTN_RUNSTOP)}, std::pair{POPUP1, 0}})
        EXPECT_FALSE(choose_help(panel, control).shown) << panel << " " << control;
}

TEST(HelpTexts, QuotedTextsAsTheyStand) {
    // Misspellings included.
    EXPECT_STREQ(descr_panel_hidden, "HIDDEN SETTINGS:\n\nContains parameter that not available for normal "
                                     "operation: ");
    // This is the same pointer that WhatARightClickShows expects as the detail whenever a case
    // gives nullptr.
    EXPECT_STREQ(descr_click_on_panel,
                 "You performed a <RIGHT CLICK> on the panel background or no help is available the selected "
                 "control input.\n\nDo <RIGHT CLICK> on a control to gain further information!");
    // Channel B's overview is channel A's with the B names.
    std::string b = descr_panel_chanA;
    // Each name is replaced everywhere in channel A's text. The equality below then shows that the
    // two overviews differ only in these three names.
    for (auto [from, to] : {std::pair{"CHANNEL A", "CHANNEL B"}, std::pair{"\"CH A\"", "\"CH B\""},
                            std::pair{"<OUTPUT A>", "<OUTPUT B>"}})
        for (size_t at; (at = b.find(from)) != std::string::npos;) b.replace(at, std::strlen(from), to);
    EXPECT_EQ(b, descr_panel_chanB);
    // strstr returns null when the phrase is absent, which makes the expectation fail.
    EXPECT_TRUE(std::strstr(descr_panel_connect, "can be choosen. Finally \"pairing\" (i.e.: initializing"));
    EXPECT_TRUE(std::strstr(descr_help_on_interface, "theese inputs/outputs"));
    // The micro sign is UTF-8, the runtime's string type.
    EXPECT_TRUE(std::strstr(choose_help(TAB7, NUMS_SCANRATE).detail, "in \xC2\xB5s."));
}

// Every table names controls of its own panel, and every text fits its field.
TEST(HelpTexts, TablesFitThePanelsAndTheRecord) {
    // Counts the controls that have their own detail text across all tables. The total must exceed
    // 60.
    int details = 0;
    for (const PanelHelp& p : help_tables()) {
        // TAB3's table is checked against TAB2's resource definition, so TAB3's help must name
        // controls by TAB2's ids.
        const int resource = p.panel == TAB3 ? TAB2 : p.panel;
        const rt::PanelDef* def = nullptr;
        // The loop does not break, so if two definitions share a resource id, the last one wins.
        for (const rt::PanelDef& d : resource_table())
            if (d.resource_id == resource) def = &d;
        // ASSERT ends the test here because def is dereferenced below.
        ASSERT_NE(def, nullptr) << p.panel;
        // strlen does not count the terminator, so an overview of exactly 576 characters passes.
        EXPECT_LE(std::strlen(p.overview), 576u) << def->name;
        for (const ControlHelp& c : p.controls) {
            bool found = false;
            // found latches true once any control on the panel has a matching id.
            for (const rt::ControlDef& cd : def->controls) found = found || cd.id == c.control;
            EXPECT_TRUE(found) << def->name << " has no control " << c.control;
            // Entries whose detail is null are neither length-checked nor counted.
            if (c.detail) {
                // This is a strict less-than: a text of HELP_TEXT_LEN - 1 characters plus its
                // terminating null fills a field of HELP_TEXT_LEN.
                EXPECT_LT(std::strlen(c.detail), size_t(HELP_TEXT_LEN)) << c.control;
                ++details;
            }
        }
    }
    EXPECT_GT(details, 60);
}
