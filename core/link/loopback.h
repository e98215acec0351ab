// An in-memory transport: what the link sends is collected for a peer
// (the simulated device in tests), and what the peer answers is handed to
// the link in blocks of a chosen size. Nothing is delivered from inside a
// send: Deliver() hands over what is pending, so a test steps the
// exchange like an event loop would.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/link/comm_device.h"

namespace morvelin {

class LoopbackInput;

class LoopbackOutput : public OutputDevice {
public:
    std::string TypeName() const override { return m_TypeName; }
    void SetTypeName(std::string name) { m_TypeName = std::move(name); }
    void SetSevenBitOnly(bool on) { m_SevenBit = on; }
    bool SevenBitOnly() const override { return m_SevenBit; }
    void SetWireRate(int bytesPerSecond) { m_Rate = bytesPerSecond; }
    int WireBytesPerSecond() const override { return m_Rate; }
    int Open() override;
    int SendLong(const uint8_t* data, std::size_t count) override;
    int SendShort(uint32_t packed) override;

    // Every byte sent, and the size of every piece.
    std::string sent;
    std::vector<std::size_t> pieces;
    // Failure codes to give: at open, and at the piece with this index.
    int failOpen = 0;
    int failPieceIndex = -1;
    int failPieceCode = kCommError;
    // When set, pieces are reported done only by CompletePieces().
    bool deferDone = false;
    void CompletePieces();
    // Told of every piece (the peer's input).
    std::function<void(const std::string&)> peer;

    // Hands received bytes to the link in blocks of `blockSize`.
    void Receive(const std::string& bytes, std::size_t blockSize);

private:
    std::string m_TypeName = "Loopback";
    bool m_SevenBit = false;
    int m_Rate = 0;
    std::vector<std::size_t> m_Pending;
};

class LoopbackInput : public InputDevice {
public:
    int failOpen = 0;
    int Start() override { return failOpen; }
    int Open() override {
        if (failOpen) return failOpen;
        return InputDevice::Open();
    }
    void Receive(const std::string& bytes, std::size_t blockSize);
};

}  // namespace morvelin
