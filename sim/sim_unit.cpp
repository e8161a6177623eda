/*
 * Models the protocol side of the simulated unit. It cuts request frames out of incoming bytes,
 * dispatches each order against the RAM and EEPROM parameter sets, flash blocks, hardware info,
 * password and signal model, and encodes one reply per answered request. handle_bytes feeds the
 * parser and calls answer for each frame that parses with a positive size. answer applies the
 * configured drops and strict checks, then process fills the shared reply_, and emit adds optional
 * junk and corruption before handing the bytes to the sink. The two record channels move between
 * armed and ready through live-frame acknowledgements and update_records, timed by the replaceable
 * clock, while connection_opened resets the per-connection parser, autosend and counters.
 */
#include "sim/sim_unit.h"

#include "sim/sim_protocol.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace sim {
namespace {

// Default clock: milliseconds of the monotonic steady clock.
int64_t steady_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The description lines of the linearisation info block: label, text, line feed.
constexpr const char* kInfoLabels[5] = {
    "Range [mm]:    ", "Ser.No.:       ", "Sensortype:    ", "Linearized by: ", "Linearized at: "};

// Even byte offsets fill a word's low half and odd ones its high half, keeping the other half;
// byte 0x41 at offset 3 sets the high half of word 1. Text past the block end is cut.
void put_text(std::array<uint16_t, FLASH_BLOCK_WORDS>& block, int byte_offset, const std::string& text) {
    for (std::size_t i = 0; i < text.size() && byte_offset + static_cast<int>(i) < 2 * FLASH_BLOCK_WORDS;
         ++i) {
        const int b = byte_offset + static_cast<int>(i);
        const auto c = static_cast<uint8_t>(text[i]);
        uint16_t& w = block[b / 2];
        w = (b % 2 == 0) ? static_cast<uint16_t>((w & 0xFF00) | c)
                         : static_cast<uint16_t>((w & 0x00FF) | (c << 8));
    }
}

// A NUL-terminated text of at most PASSWORD_FIELD_BYTES bytes from the order-128 payload.
std::string password_field(const uint16_t* words, int count, int field) {
    // Field 1 starts at byte PASSWORD_FIELD_BYTES. Reading stops at a NUL, at the field end or
    // past the payload words, so a short payload yields an empty text.
    std::string out;
    for (int b = 0; b < PASSWORD_FIELD_BYTES; ++b) {
        const int byte = field * PASSWORD_FIELD_BYTES + b;
        const int w = byte / 2;
        if (w >= count) break;
        const char c = static_cast<char>(byte % 2 == 0 ? words[w] & 0xFF : words[w] >> 8);
        if (c == '\0') break;
        out.push_back(c);
    }
    return out;
}

} // namespace

