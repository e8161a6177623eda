#pragma once
// The reference for the run mode's rate: a bare client that does nothing but the same round
// trips (order 8, value 0x00FC, 36-word reply) over a blocking loopback TCP socket.

// Round trips completed in `seconds` against 127.0.0.1:port; -1 when it cannot connect.
// *wall receives the seconds actually spent.
long bare_round_trips(int port, double seconds, double* wall);
