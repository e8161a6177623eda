#pragma once
// What the benchmarks share: the simulator as a child process, the wire's size of one
// round trip, and the process's CPU time.

#include <QProcess>
#include <QStringList>

#include <string>
#include <sys/resource.h>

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
