#pragma once
// The simulated control unit: parameter sets in RAM and EEPROM with limits and the
// plausibility check, live frames, oscillograph records, the linearisation flash, the
// password and the hardware information, answering the frames of the link protocol.
// Transport-free: bytes in, reply bytes out, so that tests drive it in-process; the
// faults that concern single frames (lost requests, bad CRCs, junk, order 0, dropping
// the connection) are applied here, the timing ones by the server.

#include "link/frame.h"
#include "link/orders.h"
#include "sim/sim_config.h"
#include "sim/sim_params.h"
#include "sim/sim_signals.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace sim {

// The orders and value codes are the link's own (link/orders.h); what follows is the
// unit's side of them.
inline constexpr uint8_t ORDER_UNKNOWN = 0; // the answer to an order the unit does not know

// Order 128: the master clear is PW_CLEAR_MASTER; every value of the form 0xA?FF is taken
// as the master clear. The master password works wherever the current one is asked for.
inline constexpr char MASTER_PASSWORD[] = "openall";

// Order 8: bits 0 and 1 of the value ask for the record-ready notice of channel A and B;
// the bits 0x54 acknowledge channel A's record and 0xA8 channel B's (the channel is armed
// again and freezes its next record after the record time).
inline constexpr uint16_t LIVE_ASK_A = 0x01, LIVE_ASK_B = 0x02;
inline constexpr uint16_t LIVE_ACK_A = 0x54, LIVE_ACK_B = 0xA8;

// Linearisation flash: nine blocks of 256 words at 0x1300, 0x1400, ... 0x1B00.
inline constexpr int FLASH_BLOCKS = 9, FLASH_BLOCK_WORDS = 256;

// Order 190: index → bit/s.
inline constexpr long BAUD_TABLE[9] = {9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600, 750000};

struct Reply {
    uint8_t order = 0;
    uint16_t value = 0;
    int count = 0; // words
    std::array<uint16_t, FRAME_MAX_PAYLOAD / 2> words{};
};

class SimUnit {
  public:
    explicit SimUnit(const SimConfig& cfg = {});

    // Answers one order, without any fault.
    void process(uint8_t order, uint16_t value, const uint16_t* words, int count, Reply& reply);

    // Receives bytes from the PC; every complete request is answered through the sink
    // (one call per reply, junk bytes included). Bytes before a frame start, frames with
    // a wrong payload CRC and everything after the connection was to be dropped are
    // ignored.
    using ReplySink = std::function<void(const uint8_t* bytes, std::size_t n)>;
    void handle_bytes(const uint8_t* data, std::size_t n, const ReplySink& sink);
    std::vector<uint8_t> handle_bytes(const std::vector<uint8_t>& bytes); // all replies

    // A new connection (or a reopened pseudo-terminal): the receive state, autosend and
    // the connection's reply count start afresh. Parameter sets, flash and password stay.
    void connection_opened();
    bool close_requested() const { return close_requested_; }

    // Autosend (order 30): on until the next request or connection.
    bool autosend_active() const { return autosend_; }
    // Builds the next frame the unit sends on its own (order 8, value 0, a live frame)
    // into out (FRAME_HEADER_SIZE + 72 bytes); returns its size.
    int build_autosend_frame(uint8_t* out);

    // Where protocol violations are reported (default: one line on standard error,
    // starting "PROTOCOL VIOLATION").
    using ViolationSink = std::function<void(const std::string& line)>;
    void set_violation_sink(ViolationSink sink) { violation_sink_ = std::move(sink); }
    uint64_t violations() const { return violations_; }

    // Baud index ordered by the last order 190 that has not been taken yet, or -1.
    int take_baud_change();

    // Milliseconds of a monotonic clock; tests put in their own. Both channels are armed
    // afresh at the new clock's present time.
    void set_clock(std::function<int64_t()> now_ms);

    // State, for tests and the command line.
    const SimConfig& config() const { return cfg_; }
    ParaSet& ram() { return ram_; }
    ParaSet& eeprom() { return eeprom_; }
    const Record& record(int ch) const { return chan_[ch].rec; }
    bool record_ready(int ch) const { return chan_[ch].ready; }
    const std::array<uint16_t, FLASH_BLOCK_WORDS>& flash_block(int index) const { return flash_[index]; }
    const std::string& password() const { return password_; }
    uint64_t live_frames() const { return signals_.tick(); }

  private:
    struct VideoChannel {
        Record rec;
        bool ready = false;
        bool armed = true;
        int64_t armed_at = 0;
    };

    void reply_set(const ParaSet& set, uint16_t value, Reply& reply) const;
    void live_frame(uint16_t value, Reply& reply);
    void video_block(uint16_t value, Reply& reply);
    void password_order(uint16_t value, const uint16_t* words, int count, Reply& reply);
    void update_records();
    bool recording_enabled(int ch) const;
    int flash_index(uint16_t address) const;
    void answer(const uint8_t* frame, const ReplySink& sink);
    void emit(const Reply& reply, const ReplySink& sink);
    void report_violation(const std::string& what);

    SimConfig cfg_;
    std::function<int64_t()> clock_;
    ParaSet ram_, eeprom_;
    SignalModel signals_;
    Rng fault_rng_;
    VideoChannel chan_[2];
    std::array<std::array<uint16_t, FLASH_BLOCK_WORDS>, FLASH_BLOCKS> flash_{};
    int flash_announced_ = -1;
    std::array<uint16_t, FLASH_BLOCK_WORDS> hwinfo_{};
    std::string password_;
    bool autosend_ = false;
    int pending_baud_ = -1;

    // Receive side and fault counters.
    Exch rx_{};
    FrameParser parser_{};
    uint64_t requests_ = 0, replies_ = 0;
    int connection_replies_ = 0;
    bool close_requested_ = false;
    Reply reply_{};
    std::array<uint16_t, FRAME_MAX_PAYLOAD / 2> request_words_{};
    std::vector<uint8_t> tx_ = std::vector<uint8_t>(16 + FRAME_MAX_SIZE);
    ViolationSink violation_sink_;
    uint64_t violations_ = 0;
    uint64_t run_polls_ = 0;
};

} // namespace sim