// The password is clipped to leave room for a NUL. The fault generator is a separate object, so
// noise and junk draws do not shift the signal sequence.
SimUnit::SimUnit(const SimConfig& cfg)
    : cfg_(cfg), clock_(steady_ms), ram_(para_defaults()), eeprom_(para_defaults()), signals_(cfg.seed),
      fault_rng_(cfg.seed ^ 0x5A5A5A5Au), password_(cfg.password.substr(0, PASSWORD_FIELD_BYTES - 1)) {
    // Clip the version so that it fits the PC's 256-byte buffer with its terminating NUL.
    if (cfg_.version.size() > 254) cfg_.version.resize(254);

    const int64_t now = clock_();
    for (int ch = 0; ch < 2; ++ch) {
        // Each channel starts with a captured record, so reads before any acknowledgement still
        // return data.
        signals_.capture_record(ch, ram_, chan_[ch].rec, cfg_.record_events);
        chan_[ch].armed_at = now;
    }

    // Factory linearisation: a straight table per channel and a description of it.
    for (int k = 1; k < FLASH_BLOCKS; ++k)
        for (int i = 0; i < FLASH_BLOCK_WORDS; ++i) {
            // Every fourth block repeats the same ramp, and the value rises by 32767/1024 per
            // table index j: j 512 gives 16383.
            const int j = ((k - 1) % 4) * FLASH_BLOCK_WORDS + i;
            flash_[k][i] = static_cast<uint16_t>(32767.0 * (j / 1024.0));
        }
    static constexpr const char* kInfoTexts[5] = {"0..100", "SIM-0001", "simulated", "factory", "2026-01-01"};
    for (int ch = 0; ch < 2; ++ch) {
        std::string text;
        for (int i = 0; i < 5; ++i) text += std::string(kInfoLabels[i]) + kInfoTexts[i] + "\n";
        // Channel ch's description starts at byte 256*ch of block 0.
        put_text(flash_[0], ch * 256, text);
    }

    // Hardware information: identification words, the version text, calibration values.
    hwinfo_[0] = 0x4F52; // "RO"
    hwinfo_[1] = 0x374D; // "M7"
    hwinfo_[2] = 0x0103; // hardware revision 1.3
    hwinfo_[3] = static_cast<uint16_t>(cfg_.sensor);
    hwinfo_[4] = static_cast<uint16_t>(20000 + cfg_.seed % 10000); // serial number
    hwinfo_[5] = 405;                                              // firmware 4.05
    hwinfo_[6] = 2;                                                // channels
    hwinfo_[7] = LIN_BLOCK_FIRST;
    hwinfo_[8] = LIN_BLOCK_LAST;
    std::array<uint16_t, FLASH_BLOCK_WORDS> text{};
    put_text(text, 0, cfg_.version);
    // Only the first 64 words of the packed version, that is 128 bytes, appear from word 16 on.
    std::copy_n(text.begin(), 64, hwinfo_.begin() + 16);
    // Calibration words from 128 on are 2048±64 from a generator seeded by the seed alone, so they
    // repeat for a given seed.
    Rng cal(cfg.seed + 194);
    for (int i = 128; i < FLASH_BLOCK_WORDS; ++i)
        hwinfo_[i] = static_cast<uint16_t>(2048 + cal.range(-64, 64));
}

void SimUnit::set_clock(std::function<int64_t()> now_ms) {
    clock_ = std::move(now_ms);
    // Re-stamps the arming times with the new clock, so record ages are never measured across two
    // clocks.
    for (VideoChannel& v : chan_) v.armed_at = clock_();
}

void SimUnit::connection_opened() {
    rx_.rx_count = 0;
    parser_ = FrameParser{};
    autosend_ = false;
    connection_replies_ = 0;
    close_requested_ = false;
}

// Returns a pending baud index once and -1 afterwards.
int SimUnit::take_baud_change() {
    const int index = pending_baud_;
    pending_baud_ = -1;
    return index;
}

// Recording is off for channel B while its source is -1, and for a channel whose skip count is
// zero or less.
bool SimUnit::recording_enabled(int ch) const {
    if (ch == 1 && ram_.s16(off::INPUT_SOURCE_B) == -1) return false;
    return ram_.s16(off::OSC_SKIP + ch * PARA_B_SHIFT) > 0;
}

void SimUnit::update_records() {
    const int64_t now = clock_();
    for (int ch = 0; ch < 2; ++ch) {
        VideoChannel& v = chan_[ch];
        // Channel B takes half as long again, so that the notices for A alone, B alone and
        // both come up in turn.
        const int64_t record_ms = ch == 0 ? cfg_.record_ms : cfg_.record_ms + cfg_.record_ms / 2;
        // A capture happens once per arming; the channel then stays ready and disarmed until the
        // PC acknowledges it.
        if (v.armed && !v.ready && recording_enabled(ch) && now - v.armed_at >= record_ms) {
            signals_.capture_record(ch, ram_, v.rec, cfg_.record_events);
            v.ready = true;
            v.armed = false;
        }
    }
}

