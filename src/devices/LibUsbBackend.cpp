// The USB layer over libusb and sysfs.
//
// Interface paths take the form "\\?\usb#vid_04b8&pid_0e03#<bus>-<port.port...>#<class>", so the
// port grammar's USB-path rule and the vid_/pid_ reading of the enumeration hold. A printer that
// the kernel's usblp also claims is opened through libusb with the kernel driver detached for as
// long as the port is open (libusb's auto-detach), so the program sees the same bulk endpoints
// whatever printer class driver is loaded; /dev/usb/lp* stays usable as a parallel port name.
// CDC-ACM and USB-serial adapters are listed from sysfs with their tty path in the friendly name,
// so the receipt printer's detection can turn "USB:" ports into the tty.

#include <dirent.h>
#include <libusb-1.0/libusb.h>

#include <cstdio>
#include <fstream>
#include <mutex>

#include "base/Text.h"
#include "devices/DeviceTypes.h"
#include "devices/UsbBackend.h"

namespace vantre {

namespace {

// The mask keeps the value to four digits, which with the terminator fit the buffer: 0x4b8 becomes
// "04b8".
std::string Hex4(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%04x", v & 0xffff);
    return b;
}

// A missing or unreadable attribute gives an empty string, which the callers take as "not there".
std::string ReadSys(const std::string& path) {
    std::ifstream in(path);
    std::string s;
    std::getline(in, s);
    return Trim(s);
}

// Bus 1, ports 2 and 4 give "1-2.4", the same name sysfs gives the device's folder. Enumerate
// writes this text into the path, Open compares against it and Strings builds a folder name from
// it, so the three depend on one format.
std::string PortPath(libusb_device* dev) {
    uint8_t ports[8];
    int n = libusb_get_port_numbers(dev, ports, 8);
    std::string out = std::to_string(libusb_get_bus_number(dev)) + "-";
    for (int i = 0; i < n; ++i) out += (i ? "." : "") + std::to_string(ports[i]);
    // A root hub has no port numbers and a failed call returns a negative count; both end as "-0"
    // after the bus.
    if (n <= 0) out += "0";
    return out;
}

// Takes over a handle whose interface is already claimed, and from then on is the one that
// releases and closes it.
class LibUsbChannel : public UsbChannel {
public:
    LibUsbChannel(libusb_device_handle* h, int iface, unsigned char out, unsigned char in)
        : h_(h), iface_(iface), out_(out), in_(in) {}
    ~LibUsbChannel() override {
        // Released before the close: with auto-detach on, the release is what gives the interface
        // back to the kernel driver.
        libusb_release_interface(h_, iface_);
        libusb_close(h_);
    }
    int Write(const std::string& bytes, int timeoutMs, bool& timedOut) override {
        int done = 0;
        int rc = libusb_bulk_transfer(h_, out_, (unsigned char*)bytes.data(), int(bytes.size()), &done,
                                      unsigned(timeoutMs));
        // A time-out is reported through the flag and not thrown, because part of the data may
        // have gone out; the returned count tells the caller where to resume.
        timedOut = rc == LIBUSB_ERROR_TIMEOUT;
        if (rc != 0 && !timedOut) throw EDAZaUSBErro(libusb_strerror(libusb_error(rc)));
        return done;
    }
    std::string Read(int max, int timeoutMs) override {
        // Address 0 marks an interface without a bulk input endpoint. Such a device can be written
        // to, and reading it gives nothing at once.
        if (!in_) return {};
        std::string buf(size_t(max), '\0');
        int got = 0;
        // libusb takes a time-out of 0 as "wait without limit", so zero or less is raised to 1 ms.
        int rc = libusb_bulk_transfer(h_, in_, (unsigned char*)buf.data(), max, &got, unsigned(timeoutMs > 0 ? timeoutMs : 1));
        if (rc != 0 && rc != LIBUSB_ERROR_TIMEOUT && rc != LIBUSB_ERROR_OVERFLOW)
            throw EDAZaUSBErro(libusb_strerror(libusb_error(rc)));
        buf.resize(size_t(got));
        return buf;
    }
    // The channel keeps no bytes between calls, so it has nothing of its own to discard.
    void PurgeInput() override {}
    void PurgeOutput() override {}

private:
    libusb_device_handle* h_;
    int iface_;
    unsigned char out_, in_;
};

class LibUsb : public UsbBackend {
public:
    ~LibUsb() override {
        // libusb requires its handles to be closed before the context goes, so channels must be
        // destroyed before this backend.
        if (ctx_) libusb_exit(ctx_);
    }

