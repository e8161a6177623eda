#pragma once
// What the unit accepts as a request: for every order of the command set the value field
// and the payload it must carry. One table keyed by order, so that a new order (or a new
// value of an old one) is one line in sim_protocol.cpp. The strict unit answers a request
// that breaks it with order 0 and reports it as a protocol violation.

#include <cstdint>
#include <string>

namespace sim {

struct OrderRule {
    uint8_t order;
    int words;                       // payload words the order carries
    bool (*value_ok)(uint16_t value); // the value fields it may carry
    const char* values;              // the same, for the report
    // Content of the payload beyond its size (null: any); the text says what is wrong.
    const char* (*payload_check)(const uint16_t* words, int count);
};

// The rule of an order of the command set, or null for an order the PC never sends.
const OrderRule* order_rule(uint8_t order);

// Empty when the request is one the command set allows; otherwise what is wrong with it,
// in one line.
std::string check_request(uint8_t order, uint16_t value, const uint16_t* words, int count);

} // namespace sim