int SimUnit::flash_index(uint16_t address) const {
    // The address must sit on a 256 boundary inside the range: LIN_BLOCK_FIRST + 0x300 gives index
    // 3.
    if (address < LIN_BLOCK_FIRST || address > LIN_BLOCK_LAST || (address & 0xFF) != 0) return -1;
    return (address - LIN_BLOCK_FIRST) >> 8;
}

void SimUnit::reply_set(const ParaSet& set, uint16_t value, Reply& reply) const {
    reply.value = value;
    reply.count = PARA_WORDS;
    std::copy(set.words.begin(), set.words.end(), reply.words.begin());
}

void SimUnit::live_frame(uint16_t value, Reply& reply) {
    const int64_t now = clock_();
    for (int ch = 0; ch < 2; ++ch) {
        const uint16_t ack = ch == 0 ? LIVE_ACK_A : LIVE_ACK_B;
        // Acknowledged channels are re-armed with the current time before update_records runs, so
        // their next record becomes ready only after the record time.
        if (value & ack) {
            chan_[ch].ready = false;
            chan_[ch].armed = true;
            chan_[ch].armed_at = now;
        }
    }
    update_records();
    uint16_t notice = 0;
    if ((value & LIVE_ASK_A) && chan_[0].ready) notice |= 1;
    if ((value & LIVE_ASK_B) && chan_[1].ready) notice |= 2;
    // Now and then a run-mode poll hears of a ready record, so that the PC's handling of
    // those replies is exercised without the video loop.
    if (cfg_.ready_every > 0 && value == LIVE_RUN &&
        ++run_polls_ % static_cast<uint64_t>(cfg_.ready_every) == 0)
        notice = static_cast<uint16_t>(1 + (run_polls_ / static_cast<uint64_t>(cfg_.ready_every) - 1) % 3);
    reply.value = notice;
    reply.count = LIVE_WORDS;
    // Every live reply advances the signal model by exactly one step.
    signals_.step(ram_, reply.words.data());
}

void SimUnit::video_block(uint16_t value, Reply& reply) {
    // Values 0..7: channel (bit 0) and phase (bits 1..2) of the four-phase layout, block
    // word i = sample 4i + phase. Values 8..11: the half-resolution blocks hold phase 0
    // (8, 9) and phase 2 (10, 11).
    int phase;
    // Value 5 means channel 1, phase 2; 8 and 9 read phase 0 and 10 and 11 read phase 2; 12 and
    // above are unknown.
    if (value < 8)
        phase = value >> 1;
    else if (value < 12)
        phase = ((value >> 1) & 1) * 2;
    else {
        reply.order = ORDER_UNKNOWN;
        return;
    }
    const int ch = value & 1;
    update_records();
    const Record& rec = chan_[ch].rec;
    // Words come in ring order, not chronological order; the write position in the value lets the
    // reader restore the order.
    for (int i = 0; i < VIDEO_BLOCK_WORDS; ++i) reply.words[i] = rec.ring[4 * i + phase];
    reply.count = VIDEO_BLOCK_WORDS;
    reply.value = rec.write_pos;
    if (cfg_.record_fault == "short") reply.count = 200;
    if (cfg_.record_fault == "position") reply.value = 2000;
}

