/*
 * The access object owns the device list, which in turn owns the identification table and the
 * devices. Each device keeps only a raw pointer to a list, so devices must not outlive it. The
 * access object reaches hardware through a shared backend, and being connected means nothing more
 * than holding the channel that Active() tests for.
 */
#pragma once
// USB receipt printers: the identification table, the found devices, and the access object that
// opens one device and exchanges bytes with it with time-outs.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "devices/UsbBackend.h"

namespace vantre {

enum TDAZaUSBHardwareType { htUnknown, htPOSPrinter, htLabelPrinter, htFiscal };

class TDAZaUSBIDDataBase {
public:
    TDAZaUSBIDDataBase();
    const std::string& FileName() const { return fileName_; }
    void SetFileName(const std::string& name);
    std::string ResourceName = "DAZaUSBID";
    bool Load();
    bool FindDeviceByID(const std::string& vendorID, const std::string& productID, TDAZaUSBHardwareType& tipo,
                        int& protocolo, std::string& modelo, std::string& vendorName);

private:
    std::string fileName_;
    // Section, then key, then value. Because sections and keys are stored in upper case, a search
    // has to upper-case its own text first or it will miss.
    std::map<std::string, std::map<std::string, std::string>> ini_;  // upper-cased section and key
    bool loaded_ = false;
};

class TDAZaUSBWinDeviceList;

class TDAZaUSBWinDevice {
public:
    TDAZaUSBWinDevice(TDAZaUSBWinDeviceList* owner, const std::string& vendorID, const std::string& productID);
    const std::string& VendorID() const { return vendorID_; }
    const std::string& ProductID() const { return productID_; }
    std::string ClassGUID, GUID, DeviceInterface, USBPort, FrendlyName, HardwareID;
    const std::string& VendorName();
    const std::string& ProductModel();
    TDAZaUSBHardwareType DeviceKind();
    int DAZaProtocol();
    std::string DeviceDAZaName();
    std::string DeviceName();

private:
    void Lookup();
    // Not owned. The list must stay at the same address while its devices live, since moving the
    // list would leave this pointer behind.
    TDAZaUSBWinDeviceList* owner_;
    std::string vendorID_, productID_;
    bool looked_ = false;
    std::string vendorName_, productModel_;
    TDAZaUSBHardwareType kind_ = htUnknown;
    int protocol_ = 0;
};

class TDAZaUSBWinDeviceList {
public:
    TDAZaUSBIDDataBase& DataBase() { return db_; }
    // The pointer belongs to the list. It survives further additions, because the vector holds
    // pointers to the devices, but it dangles after Delete of that device or Clear.
    TDAZaUSBWinDevice* New(const std::string& vendorID, const std::string& productID);  // null when invalid
    int Count() const { return int(items_.size()); }
    TDAZaUSBWinDevice& operator[](int i) { return *items_[size_t(i)]; }
    // Destroys the device and moves the later ones down: after Delete(1), the former index 2 is 1.
    // The index is not checked, so it must lie within 0..Count()-1.
    void Delete(int i) { items_.erase(items_.begin() + i); }
    void Clear() { items_.clear(); }
    int FindDeviceByGUID(const std::string& guid);
    int FindDeviceByDescription(const std::string& name);

private:
    TDAZaUSBIDDataBase db_;
    std::vector<std::unique_ptr<TDAZaUSBWinDevice>> items_;
};

// The name with its virtual serial port made neutral ("(COM7)" and "(/dev/ttyACM0)" read "(VCOM)").
std::string ComNeutral(const std::string& name);

class TDAZaUSBWinDeviceAPI {
public:
    using LogEvent = std::function<void(const std::string& line, bool& tratado)>;

    TDAZaUSBWinDeviceAPI();
    ~TDAZaUSBWinDeviceAPI();

    // Replaces the pointer only and leaves an open channel as it is, so the backend is to be set
    // before connecting.
    void SetBackend(std::shared_ptr<UsbBackend> b) { backend_ = std::move(b); }
    TDAZaUSBWinDeviceList& DeviceList() { return list_; }
    int DeviceIndex() const { return deviceIndex_; }
    void SetDeviceIndex(int i);
    bool Active() const { return channel_ != nullptr; }
    const std::string& InterfaceName() const { return interfaceName_; }
    int TimeOut = 1000;
    TDAZaUSBHardwareType HardwareType = htUnknown;
    LogEvent OnLog;
    std::string LogFile;

    int FindUSBPrinters();
    int FindUSBKnownDevices();
    int FindUSBDevicesByGUID(const std::string& classGuid, const std::string& suffix = "");

    void Connect(const std::string& name);
    void Close();
    void Purge();
    int SendData(const std::string& bytes, int timeoutMs = 0);
    std::string ReceivePacket(int timeoutMs = 0);
    std::string ReceiveNumBytes(int count, int timeoutMs = 0);
    std::string ReceiveTerminated(const std::string& terminator, int timeoutMs = 0);

    void DoLog(const std::string& text, bool translate = false);

private:
    std::shared_ptr<UsbBackend> backend_;
    TDAZaUSBWinDeviceList list_;
    int deviceIndex_ = -1;
    // Declared after backend_ and so destroyed before it: a channel must be closed while the
    // backend that opened it still exists.
    std::unique_ptr<UsbChannel> channel_;
    std::string interfaceName_;
    std::string buffer_;
};

}  // namespace vantre