    std::vector<UsbInterfaceInfo> Enumerate(const std::string& classGuid) override {
        // Serial adapters come from sysfs alone, so they are listed even when libusb cannot start.
        if (classGuid == GUID_PORTS) return SerialTtys();
        std::vector<UsbInterfaceInfo> out;
        if (classGuid != GUID_USB_PRINT && classGuid != GUID_USB_DEVICE) return out;
        // An unavailable libusb looks like an empty list here, whereas Open raises the reason.
        if (!Context()) return out;
        libusb_device** list = nullptr;
        ssize_t n = libusb_get_device_list(ctx_, &list);
        for (ssize_t i = 0; i < n; ++i) {
            libusb_device* dev = list[i];
            libusb_device_descriptor dd{};
            if (libusb_get_device_descriptor(dev, &dd) != 0) continue;
            // Also looked up when all devices are wanted, because it decides the last part of the
            // path.
            bool printer = HasInterfaceClass(dev, LIBUSB_CLASS_PRINTER);
            if (classGuid == GUID_USB_PRINT && !printer) continue;
            UsbInterfaceInfo info;
            std::string where = PortPath(dev);
            info.Path = "\\\\?\\usb#vid_" + Hex4(dd.idVendor) + "&pid_" + Hex4(dd.idProduct) + "#" + where + "#" +
                        (printer ? "printer" : "device");
            // This is the port position and not a real GUID: two identical printers differ here,
            // and a printer moved to another port gets a new value.
            info.Guid = where;
            info.Location = "bus " + where;
            info.HardwareId = "USB\\VID_" + UpperCase(Hex4(dd.idVendor)) + "&PID_" + UpperCase(Hex4(dd.idProduct));
            info.FriendlyName = Strings(dev, dd);
            out.push_back(info);
        }
        // Drops the list's references to the devices. The collected entries are plain strings and
        // stay valid.
        if (n >= 0) libusb_free_device_list(list, 1);
        return out;
    }

    // On failure the libusb error is placed in code before the exception is thrown, so the caller
    // can read both.
    std::unique_ptr<UsbChannel> Open(const std::string& path, int& code) override {
        code = 0;
        if (!Context()) {
            code = LIBUSB_ERROR_NOT_SUPPORTED;
            throw EDAZaUSBErro("Acesso USB indisponível: " + initError_);
        }
        std::string low = LowerCase(path);
        auto hash = low.find('#', low.find("pid_"));
        std::string where = hash == std::string::npos ? "" : low.substr(hash + 1, low.find('#', hash + 1) - hash - 1);
        libusb_device** list = nullptr;
        ssize_t n = libusb_get_device_list(ctx_, &list);
        libusb_device* found = nullptr;
        for (ssize_t i = 0; i < n && !found; ++i)
            if (PortPath(list[i]) == where) found = list[i];
        libusb_device_handle* h = nullptr;
        int rc = found ? libusb_open(found, &h) : LIBUSB_ERROR_NO_DEVICE;
        std::unique_ptr<UsbChannel> channel;
        if (rc == 0) {
            // Must come before the claim, since claiming the interface is the step that detaches
            // the kernel driver.
            libusb_set_auto_detach_kernel_driver(h, 1);
            int iface = -1;
            unsigned char epOut = 0, epIn = 0;
            libusb_config_descriptor* cfg = nullptr;
            if (libusb_get_active_config_descriptor(found, &cfg) == 0) {
                // Takes the first interface whose first setting has a bulk output endpoint,
                // whatever its class. On a CDC-ACM device the control interface has just an
                // interrupt endpoint and is passed over in favour of the data interface.
                for (int k = 0; k < cfg->bNumInterfaces && iface < 0; ++k) {
                    const libusb_interface_descriptor& alt = cfg->interface[k].altsetting[0];
                    unsigned char o = 0, in = 0;
                    for (int e = 0; e < alt.bNumEndpoints; ++e) {
                        const auto& ep = alt.endpoint[e];
                        // The low two bits hold the transfer type and bit 0x80 the direction: 0x81
                        // is an input endpoint, 0x02 an output one.
                        if ((ep.bmAttributes & 3) != LIBUSB_TRANSFER_TYPE_BULK) continue;
                        if (ep.bEndpointAddress & 0x80) {
                            if (!in) in = ep.bEndpointAddress;
                        } else if (!o) {
                            o = ep.bEndpointAddress;
                        }
                    }
                    // Output is required and input optional; epIn stays 0 when there is none,
                    // which Read checks.
                    if (o) iface = alt.bInterfaceNumber, epOut = o, epIn = in;
                }
                libusb_free_config_descriptor(cfg);
            }
            rc = iface < 0 ? LIBUSB_ERROR_NOT_FOUND : libusb_claim_interface(h, iface);
            // From here the channel owns the handle. When the claim fails or no interface fits,
            // nobody else would close it, so it is closed here.
            if (rc == 0)
                channel = std::make_unique<LibUsbChannel>(h, iface, epOut, epIn);
            else
                libusb_close(h);
        }
        // Freed only now because found points into the list and was still needed for its
        // configuration.
        if (n >= 0) libusb_free_device_list(list, 1);
        if (!channel) {
            code = rc;
            throw EDAZaUSBErro(std::string("Falha ao abrir o dispositivo USB: ") + libusb_strerror(libusb_error(rc)));
        }
        return channel;
    }

private:
    // Starts libusb on first use. One failure is final for this object: tried_ prevents another
    // attempt, and initError_ keeps the reason for Open to show. The lock stops two threads from
    // both starting it.
    bool Context() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!ctx_ && !tried_) {
            tried_ = true;
            int rc = libusb_init(&ctx_);
            if (rc != 0) {
                ctx_ = nullptr;
                initError_ = libusb_strerror(libusb_error(rc));
            }
        }
        return ctx_ != nullptr;
    }

