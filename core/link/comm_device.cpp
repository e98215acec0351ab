/*
 * Supplies the behaviour endpoints inherit unless they override it: opening and closing only set
 * m_Open, and short messages are refused. ReportCommError turns a result code into a warning box,
 * taking text and caption from the endpoint's virtual methods, so an override changes what the
 * user reads.
 */
#include "core/link/comm_device.h"

#include "core/ui/ui.h"

namespace morvelin {

std::string MidiErrorText(int code) {
    switch (code) {
    case kCommOk: return "The operation completed successfully.";
    case kCommError: return "An unspecified error occurred.";
    case kCommBadDevice: return "The device number is out of range.";
    case kCommNotOpen: return "The device is not open.";
    case kCommNoMemory: return "Unable to allocate or lock memory.";
    case kCommNotSupported: return "The function is not supported.";
    default: return "Error " + std::to_string(code) + ".";
    }
}

CommDevice::~CommDevice() = default;

int CommDevice::Open() {
    m_Open = true;
    return kCommOk;
}

int CommDevice::Close() {
    m_Open = false;
    return kCommOk;
}

std::string CommDevice::GetErrorText(int) const { return kOperationNotSupportedText; }

int OutputDevice::SendShort(uint32_t) { return kCommNotSupported; }

int InputDevice::Open() {
    // Set before Start, so an overriding Start already finds the endpoint open; the result handed
    // back is Start's.
    m_Open = true;
    return Start();
}

void ReportCommError(const CommDevice& device, int code) {
    if (code == kCommOk) return;
    // The reason names the port and the system's words: kept whole (a
    // report of 128 characters cut a long path's reason off).
    std::string text = device.GetErrorText(code).substr(0, 1023);
    messageBox(text, device.ErrorCaption(), BoxIcon::Warning, BoxButtons::Ok);
}

}  // namespace morvelin
