// The device message layout, nibble coding and the guarded block.
//
// A message is F0, the manufacturer byte, the model byte 0x70, the device
// address, the message code, the payload, 00, F7. Byte images travel
// nibble-coded (each byte as its high then its low four bits) inside a
// guarded block: the length as four bytes (most significant first), the
// data, and a check byte that makes the sum of all of them 0 modulo 256.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace morvelin {

// The identifier set aside for non-commercial use.
inline constexpr uint8_t kManufacturerByte = 0x7D;
inline constexpr uint8_t kModelByte = 0x70;
inline constexpr uint8_t kSysexStart = 0xF0;
inline constexpr uint8_t kSysexEnd = 0xF7;
inline constexpr std::size_t kHeadSize = 5;
inline constexpr std::size_t kTailSize = 2;
// The code given to a message whose head is not ours.
inline constexpr int kForeignMessageCode = 99;

// Message codes (byte 4).
enum DeviceMessageCode : int {
    kCodeAccepted = 0,
    kCodeUserObject = 2,
    kCodeProgramErrorsOnScreen = 8,
    kCodeProgram = 10,
    kCodeGetProgram = 11,
    kCodeDatabase = 12,
    kCodeDeviceError = 13,
    kCodeGetDatabase = 14,
    kCodeUserFiles = 15,
    kCodeGetUserFiles = 16,
    kCodeSetup = 17,
    kCodeGetSetup = 18,
    kCodeCardImage = 19,
    kCodeProgramImage = 21,
    kCodeAccepted23 = 23,
    kCodeText34 = 34,
    kCodeText36 = 36,
    kCodeText38 = 38,
};

std::string MessageHead(uint8_t address, int code);
std::string MessageTail();
// A whole message.
std::string BuildMessage(uint8_t address, int code, std::string_view payload);
// The code of a received message's first block: byte 4 when bytes 1 and 2
// are ours, otherwise kForeignMessageCode (the address is not examined).
int ReceivedCode(std::string_view firstBlock);

std::string NibbleEncode(std::string_view bytes);
// Nothing when the text has an odd length or a byte above 0x0F.
std::optional<std::string> NibbleDecode(std::string_view coded);
// A 32-bit value, most significant byte first, nibble-coded (8 bytes).
std::string NibbleEncode32(uint32_t value);

// The coded guarded block of `data`; empty for empty data.
std::string GuardedBlock(std::string_view data);
// The data of a coded guarded block; nothing when the block is damaged
// (bad coding, length beyond the block, wrong check byte).
std::optional<std::string> ReadGuardedBlock(std::string_view coded);

// True when a byte of the text is 0x80 or above.
bool HasHighByte(std::string_view bytes);

}  // namespace morvelin