    // Looks at the interfaces because printers usually declare their class there and not in the
    // device descriptor. A device whose active configuration cannot be read counts as not having
    // the class.
    static bool HasInterfaceClass(libusb_device* dev, int cls) {
        libusb_config_descriptor* cfg = nullptr;
        if (libusb_get_active_config_descriptor(dev, &cfg) != 0) return false;
        bool has = false;
        for (int k = 0; k < cfg->bNumInterfaces && !has; ++k)
            for (int a = 0; a < cfg->interface[k].num_altsetting && !has; ++a)
                has = cfg->interface[k].altsetting[a].bInterfaceClass == cls;
        libusb_free_config_descriptor(cfg);
        return has;
    }

    static std::string Strings(libusb_device* dev, const libusb_device_descriptor&) {
        // The strings of the sysfs node (no open, so no permission is needed).
        std::string base = "/sys/bus/usb/devices/" + PortPath(dev);
        std::string maker = ReadSys(base + "/manufacturer"), product = ReadSys(base + "/product");
        return Trim(maker + " " + product);
    }

    // /sys/class/tty/ttyACM*|ttyUSB*: the USB device above the tty gives vendor and product.
    static std::vector<UsbInterfaceInfo> SerialTtys() {
        std::vector<UsbInterfaceInfo> out;
        DIR* d = opendir("/sys/class/tty");
        if (!d) return out;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            // rfind with position 0 tests for a prefix.
            if (name.rfind("ttyACM", 0) != 0 && name.rfind("ttyUSB", 0) != 0) continue;
            char real[4096];
            std::string link = "/sys/class/tty/" + name + "/device";
            // Resolves the link to the real device folder, since only there do the parent folders
            // lead up to the USB device. A tty without the link is skipped.
            if (!realpath(link.c_str(), real)) continue;
            std::string p = real;
            // Walk up to the USB device node (the one with idVendor).
            while (p.size() > 1) {
                // A path ending in "1-2/1-2:1.0" needs one step up to reach "1-2". The climb must
                // stop at the first folder with idVendor, because a hub further up has one too.
                // Reaching the root leaves the tty out.
                std::string vid = ReadSys(p + "/idVendor");
                if (!vid.empty()) {
                    UsbInterfaceInfo info;
                    std::string pid = ReadSys(p + "/idProduct");
                    std::string where = p.substr(p.rfind('/') + 1);
                    info.Path = "\\\\?\\usb#vid_" + vid + "&pid_" + pid + "#" + where + "#tty";
                    info.Guid = where;
                    info.Location = "bus " + where;
                    info.HardwareId = "USB\\VID_" + UpperCase(vid) + "&PID_" + UpperCase(pid);
                    info.FriendlyName = Trim(ReadSys(p + "/manufacturer") + " " + ReadSys(p + "/product")) +
                                        " (/dev/" + name + ")";
                    out.push_back(info);
                    break;
                }
                p = p.substr(0, p.rfind('/'));
            }
        }
        closedir(d);
        return out;
    }

    std::mutex mutex_;
    libusb_context* ctx_ = nullptr;
    bool tried_ = false;
    std::string initError_;
};

std::mutex g_backendMutex;
// Null means that no replacement is set and libusb serves.
std::shared_ptr<UsbBackend> g_backend;

}  // namespace

std::shared_ptr<UsbBackend> LibUsbBackend() {
    // One instance for the whole process, so its users share one libusb context. Creating it does
    // not start libusb yet.
    static std::shared_ptr<UsbBackend> instance = std::make_shared<LibUsb>();
    return instance;
}

// Returns a shared copy, so a caller keeps its backend alive even if the default is replaced
// meanwhile.
std::shared_ptr<UsbBackend> DefaultUsbBackend() {
    std::lock_guard<std::mutex> lock(g_backendMutex);
    return g_backend ? g_backend : LibUsbBackend();
}

// Affects later calls of DefaultUsbBackend; passing null brings libusb back.
void SetDefaultUsbBackend(std::shared_ptr<UsbBackend> backend) {
    std::lock_guard<std::mutex> lock(g_backendMutex);
    g_backend = std::move(backend);
}

}  // namespace vantre
