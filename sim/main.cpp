// rivev-sim: the simulated control unit on TCP or a pseudo-terminal.

#include "sim/sim_config.h"
#include "sim/sim_server.h"
#include "sim/sim_unit.h"

#include <csignal>
#include <cstdio>
#include <string>

namespace {

// Lets on_signal reach the server; it points at the server only from just before the handlers are
// installed until run returns.
sim::SimServer* g_server = nullptr;

extern "C" void on_signal(int) {
    if (g_server != nullptr) g_server->stop();
}

} // namespace

int main(int argc, char** argv) {
    // --help is looked for anywhere on the line before parsing, so it prints the usage even next
    // to options that would fail.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::printf("%s", sim::sim_usage());
            return 0;
        }
    }
    sim::SimConfig cfg;
    const std::string error = sim::parse_sim_args(argc, argv, cfg);
    if (!error.empty()) {
        std::fprintf(stderr, "rivev-sim: %s\n%s", error.c_str(), sim::sim_usage());
        return 2;
    }

    sim::SimUnit unit(cfg);
    sim::SimServer server(unit);
    std::string open_error;
    if (!server.open(open_error)) {
        std::fprintf(stderr, "rivev-sim: %s\n", open_error.c_str());
        return 1;
    }

    g_server = &server;
    // Until these handlers are installed, SIGTERM and SIGINT keep their default action and end the
    // process at once.
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    // A write to a peer that has gone away then fails with an error instead of ending the process.
    std::signal(SIGPIPE, SIG_IGN);

    std::printf("%s\n", server.listening_line().c_str());
    std::fflush(stdout);
    server.run();
    g_server = nullptr;
    return 0;
}