void SimUnit::password_order(uint16_t value, const uint16_t* words, int count, Reply& reply) {
    const std::string entered = password_field(words, count, 0);
    const std::string second = password_field(words, count, 1);
    const bool has_password = !password_.empty();
    if (value == PW_QUERY) {
        reply.value = has_password ? PW_REPLY_OK : PW_REPLY_NO_PROTECTION;
    } else if (value == PW_VERIFY) {
        reply.value =
            !has_password ? PW_REPLY_NO_PROTECTION : (entered == password_ ? PW_REPLY_OK : PW_REPLY_WRONG);
    } else if ((value & 0xF0FF) == 0xA0FF) {
        if (entered != MASTER_PASSWORD) {
            reply.value = PW_REPLY_WRONG;
        } else if (!has_password) {
            reply.value = PW_REPLY_NO_PROTECTION;
        } else {
            password_.clear();
            reply.value = PW_REPLY_OK;
        }
    } else if (value == PW_CHANGE || value == PW_CLEAR) {
        // Without a password there is nothing to check: anyone may set the first one.
        const bool may = !has_password || entered == password_ || entered == MASTER_PASSWORD;
        if (!may) {
            reply.value = PW_REPLY_WRONG;
        } else if (value == PW_CLEAR || second.empty() || second == MASTER_PASSWORD) {
            password_.clear();
            reply.value = PW_REPLY_NO_PROTECTION;
        } else {
            password_ = second;
            reply.value = PW_REPLY_STORED;
        }
    } else {
        reply.order = ORDER_UNKNOWN;
    }
}

void SimUnit::process(uint8_t order, uint16_t value, const uint16_t* words, int count, Reply& reply) {
    // Fields are reset first so that no order carries over values from the previous reply in
    // reply_.
    reply.order = order;
    reply.value = 0;
    reply.count = 0;
    const ParaSet& lower = para_lower_limits();
    const ParaSet& upper = para_upper_limits();
    auto plausibility = [&] { return static_cast<uint16_t>(plausibility_count(ram_, lower, upper)); };

    switch (order) {
    case ORD_WRITE_PARA:
        if (count != PARA_WORDS) {
            // A set of the wrong size is never taken in part; the PC sees a failed check.
            reply.value = 0xFFFF;
            break;
        }
        // The set reaches RAM whatever its plausibility; only the store order refuses a set that
        // fails the check.
        std::copy_n(words, PARA_WORDS, ram_.words.begin());
        reply.value = plausibility();
        break;
    case ORD_READ_PARA:
        reply_set(ram_, plausibility(), reply);
        break;
    case ORD_STORE_EEPROM:
        // An implausible set never reaches the EEPROM, so the unit always starts plausibly.
        reply.value = plausibility();
        if (reply.value == 0) eeprom_ = ram_;
        break;
    case ORD_LOAD_EEPROM:
        ram_ = eeprom_;
        reply.value = plausibility();
        break;
    case ORD_SEARCH:
        reply.value = static_cast<uint16_t>(cfg_.sensor);
        break;
    case ORD_VERSION: {
        const std::string& v = cfg_.version;
        // A 5-byte text gives 3 words (5 bytes plus NUL), and a 4-byte text also gives 3 words (4
        // plus NUL plus a pad byte).
        reply.count = static_cast<int>(v.size() + 2) / 2; // text, NUL, padded to whole words
        std::fill_n(reply.words.begin(), reply.count, 0);
        for (std::size_t i = 0; i < v.size(); ++i) {
            const auto c = static_cast<uint8_t>(v[i]);
            reply.words[i / 2] |= static_cast<uint16_t>(i % 2 == 0 ? c : c << 8);
        }
        break;
    }
    case ORD_LIVE:
        live_frame(value, reply);
        break;
    case ORD_VIDEO:
        video_block(value, reply);
        break;
    case ORD_NORM:
        signals_.acquire_norm();
        break;
    case ORD_RESET:
        if (value & 1) signals_.reset_channel(0);
        if (value & 2) signals_.reset_channel(1);
        break;
    case ORD_AUTOSEND:
        autosend_ = value != 0;
        break;
    case ORD_LIMITS:
        if (value == LIMITS_LOWER)
            reply_set(lower, 0, reply);
        else if (value == LIMITS_UPPER)
            reply_set(upper, 0, reply);
        else
            reply.order = ORDER_UNKNOWN;
        break;
    case ORD_PASSWORD:
        password_order(value, words, count, reply);
        break;
    case ORD_LIN_ANNOUNCE: {
        // Announcing a block erases it; only an announced block takes a write.
        const int k = flash_index(value);
        if (k < 0) {
            reply.order = ORDER_UNKNOWN;
            break;
        }
        // The block is erased to 0xFFFF; a second announcement replaces the first.
        flash_[k].fill(0xFFFF);
        flash_announced_ = k;
        break;
    }
    case ORD_LIN_WRITE: {
        const int k = flash_index(value);
        if (k < 0) {
            reply.order = ORDER_UNKNOWN;
            break;
        }
        // A write to a block that was not announced answers 1 and leaves the flash as it was.
        if (k != flash_announced_) {
            reply.value = 1;
            break;
        }
        // A short payload writes only its own words and the rest stay 0xFFFF; the block must be
        // announced again before another write.
        std::copy_n(words, std::min(count, FLASH_BLOCK_WORDS), flash_[k].begin());
        flash_announced_ = -1;
        break;
    }
    case ORD_READ_BLOCK: {
        const int k = flash_index(value);
        if (k < 0) {
            reply.order = ORDER_UNKNOWN;
            break;
        }
        // The first payload word is the wanted count, capped at a block; with no payload the whole
        // block comes back, and a count of 0 gives an empty reply.
        const int wanted = count >= 1 ? std::min<int>(words[0], FLASH_BLOCK_WORDS) : FLASH_BLOCK_WORDS;
        std::copy_n(flash_[k].begin(), wanted, reply.words.begin());
        reply.count = wanted;
        break;
    }
    case ORD_BAUD:
        // Indices 0..8 are kept for take_baud_change while this reply is still built; larger
        // indices answer 1.
        if (value < 9)
            pending_baud_ = value;
        else
            reply.value = 1;
        break;
    case ORD_HWINFO:
        std::copy(hwinfo_.begin(), hwinfo_.end(), reply.words.begin());
        reply.count = FLASH_BLOCK_WORDS;
        break;
    default:
        reply.order = ORDER_UNKNOWN;
        break;
    }
    if (reply.order == ORDER_UNKNOWN) {
        reply.value = 0;
        reply.count = 0;
    }
}

