#pragma once
// The run loop against the simulated unit, in-process: the unit serves on its own thread
// over loopback TCP (optionally behind a relay that keeps the program's requests), the
// panels are loaded as start-up loads them, and a Driver acts like an operator while the
// loop runs inside CBTN_GO's callback.

#include "sim/sim_config.h"
#include "sim/sim_server.h"
#include "sim/sim_unit.h"
#include "tests/display/tcp_tap.h"

#include <QTimer>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Steps of an operator, each taken once its condition holds. The conditions are polled
// from a timer that the loop's waits dispatch. When the time is up, STOP is pressed so
// that the test ends, and timed_out() says so.
class Driver {
  public:
    explicit Driver(double limit_s = 15.0);
    ~Driver();
    Driver& when(std::function<bool()> ready, std::function<void()> act);
    Driver& then(std::function<void()> act) {
        return when([] { return true; }, std::move(act));
    }
    void start();
    bool finished() const { return steps_.empty(); }
    bool timed_out() const { return timed_out_; }

  private:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    void poll();
    std::deque<Step> steps_;
    QTimer timer_;
    double limit_s_, deadline_ = 0;
    bool timed_out_ = false;
};

class SimulatedUnit {
  public:
    explicit SimulatedUnit(sim::SimConfig cfg);
    ~SimulatedUnit();
    int port() const { return server_.tcp_port(); }
    bool ok() const { return ok_; }

  private:
    sim::SimConfig cfg_;
    sim::SimUnit unit_;
    sim::SimServer server_;
    std::thread thread_;
    bool ok_ = false;
};

// Operator's actions and what the panels show.
void press(int panel, int control);
std::string status_text();
uint64_t frames_shown();
// Presses CBTN_GO and returns when the loop has ended.
void run_mode();
