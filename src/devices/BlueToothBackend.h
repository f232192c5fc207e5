#pragma once
// The platform layer under the Bluetooth driver: the adapter and its paired devices (BlueZ over
// the system D-Bus) and RFCOMM client sockets to the serial-port service. Tests use a fake.

#include <memory>
#include <string>
#include <vector>

namespace vantre {

struct BlueToothPairedDevice {
    std::string Name;
    std::string Address;   // "00:11:22:33:44:55"
    uint32_t ClassOfDevice = 0;
};

class BlueToothSocket {
public:
    virtual ~BlueToothSocket() = default;
    virtual void Connect() = 0;           // throws EDAZaBlueToothErro
    virtual bool Connected() = 0;
    virtual void Close() = 0;
    // Throws EDAZaBlueToothIOErro on an input/output failure of the link, EDAZaBlueToothErro otherwise.
    virtual void Send(const std::string& bytes) = 0;
    virtual std::string Receive(int timeoutMs) = 0;  // what arrives within the time-out (may be empty)
};

class BlueToothBackend {
public:
    virtual ~BlueToothBackend() = default;
    virtual bool Enabled() = 0;
    virtual void Enable() = 0;            // throws EDAZaBlueToothErro with a clear text when it cannot
    virtual bool StateConnected() = 0;    // the adapter is up and usable
    virtual std::vector<BlueToothPairedDevice> PairedDevices() = 0;
    virtual std::unique_ptr<BlueToothSocket> CreateSocket(const BlueToothPairedDevice& device, const std::string& uuid) = 0;
    virtual bool HasManager() = 0;
    virtual int SocketTimeout() = 0;
    virtual void SetSocketTimeout(int ms) = 0;
};

std::shared_ptr<BlueToothBackend> DefaultBlueToothBackend();
void SetDefaultBlueToothBackend(std::shared_ptr<BlueToothBackend> backend);
// BlueZ: paired list over D-Bus; the SPP channel from the workstation setting "CANALBTH" when
// set, else from an SDP lookup of the serial-port service.
std::shared_ptr<BlueToothBackend> BlueZBackend();

inline constexpr const char* SPP_UUID = "{00001101-0000-1000-8000-00805F9B34FB}";

}  // namespace vantre
