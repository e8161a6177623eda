#pragma once
// What the benchmarks share: the simulator as a child process, the wire's size of one
// round trip, and the process's CPU time.

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <string>
#include <sys/resource.h>
#include <vector>

#ifdef RIVEV_SIM_PATH
inline const char* kDefaultSim = RIVEV_SIM_PATH;
#else
inline const char* kDefaultSim = "build/rivev-sim";
#endif

// Order 8 with its 36-word reply: 8 + 80 bytes at 10 bits a byte.
constexpr double kBitsPerRoundTrip = 880.0;

inline double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// A rate over one or more stretches of a run, and over their consecutive short windows.
// This machine stops whole processes for tens of milliseconds several times a second (two
// processes bouncing a message, with none of our code, show it); the median of the
// windows measures the program, the plain mean the stops too.
class WindowRates {
  public:
    explicit WindowRates(double window_s = 0.1) : window_(window_s) { windows_.reserve(4096); }
    // A stretch begins: counts from here on.
    void start(double now, uint64_t count) {
        begin_ = mark_ = now;
        begin_count_ = mark_count_ = count;
    }
    // Call often; closes a window once it is long enough.
    void sample(double now, uint64_t count) {
        if (now - mark_ < window_) return;
        if (windows_.size() < windows_.capacity())
            windows_.push_back(static_cast<double>(count - mark_count_) / (now - mark_));
        mark_ = now;
        mark_count_ = count;
    }
    // The stretch ends (its last, short window is left out of the median).
    void finish(double now, uint64_t count) {
        seconds_ += now - begin_;
        count_ += count - begin_count_;
    }
    double mean() const { return seconds_ > 0 ? static_cast<double>(count_) / seconds_ : 0.0; }
    double median() const {
        if (windows_.empty()) return mean();
        std::vector<double> w = windows_;
        std::nth_element(w.begin(), w.begin() + static_cast<long>(w.size() / 2), w.end());
        return w[w.size() / 2];
    }
    double seconds() const { return seconds_; }
    uint64_t count() const { return count_; }

  private:
    double window_;
    double begin_ = 0, mark_ = 0, seconds_ = 0;
    uint64_t begin_count_ = 0, mark_count_ = 0, count_ = 0;
    std::vector<double> windows_;
};

// rivev-sim as a child process; its LISTENING line says where it serves.
class Sim {
  public:
    bool start(const std::string& path, const QStringList& args) {
        process_.setProgram(QString::fromStdString(path));
        process_.setArguments(args);
        process_.start();
        if (!process_.waitForStarted(5000)) return false;
        while (!process_.canReadLine())
            if (!process_.waitForReadyRead(5000)) return false;
        listening_ = process_.readLine().trimmed().toStdString();
        return listening_.rfind("LISTENING ", 0) == 0;
    }
    ~Sim() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(3000)) process_.kill();
        process_.waitForFinished(1000);
    }
    const std::string& listening() const { return listening_; }
    // The TCP port of "LISTENING tcp 127.0.0.1:PORT", 0 for a pty.
    int port() const {
        if (listening_.rfind("LISTENING tcp ", 0) != 0) return 0;
        return std::stoi(listening_.substr(listening_.rfind(':') + 1));
    }

  private:
    QProcess process_;
    std::string listening_;
};
