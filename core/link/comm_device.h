// The endpoints of a transport: an output that sends and an input that
// receives.
//
// Every endpoint works without blocking. An output takes one piece at a
// time with SendLong and reports, through its done handler, when the
// piece has been handed to the wire (or failed); the link hands it the
// next piece only then, so long transfers never hold the event loop and
// the progress shown follows the bytes that actually left. Inputs (and
// outputs that also receive, such as the serial line) hand every
// received block to the block handler the link installs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace morvelin {

// Error codes of the endpoints (those of a MIDI driver interface, plus the
// serial line's own).
inline constexpr int kCommOk = 0;
inline constexpr int kCommError = 1;         // unspecified error / short write
inline constexpr int kCommBadDevice = 2;     // no such device
inline constexpr int kCommNoMemory = 7;      // no memory for a buffer
inline constexpr int kCommNotSupported = 8;  // operation not supported
inline constexpr int kCommNotOpen = 5;       // the endpoint is not open
inline constexpr int kSerialOpenFailed = 67;

inline constexpr const char* kMidiOutErrorCaption = "Midi Out Error";
inline constexpr const char* kMidiInErrorCaption = "Midi In Error";
inline constexpr const char* kOperationNotSupportedText = "Operation not supported";

// The text of an error code, as a MIDI driver interface words it.
std::string MidiErrorText(int code);

class CommDevice {
public:
    virtual ~CommDevice();

    virtual int Open();
    virtual bool IsOpen() const { return m_Open; }
    virtual int Close();
    virtual std::string GetErrorText(int code) const;
    virtual std::string ErrorCaption() const { return std::string(); }

    // Index of the driver among the system's drivers; -1 when the
    // configured one was not found.
    int DeviceNumber() const { return m_DeviceNumber; }
    void SetDeviceNumber(int n) { m_DeviceNumber = n; }

    using BlockHandler = std::function<void(const uint8_t* data, std::size_t count)>;
    void SetBlockHandler(BlockHandler h) { m_BlockHandler = std::move(h); }

    // The event loop's part. An endpoint that reads a descriptor names it
    // (-1: none); one that must act at a time (pacing, a queue to drain)
    // says in how many milliseconds (-1: no need). Either way the loop
    // then calls Service, which never blocks.
    virtual int WaitFd() const { return -1; }
    virtual int ServiceDelayMs() const { return -1; }
    virtual void Service() {}
    // Told when WaitFd or ServiceDelayMs may answer differently (after an
    // open, a close, a piece queued), so the loop watches anew.
    void SetWakeHandler(std::function<void()> h) { m_WakeHandler = std::move(h); }
    // Told when the line fails after it opened: while receiving or while
    // sending, and the system's reason. The endpoint is closed by then.
    using FailureHandler = std::function<void(bool receiving, const std::string& reason)>;
    void SetFailureHandler(FailureHandler h) { m_FailureHandler = std::move(h); }

protected:
    void Wake() {
        if (m_WakeHandler) m_WakeHandler();
    }
    void ReportFailure(bool receiving, const std::string& reason) {
        if (m_FailureHandler) m_FailureHandler(receiving, reason);
    }

    // Hands one received block to the link.
    void DeliverBlock(const uint8_t* data, std::size_t count) {
        if (m_BlockHandler) m_BlockHandler(data, count);
    }

    bool m_Open = false;
    int m_DeviceNumber = 0;

private:
    BlockHandler m_BlockHandler;
    std::function<void()> m_WakeHandler;
    FailureHandler m_FailureHandler;
};

class InputDevice;

class OutputDevice : public CommDevice {
public:
    std::string ErrorCaption() const override { return kMidiOutErrorCaption; }
    // "MIDI", "Serial", or empty when the transport has nothing to
    // configure.
    virtual std::string TypeName() const { return std::string(); }
    // A short message packed as status | data1 << 8 | data2 << 16.
    virtual int SendShort(uint32_t packed);
    // Takes one piece for sending and returns at once; the done handler is
    // told when it has gone out. A non-zero result means the piece was
    // refused and no done report follows.
    virtual int SendLong(const uint8_t* data, std::size_t count) = 0;
    int Send3(uint8_t status, uint8_t data1, uint8_t data2) {
        return SendShort(uint32_t(status) | uint32_t(data1) << 8 | uint32_t(data2) << 16);
    }
    // True when a byte of 0x80 or above cannot travel inside a message
    // (MIDI).
    virtual bool SevenBitOnly() const { return false; }
    // Bytes a second the line carries (0: as fast as it takes them).
    virtual int WireBytesPerSecond() const { return 0; }

    // Told once per accepted piece: its byte count and 0, or an error code
    // when it could not be written.
    using DoneHandler = std::function<void(std::size_t count, int code)>;
    void SetDoneHandler(DoneHandler h) { m_DoneHandler = std::move(h); }

protected:
    void ReportDone(std::size_t count, int code = kCommOk) {
        if (m_DoneHandler) m_DoneHandler(count, code);
    }

private:
    DoneHandler m_DoneHandler;
};

class InputDevice : public CommDevice {
public:
    std::string ErrorCaption() const override { return kMidiInErrorCaption; }
    // Opening an input marks it open and starts it.
    int Open() override;
    virtual int Start() { return kCommOk; }
};

// The error report used after opens, closes and sends: a warning box with
// the endpoint's error text and caption when `code` is not 0.
void ReportCommError(const CommDevice& device, int code);

}  // namespace morvelin
