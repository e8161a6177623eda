// The TARGET of --connect: the forms accepted, what the panel then holds, and the malformed ones.
#include "link/connect_option.h"

#include <gtest/gtest.h>

// Each accepted form must return an empty error string; the fields checked then depend on the kind
// of link: host and port for TCP, port name and baud index for serial.
TEST(ConnectTarget, AcceptedForms) {
    struct Case {
        const char* text;
        bool tcp;
        const char* host_or_port;
        int number; // TCP port or baud index
    };
    // Serial names are normalised: "3" becomes COM3 and "com12" becomes COM12. A rate after "@"
    // maps to an index, so 9600 gives 0, 115200 gives 4 and 460800 gives 6. With no rate, or when
    // the text after "@" is not a rate (as in the by-id path), the index is -1 and the whole text
    // is the port.
    const Case cases[] = {
        {"tcp:127.0.0.1:10001", true, "127.0.0.1", 10001},
        {"tcp:unit.local:1", true, "unit.local", 1},
        {"tcp:::1:65535", true, "::1", 65535}, // the port follows the last colon
        {"serial:COM3", false, "COM3", -1},
        {"serial:3", false, "COM3", -1},
        {"serial:com12@115200", false, "COM12", 4},
        {"serial:/dev/ttyUSB0@9600", false, "/dev/ttyUSB0", 0},
        {"serial:/dev/pts/7@460800", false, "/dev/pts/7", 6},
        {"serial:/dev/serial/by-id/usb-x@y-if00", false, "/dev/serial/by-id/usb-x@y-if00", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ConnectTarget target;
        ASSERT_EQ(parse_connect_target(c.text, target), "");
        EXPECT_EQ(target.tcp, c.tcp);
        // The expected text is compared with whichever field the link kind fills.
        EXPECT_EQ(c.tcp ? target.host : target.port, c.host_or_port);
        EXPECT_EQ(c.tcp ? target.tcp_port : target.baud_index, c.number);
    }
}

// Rejected forms include port 0 and 65536, an upper-case prefix, a serial number above the COM
// range, and rates outside the accepted table such as 4800 and 921600.
TEST(ConnectTarget, MalformedFormsLeaveTheTargetAlone) {
    const char* cases[] = {
        "",
        "127.0.0.1:10001",
        "tcp:127.0.0.1",
        "tcp::10001",
        "tcp:127.0.0.1:0",
        "tcp:127.0.0.1:65536",
        "tcp:127.0.0.1:10001x",
        "tcp:127.0.0.1:-5",
        "tcp:my host:10001",
        "TCP:127.0.0.1:10001",
        "serial:",
        "serial:COM300",
        "serial:3a",
        "serial:COM3@",
        "serial:COM3@4800",
        "serial:COM3@921600",
        "serial:COM3@fast",
        "usb:COM3",
    };
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        ConnectTarget target;
        // The preset host shows whether a failed parse wrote anything into the target.
        target.host = "kept";
        EXPECT_NE(parse_connect_target(text, target), "");
        EXPECT_EQ(target.host, "kept");
    }
}