void SimUnit::emit(const Reply& reply, const ReplySink& sink) {
    ++replies_;
    ++connection_replies_;
    int junk = 0;
    if (cfg_.noise_bytes >= 0)
        junk = cfg_.noise_bytes;
    else if (cfg_.noise)
        junk = fault_rng_.range(2, 9);
    if (tx_.size() < static_cast<std::size_t>(junk + FRAME_MAX_SIZE))
        tx_.resize(static_cast<std::size_t>(junk + FRAME_MAX_SIZE));
    for (int i = 0; i < junk; ++i)
        tx_[i] = static_cast<uint8_t>(fault_rng_.range(0, 2) == 0 ? FRAME_START : fault_rng_.next() & 0xFF);
    uint8_t* frame = tx_.data() + junk;
    const int size = build_frame(frame, reply.order, reply.value, reply.words.data(), reply.count);
    // With bad_crc_every 3, every third reply has byte 6 flipped and byte 7 recomputed as the CRC
    // of bytes 0..6.
    if (cfg_.bad_crc_every > 0 && replies_ % static_cast<uint64_t>(cfg_.bad_crc_every) == 0) {
        // The header stays valid so that the PC finds the frame and then rejects its payload.
        frame[6] ^= 0xFF;
        frame[7] = crc8_update_stream(CRC8_INIT, frame, 7);
    }
    // Junk must never pass for a frame start. Changing a byte alters the windows of the
    // starts before it, so scan again until nothing changes.
    for (bool changed = true; changed;) {
        changed = false;
        // A junk start counts as a frame when the header CRC over its window, which may reach into
        // the real frame, comes out 0.
        for (int p = 0; p < junk; ++p)
            if (tx_[p] == FRAME_START &&
                crc8_update_stream(CRC8_INIT, tx_.data() + p, FRAME_HEADER_SIZE) == 0) {
                tx_[p] = 0x54;
                changed = true;
            }
    }
    sink(tx_.data(), static_cast<std::size_t>(junk + size));
    // Once close_after replies have gone out on this connection, the unit requests a close.
    if (cfg_.close_after > 0 && connection_replies_ >= cfg_.close_after) close_requested_ = true;
}

