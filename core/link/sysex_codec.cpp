/*
 * Builds device messages, reads the code of received ones and codes byte data for the wire.
 * BuildMessage puts the payload between head and tail unchanged, so binary data must be coded
 * beforehand. GuardedBlock and ReadGuardedBlock undo each other for data that is not empty, both
 * on top of the nibble functions.
 */
#include "core/link/sysex_codec.h"

namespace morvelin {

std::string MessageHead(uint8_t address, int code) {
    std::string h;
    h += char(kSysexStart);
    h += char(kManufacturerByte);
    h += char(kModelByte);
    h += char(address);
    h += char(uint8_t(code));
    return h;
}

// The length is given because the text starts with a zero byte, which would otherwise end it at
// once.
std::string MessageTail() { return std::string("\x00\xF7", 2); }

std::string BuildMessage(uint8_t address, int code, std::string_view payload) {
    std::string m = MessageHead(address, code);
    m.append(payload);
    m += MessageTail();
    return m;
}

int ReceivedCode(std::string_view b) {
    if (b.size() >= kHeadSize && uint8_t(b[1]) == kManufacturerByte && uint8_t(b[2]) == kModelByte)
        return uint8_t(b[4]);
    return kForeignMessageCode;
}

std::string NibbleEncode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        out += char(uint8_t(c) >> 4);
        out += char(uint8_t(c) & 0x0F);
    }
    return out;
}

std::optional<std::string> NibbleDecode(std::string_view coded) {
    if (coded.size() % 2) return std::nullopt;
    std::string out;
    out.reserve(coded.size() / 2);
    for (std::size_t i = 0; i < coded.size(); i += 2) {
        uint8_t hi = uint8_t(coded[i]), lo = uint8_t(coded[i + 1]);
        if (hi > 0x0F || lo > 0x0F) return std::nullopt;
        out += char(hi << 4 | lo);
    }
    return out;
}

namespace {
std::string Bytes32(uint32_t v) {
    std::string s;
    for (int shift = 24; shift >= 0; shift -= 8) s += char(uint8_t(v >> shift));
    return s;
}
}  // namespace

std::string NibbleEncode32(uint32_t value) { return NibbleEncode(Bytes32(value)); }

std::string GuardedBlock(std::string_view data) {
    if (data.empty()) return std::string();
    std::string plain = Bytes32(uint32_t(data.size()));
    plain.append(data);
    uint8_t sum = 0;
    for (char c : plain) sum = uint8_t(sum + uint8_t(c));
    // For the single data byte 41 the sum is 01 + 41 = 42 (hex), so the check byte is BE and the
    // total 100, which is 0 in eight bits.
    plain += char(uint8_t(-sum));
    return NibbleEncode(plain);
}

std::optional<std::string> ReadGuardedBlock(std::string_view coded) {
    auto plain = NibbleDecode(coded);
    // Five bytes are the length and the check byte; requiring them also keeps size() - 5 below
    // from wrapping around.
    if (!plain || plain->size() < 5) return std::nullopt;
    uint32_t len = 0;
    for (int i = 0; i < 4; ++i) len = len << 8 | uint8_t((*plain)[i]);
    if (len > plain->size() - 5) return std::nullopt;
    uint8_t sum = 0;
    // Covers length, data and check byte; decoded bytes after these are ignored.
    for (std::size_t i = 0; i < 4 + std::size_t(len) + 1; ++i)
        sum = uint8_t(sum + uint8_t((*plain)[i]));
    if (sum != 0) return std::nullopt;
    return plain->substr(4, len);
}

bool HasHighByte(std::string_view bytes) {
    // char may be signed, so each byte is compared as unsigned.
    for (char c : bytes)
        if (uint8_t(c) >= 0x80) return true;
    return false;
}

}  // namespace morvelin
