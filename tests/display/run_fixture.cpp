/*
 * Drives the run loop from tests: a Driver keeps operator steps in a queue and polls it from a 5
 * ms Qt timer, taking the front step once its condition holds and pressing STOP past the deadline,
 * while SimulatedUnit serves the simulated unit on its own thread for as long as it lives.
 */
#include "tests/display/run_fixture.h"

#include "display/graph_ctrl.h"
#include "resources/panel_handles.h"
#include "resources/userif.h"
#include "runtime/runtime.h"

Driver::Driver(double limit_s) : limit_s_(limit_s) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
}

Driver::~Driver() {
    timer_.stop();
}

Driver& Driver::when(std::function<bool()> ready, std::function<void()> act) {
    steps_.push_back({std::move(ready), std::move(act)});
    return *this;
}

void Driver::start() {
    deadline_ = rt::timer_seconds() + limit_s_;
    timer_.start(5);
}

void Driver::poll() {
    if (steps_.empty()) {
        timer_.stop();
        return;
    }
    if (rt::timer_seconds() > deadline_) {
        timed_out_ = true;
        steps_.clear();
        timer_.stop();
        // STOP ends the run loop, so run_mode returns and the test can check timed_out.
        press(mpanel, CBTN_STOP);
        return;
    }
    if (!steps_.front().ready()) return;
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step.act();
}

SimulatedUnit::SimulatedUnit(sim::SimConfig cfg) : cfg_(std::move(cfg)), unit_(cfg_), server_(unit_) {
    std::string error;
    ok_ = server_.open(error);
    // The thread starts only if open succeeded.
    if (ok_) thread_ = std::thread([this] { server_.run(); });
}

SimulatedUnit::~SimulatedUnit() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
}

void press(int panel, int control) {
    rt::dispatch_event(panel, control, rt::EVT_COMMIT);
}

std::string status_text() {
    return rt::get_text(graph1, TEXT_STATUSLINE);
}

uint64_t frames_shown() {
    return live_frame_count;
}

void run_mode() {
    press(mpanel, CBTN_GO);
}