void SimUnit::report_violation(const std::string& what) {
    ++violations_;
    const std::string line = "PROTOCOL VIOLATION: " + what;
    if (violation_sink_) {
        violation_sink_(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

void SimUnit::answer(const uint8_t* frame, const ReplySink& sink) {
    ++requests_;
    // Requests are counted before the drop, so every drop_every-th request gets no reply and
    // leaves autosend as it was.
    if (cfg_.drop_every > 0 && requests_ % static_cast<uint64_t>(cfg_.drop_every) == 0) return;
    // Any other request turns autosend off, including a video request that stays silent.
    autosend_ = false;
    const uint8_t order = frame_order(frame);
    // A unit that announces a record and then does not deliver it.
    if (order == ORD_VIDEO && cfg_.record_fault == "silent") return;
    const int count = frame_length(frame) / 2;
    // Payload words are read little-endian into request_words_.
    for (int i = 0; i < count; ++i) request_words_[i] = get_u16le(frame + FRAME_HEADER_SIZE + 2 * i);
    std::string violation;
    if (cfg_.strict) violation = check_request(order, frame_value(frame), request_words_.data(), count);
    if (!violation.empty()) {
        report_violation(violation);
        reply_.order = ORDER_UNKNOWN;
        reply_.value = 0;
        reply_.count = 0;
    } else if (cfg_.unknown_order >= 0 && order == cfg_.unknown_order) {
        reply_.order = ORDER_UNKNOWN;
        reply_.value = 0;
        reply_.count = 0;
    } else {
        process(order, frame_value(frame), request_words_.data(), count, reply_);
    }
    emit(reply_, sink);
}

void SimUnit::handle_bytes(const uint8_t* data, std::size_t n, const ReplySink& sink) {
    std::size_t used = 0;
    // After a close request no more bytes are fed, and the rest of the input is dropped.
    while (used < n && !close_requested_) {
        used += static_cast<std::size_t>(
            frame_feed(rx_, data + used, static_cast<int>(std::min<std::size_t>(n - used, FRAME_MAX_SIZE))));
        for (;;) {
            const int r = parse_frame(parser_, rx_);
            if (r == PARSE_NEED_MORE) break;
            if (r == PARSE_TOO_LONG) {
                // An over-long header drops one byte so that the parser can resynchronise on the
                // next start byte.
                frame_discard(parser_, rx_, 1);
                continue;
            }
            // A frame that fails its payload check is skipped by its expected size without an
            // answer.
            const int size = r > 0 ? r : parser_.expected_size; // a bad payload CRC is ignored
            if (r > 0 && !close_requested_) answer(rx_.rx_buf, sink);
            frame_discard(parser_, rx_, size);
        }
    }
}

// Collects every reply byte of the input in one vector.
std::vector<uint8_t> SimUnit::handle_bytes(const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> out;
    handle_bytes(bytes.data(), bytes.size(),
                 [&out](const uint8_t* b, std::size_t n) { out.insert(out.end(), b, b + n); });
    return out;
}

int SimUnit::build_autosend_frame(uint8_t* out) {
    // Overwrites the shared reply_ and steps the signals like a live poll, but with value 0 and no
    // record handling.
    Reply& r = reply_;
    r.order = ORD_LIVE;
    r.value = 0;
    r.count = LIVE_WORDS;
    signals_.step(ram_, r.words.data());
    return build_frame(out, r.order, r.value, r.words.data(), r.count);
}

} // namespace sim
