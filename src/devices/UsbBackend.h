#pragma once
// The platform layer under the USB enumeration and driver. The libusb implementation lists the
// devices of the USB tree (and the CDC-ACM/serial ttys through sysfs) and opens a device's bulk
// endpoints; tests use a fake of their own.

#include <memory>
#include <string>
#include <vector>

namespace vantre {

// One interface found for a class: what the enumeration reads from the system.
struct UsbInterfaceInfo {
    std::string Path;          // the interface path to open; holds "vid_XXXX" and "pid_XXXX"
    std::string Guid;          // one identifier per physical device (the same for all its interfaces)
    std::string Location;      // "bus 1, port 1.4"
    std::string HardwareId;    // "USB\VID_04B8&PID_0E03"
    std::string FriendlyName;  // maker and product strings; a tty ends in " (/dev/ttyACM0)"
};

class UsbChannel {
public:
    virtual ~UsbChannel() = default;
    // Bytes written; fewer when the time-out passed (`timedOut` set). Throws EDAZaUSBErro on errors.
    virtual int Write(const std::string& bytes, int timeoutMs, bool& timedOut) = 0;
    // Up to `max` bytes that arrive within the time-out; empty on time-out.
    virtual std::string Read(int max, int timeoutMs) = 0;
    virtual void PurgeInput() = 0;
    virtual void PurgeOutput() = 0;
};

class UsbBackend {
public:
    virtual ~UsbBackend() = default;
    // The interfaces of one class (the Windows class identifiers name them, see DAZaUSB.cpp).
    virtual std::vector<UsbInterfaceInfo> Enumerate(const std::string& classGuid) = 0;
    // Opens an interface path; throws EDAZaUSBErro with the system's error code in `code`.
    virtual std::unique_ptr<UsbChannel> Open(const std::string& path, int& code) = 0;
};

// The process-wide backend (libusb unless a test set another).
std::shared_ptr<UsbBackend> DefaultUsbBackend();
void SetDefaultUsbBackend(std::shared_ptr<UsbBackend> backend);
std::shared_ptr<UsbBackend> LibUsbBackend();

// Class identifiers searched by the enumeration.
inline constexpr const char* GUID_USB_PRINT = "{28D78FAD-5A12-11D1-AE5B-0000F803A8C2}";
inline constexpr const char* GUID_PORTS = "{4D36E978-E325-11CE-BFC1-08002BE10318}";
inline constexpr const char* GUID_PRINTERS = "{4D36E979-E325-11CE-BFC1-08002BE10318}";
inline constexpr const char* GUID_EPSON_TM = "{5DD901C0-BCF4-11D1-9738-008029E6A5B3}";
inline constexpr const char* GUID_USB_DEVICE = "{A5DCBF10-6530-11D2-901F-00C04FB951ED}";

}  // namespace vantre
