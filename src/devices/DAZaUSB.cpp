/*
 * Finds USB devices, names them from an identification table and exchanges bytes with one of them
 * at a time. FindUSBPrinters fills the device list from several interface classes, a device reads
 * its table entry when first asked for it, and Connect picks a device by description, by path or
 * by default and opens its channel. SendData and ReceivePacket throw when no channel is open.
 * ReceiveNumBytes and ReceiveTerminated gather packets in buffer_, which is emptied when a channel
 * is opened, closed or purged, so that no reply carries over into the next exchange.
 */
#include "devices/DAZaUSB.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>

#include "base/Format.h"
#include "base/ProgramFolder.h"
#include "base/Text.h"
#include "devices/Deadline.h"
#include "devices/ReceiveBuffer.h"
#include "devices/DeviceLog.h"
#include "devices/DeviceTypes.h"

namespace vantre {

namespace {

// The identification table built into the program (a DAZaUSBID.ini beside the program replaces it).
const char* const kBuiltInTable = R"(; Tabela de identificação de dispositivos USB
; [Vendors]: VendorID (hexadecimal) = nome do fabricante
; [VendorID]: ProductID (hexadecimal) = Modelo;Tipo;Protocolo
; Tipo: 0 outro, 1 impressora de cupom, 2 impressora de etiquetas, 3 SAT ou MF-e
; Protocolo (impressora de cupom): 0 Texto, 1 EscPosEpson, 2 EscBematech, 3 EscDaruma, 4 EscVox,
;   5 EscDiebold, 6 EscEpsonP2, 7 CustomPos, 8 EscPosStar, 9 EscZJiang, 10 EscGPrinter,
;   11 EscDatecs, 12 EscSunmi
; Um Modelo com virgula substitui o nome do fabricante no nome do dispositivo
[Vendors]
0483=STMicroelectronics
04b8=Epson
0525=PLX Technology
067b=Prolific
0a5f=Zebra
0b1b=Bematech
0dd4=Custom
0fe6=Sospita
154f=Shandong New
1cbe=Texas Instruments
1c8a=Shin Heung
1753=Gertec
20d1=Dascom
2d84=Zhuhai J-Speed
23b8=Daruma
3036=Control iD
324f=Sunmi
[0483]
5742=Tec Toy,Q4;1;10
5743=Tanca,TP-550;1;10
[04b8]
0202=USB Controller;0;1
0e03=TM-T20;1;1
0e27=TM-T20X;1;1
[0525]
a4a7=Tanca, TS-1000;3;2
[067b]
2303=USB-to-Serial Comm Port;0
[0a5f]
00d3=GC420t;2;0
[0b1b]
0003=MP-4200 TH;1;0
0006=MP-5100 TH;1;2
0007=MP-2800 TH;1;1
[0dd4]
018e=Q3X;1;7
818e=Q3X;1;7
[0fe6]
811e=Tanca, TP-650;1;10
[154f]
1000=Elgin, L42;2;0
1300=Sunmi, NT210;1;0
[1cbe]
0002=Dimep, D-Print 250;1;1
[1c8a]
3001=Sweda, SI-300S;1;1
3002=Sweda, SI-300S;1;1
[1753]
0b00=G250
[20d1]
0700=Elgin, L42 PRO;2;0
7007=Elgin, I7;1;1
7008=Elgin, I9;1;1
[2d84]
7589=Elgin, L42DT;2;0
71a9=Tanca, TLP-300;2;0
[23b8]
0005=DR800;1;3
[3036]
0001=Print iD;1;1
[324f]
00d2=NT312;1;12
)";

// Checks the characters only, not the length; an empty string passes.
bool IsHex(const std::string& s) {
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

void CheckHex(const char* property, const std::string& value) {
    if (!IsHex(value)) throw EDAZaUSBErro(Format("%S inválido [%s]", {property, value}));
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Empty fields are kept and the result has at least one element, even for an empty string.
// FindDeviceByID relies on this when it reads parts[0].
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

}  // namespace

// ---------------------------------------------------------------- identification table

TDAZaUSBIDDataBase::TDAZaUSBIDDataBase() : fileName_(ProgramFolder::File("DAZaUSBID.ini")) {}

void TDAZaUSBIDDataBase::SetFileName(const std::string& name) {
    // Giving the current name again does nothing, so changes made inside the file are not picked
    // up this way.
    if (name == fileName_) return;
    // The check comes before the assignment, so a missing file leaves the previous name and table
    // in force. An empty name is accepted and selects the built-in table.
    if (!name.empty() && !FileExists(name)) throw EDAZaUSBErro(Format("Arquivo: %s não encontrado", {name}));
    fileName_ = name;
    Load();
}

// Rebuilds the whole table, from the file if it exists and otherwise from the built-in text; the
// two are not merged.
bool TDAZaUSBIDDataBase::Load() {
    ini_.clear();
    loaded_ = false;
    std::string text;
    if (!fileName_.empty() && FileExists(fileName_)) {
        std::ifstream in(fileName_, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        text = DecodeText(ss.str());
    } else {
        text = kBuiltInTable;
    }
    std::string section;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = Trim(line);
        if (line.empty() || line[0] == ';') continue;
        if (line.front() == '[' && line.back() == ']') {
            // Section names and keys are stored in upper case, "[04b8]" as "04B8", and
            // FindDeviceByID folds its search terms the same way.
            section = UpperCase(Trim(line.substr(1, line.size() - 2)));
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The value starts after the first "=", and a later line with the same key in the same
        // section replaces the earlier one.
        ini_[section][UpperCase(Trim(line.substr(0, eq)))] = line.substr(eq + 1);
    }
    loaded_ = true;
    return loaded_;
}

bool TDAZaUSBIDDataBase::FindDeviceByID(const std::string& vendorID, const std::string& productID,
                                         TDAZaUSBHardwareType& tipo, int& protocolo, std::string& modelo,
                                         std::string& vendorName) {
    // Results are reset before the IDs are checked, so a caller's old values do not survive even
    // when the check throws.
    tipo = htUnknown;
    protocolo = 0;
    modelo.clear();
    vendorName.clear();
    CheckHex("VendorID", vendorID);
    CheckHex("ProductID", productID);
    if (!loaded_) Load();
    auto get = [&](const std::string& sec, const std::string& key) -> std::string {
        auto s = ini_.find(UpperCase(sec));
        if (s == ini_.end()) return {};
        auto k = s->second.find(UpperCase(key));
        return k == s->second.end() ? std::string() : k->second;
    };
    vendorName = get("Vendors", vendorID);
    // For 04b8 and 0e27 the entry is "TM-T20X;1;1": the model is TM-T20X, the type 1 and the
    // protocol 1, with Epson as the vendor name.
    auto parts = Split(get(vendorID, productID), ';');
    modelo = parts[0];
    // A field that is absent keeps its default: "0b00=G250" has one part, so the type stays
    // htUnknown and the protocol 0.
    if (parts.size() > 1) tipo = TDAZaUSBHardwareType(StrToIntDef(Trim(parts[1]), 0));
    if (parts.size() > 2) protocolo = StrToIntDef(Trim(parts[2]), 0);
    // A known vendor is enough for a hit, even when the product is not listed.
    return !vendorName.empty() || !modelo.empty();
}

// ---------------------------------------------------------------- devices

TDAZaUSBWinDevice::TDAZaUSBWinDevice(TDAZaUSBWinDeviceList* owner, const std::string& vendorID,
                                     const std::string& productID)
    : owner_(owner) {
    // Rejects IDs that are not hexadecimal by throwing; TDAZaUSBWinDeviceList::New turns that into
    // a null result.
    CheckHex("VendorID", vendorID);
    CheckHex("ProductID", productID);
    vendorID_ = LowerCase(vendorID);
    productID_ = LowerCase(productID);
}

// Reads the table once per device and keeps the outcome, so a table loaded later does not change a
// device already looked up. The getters below call it before returning their field.
void TDAZaUSBWinDevice::Lookup() {
    if (looked_) return;
    looked_ = true;
    owner_->DataBase().FindDeviceByID(vendorID_, productID_, kind_, protocol_, productModel_, vendorName_);
}
const std::string& TDAZaUSBWinDevice::VendorName() { return Lookup(), vendorName_; }
const std::string& TDAZaUSBWinDevice::ProductModel() { return Lookup(), productModel_; }
TDAZaUSBHardwareType TDAZaUSBWinDevice::DeviceKind() { return Lookup(), kind_; }
int TDAZaUSBWinDevice::DAZaProtocol() { return Lookup(), protocol_; }

std::string TDAZaUSBWinDevice::DeviceDAZaName() {
    Lookup();
    // A comma means that the model text already names the maker: "Tanca, TP-650" replaces the
    // table's vendor name Sospita instead of being appended to it.
    if (productModel_.find(',') != std::string::npos) return productModel_;
    if (!vendorName_.empty() && !productModel_.empty()) return vendorName_ + ", " + productModel_;
    if (!vendorName_.empty()) return vendorName_;
    if (!productModel_.empty()) return productModel_;
    // With nothing in the table the name is made of the two IDs, such as "1234, abcd", a form that
    // DeviceName recognises.
    return vendorID_ + ", " + productID_;
}

std::string TDAZaUSBWinDevice::DeviceName() {
    std::string name = DeviceDAZaName();
    auto comma = name.find(',');
    if (!FrendlyName.empty() && comma != std::string::npos) {
        std::string left = Trim(name.substr(0, comma));
        std::string right = Trim(name.substr(comma + 1));
        // The fallback name has its comma at index 4 with hexadecimal text on both sides. The
        // digit test keeps an ordinary four-letter maker name from being taken for an ID.
        bool rawNumbers = comma == 4 && IsHex(left) && IsHex(right);
        // The system's name also wins when it begins with the maker, compared with case: "Prolific
        // USB-to-Serial Comm Port (COM3)" replaces "Prolific, USB-to-Serial Comm Port" and so
        // keeps the port.
        if (rawNumbers || FrendlyName.rfind(left, 0) == 0) name = FrendlyName;
    }
    return name;
}

// Returns null for IDs that are not hexadecimal; the constructor throws before the push, so the
// list is unchanged. The list owns the device, and the pointer is good until that entry is
// removed.
TDAZaUSBWinDevice* TDAZaUSBWinDeviceList::New(const std::string& vendorID, const std::string& productID) {
    try {
        items_.push_back(std::make_unique<TDAZaUSBWinDevice>(this, vendorID, productID));
    } catch (const EDAZaUSBErro&) {
        return nullptr;
    }
    return items_.back().get();
}

int TDAZaUSBWinDeviceList::FindDeviceByGUID(const std::string& guid) {
    if (items_.empty() || Trim(guid).empty()) return -1;
    std::string g = LowerCase(guid);
    for (size_t i = 0; i < items_.size(); ++i)
        if (items_[i]->GUID == g) return int(i);
    return -1;
}

// Makes names that differ only in their port compare equal: "Serial (COM3)" and "Serial (COM7)"
// both become "Serial (VCOM)". A saved description therefore still matches after the port number
// changes.
std::string ComNeutral(const std::string& name) {
    std::string out = name;
    for (const char* marker : {"(COM", "(/dev/tty", "(/DEV/TTY"}) {
        size_t from = 0;
        for (;;) {
            auto p = out.find(marker, from);
            if (p == std::string::npos) break;
            auto close = out.find(')', p);
            if (close == std::string::npos) break;
            out.replace(p + 1, close - p - 1, "VCOM");
            // Continues at the closing parenthesis of the "(VCOM)" just written, so each pass
            // moves forward.
            from = p + 5;
        }
    }
    return out;
}

int TDAZaUSBWinDeviceList::FindDeviceByDescription(const std::string& name) {
    if (items_.empty()) return -1;
    // An empty description selects the first device.
    if (name.empty()) return 0;
    std::string wanted = ComNeutral(UpperCase(name));
    for (size_t i = 0; i < items_.size(); ++i) {
        std::string n = ComNeutral(UpperCase(items_[i]->DeviceName()));
        // A prefix is enough, ignoring case, and the first match in list order wins; "EPSON" finds
        // "Epson, TM-T20".
        if (n.substr(0, wanted.size()) == wanted) return int(i);
    }
    return -1;
}

// ---------------------------------------------------------------- access object

TDAZaUSBWinDeviceAPI::TDAZaUSBWinDeviceAPI() : backend_(DefaultUsbBackend()) {}
// Releases the channel ahead of the other members, the backend that opened it included, whatever
// order they are declared in.
TDAZaUSBWinDeviceAPI::~TDAZaUSBWinDeviceAPI() { channel_.reset(); }

void TDAZaUSBWinDeviceAPI::DoLog(const std::string& text, bool translate) {
    std::string line = translate ? LogForm(text) : text;
    bool tratado = false;
    if (OnLog) OnLog(line, tratado);
    // The log file gets the line only if the OnLog handler has not marked it as handled.
    if (!tratado) AppendLogLine(LogFile, " - ", line);
}

int TDAZaUSBWinDeviceAPI::FindUSBDevicesByGUID(const std::string& classGuid, const std::string& suffix) {
    int count = 0;
    std::vector<UsbInterfaceInfo> found;
    try {
        found = backend_->Enumerate(classGuid);
    } catch (const Exception& e) {
        // A failed enumeration is logged and counts as no devices, so FindUSBPrinters can go on
        // with the next class.
        DoLog("  FindUSBDevicesByGUID: " + e.Message());
    }
    for (auto& info : found) {
        // Cuts the path at the first NUL character, then keeps it in its own case for opening; the
        // lower-case copy serves only to locate the IDs.
        std::string path = Trim(info.Path.substr(0, info.Path.find('\0')));
        std::string low = LowerCase(path);
        auto v = low.find("vid_"), p = low.find("pid_");
        if (v == std::string::npos || p == std::string::npos) continue;
        // Takes the four characters after each marker: "vid_04b8&pid_0202" gives 04b8 and 0202. An
        // interface whose IDs are not hexadecimal is skipped.
        TDAZaUSBWinDevice* d = list_.New(path.substr(v + 4, 4), path.substr(p + 4, 4));
        if (!d) continue;
        d->GUID = LowerCase(info.Guid);
        d->USBPort = info.Location;
        d->HardwareID = info.HardwareId;
        d->FrendlyName = info.FriendlyName;
        d->DeviceInterface = path + suffix;
        d->ClassGUID = LowerCase(classGuid);
        ++count;
    }
    return count;
}

// Scans the general USB class and drops entries of another hardware type than the one wanted, of a
// vendor not in the table, or with a GUID already listed. Entries from before this call are
// compared with but not removed.
int TDAZaUSBWinDeviceAPI::FindUSBKnownDevices() {
    int first = list_.Count();
    FindUSBDevicesByGUID(GUID_USB_DEVICE);
    int i = first;
    while (i < list_.Count()) {
        TDAZaUSBWinDevice& d = list_[i];
        bool keep = (HardwareType == htUnknown || HardwareType == d.DeviceKind()) && !d.VendorName().empty();
        for (int j = 0; keep && j < i; ++j)
            if (list_[j].GUID == d.GUID) keep = false;
        // The index advances only for a kept entry, because a deletion moves the next one into
        // position i.
        if (keep)
            ++i;
        else
            list_.Delete(i);
    }
    return list_.Count() - first;
}

int TDAZaUSBWinDeviceAPI::FindUSBPrinters() {
    // The channel and index refer to the list about to be cleared, so both are dropped first.
    Close();
    deviceIndex_ = -1;
    list_.Clear();
    int n = FindUSBDevicesByGUID(GUID_USB_PRINT);
    n += FindUSBDevicesByGUID(GUID_PORTS);
    n += FindUSBDevicesByGUID(GUID_PRINTERS);
    n += FindUSBDevicesByGUID(GUID_EPSON_TM, "\\TM");
    // Runs last because it removes duplicates of what the scans before it have found. The order of
    // the scans also decides which device is first, the one Connect uses for an empty name.
    n += FindUSBKnownDevices();
    return n;
}

void TDAZaUSBWinDeviceAPI::SetDeviceIndex(int i) {
    if (i == deviceIndex_) return;
    // Checked before closing, so an index past the end throws and leaves the current connection
    // open.
    if (i >= list_.Count()) throw EDAZaUSBErro(Format("Dispositivo USB num: %d não existe", {i}));
    Close();
    deviceIndex_ = i < 0 ? -1 : i;
}

void TDAZaUSBWinDeviceAPI::Connect(const std::string& nameAsPassed) {
    Close();
    std::string name = Trim(nameAsPassed);
    // Drops "USB" and the one character after it: "USB:Epson" becomes "Epson", and a bare "USB"
    // becomes empty, which selects the first device.
    if (StartsText("USB", name)) name = name.size() > 4 ? name.substr(4) : std::string();
    if (list_.Count() == 0) FindUSBPrinters();
    std::string path;
    // A name that does not begin with two backslashes is a description to search for; one that
    // does is used directly as a device path, with no list entry selected.
    if (!name.empty() && name.rfind("\\\\", 0) != 0) {
        int i = list_.FindDeviceByDescription(name);
        if (i < 0) throw EDAZaUSBErro(Format("Erro, dispositivo [%s] não encontrado", {nameAsPassed}));
        SetDeviceIndex(i);
    } else if (!name.empty()) {
        SetDeviceIndex(-1);
        path = name;
    } else {
        if (list_.Count() == 0) throw EDAZaUSBErro("Nenhum dispositivo USB encontrado");
        SetDeviceIndex(0);
    }
    if (deviceIndex_ >= 0) path = list_[deviceIndex_].DeviceInterface;
    int code = 0;
    try {
        // An opening failure is logged in detail and rethrown as EDAZaUSBErro with the code in
        // eight hexadecimal digits. The old channel is closed by then, so the object is left
        // disconnected.
        channel_ = backend_->Open(path, code);
    } catch (const Exception& e) {
        DoLog("  " + e.Message());
        throw EDAZaUSBErro(Format("Erro %s ao abrir o Porta USB %s", {Format("%.8x", {code}), nameAsPassed}));
    }
    buffer_.clear();
    interfaceName_ = nameAsPassed;
}

void TDAZaUSBWinDeviceAPI::Close() {
    // Calling it again without an open channel does nothing.
    if (!channel_) return;
    channel_.reset();
    interfaceName_.clear();
    buffer_.clear();
}

void TDAZaUSBWinDeviceAPI::Purge() {
    DoLog("Purge");
    if (!channel_) return;
    DoLog("  RX");
    channel_->PurgeInput();
    // Bytes already read into buffer_ must go too, or a stale reply would be taken as the answer
    // to the next command.
    buffer_.clear();
    DoLog("  TX");
    channel_->PurgeOutput();
}

int TDAZaUSBWinDeviceAPI::SendData(const std::string& bytes, int timeoutMs) {
    if (!channel_) throw EDAZaUSBErro("Dispositivo USB não está aberto");
    // Zero stands for the configured TimeOut, here and in the receive methods.
    if (timeoutMs == 0) timeoutMs = TimeOut;
    bool timedOut = false;
    int written = 0;
    try {
        written = channel_->Write(bytes, timeoutMs, timedOut);
    } catch (const Exception& e) {
        DoLog("  " + e.Message());
        throw EDAZaUSBErro(Format("Erro %s, ao enviar %d bytes para USB", {"Falha", int(bytes.size())}));
    }
    if (timedOut) {
        // Output still pending is discarded before the error is raised, so the rest of a broken
        // command does not reach the device ahead of the next one.
        channel_->PurgeOutput();
        throw EDAZaUSBErro(Format("Erro %s, ao enviar %d bytes para USB", {"TimeOut", int(bytes.size())}));
    }
    return written;
}

// Returns the first chunk that arrives, up to 1024 bytes, or an empty string when the time runs
// out. It neither reads nor fills buffer_; the two methods below do that with its result.
std::string TDAZaUSBWinDeviceAPI::ReceivePacket(int timeoutMs) {
    if (!channel_) throw EDAZaUSBErro("Dispositivo USB não está aberto");
    if (timeoutMs == 0) timeoutMs = TimeOut;
    DoLog("ReceivePacket: TimeOut: " + std::to_string(timeoutMs));
    std::string answer;
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    do {
        std::string got = channel_->Read(1024, MsLeft(deadline));
        if (got.empty()) {
            DoLog("  ReadFile: TimeOut");
            channel_->PurgeInput();
            break;
        }
        DoLog("  Err: 0, BytesReaded: " + std::to_string(got.size()));
        DoLog("  Buffer Lido: " + LogForm(got));
        answer += got;
    } while (answer.empty() && MsLeft(deadline) > 0);
    return answer;
}

// Bytes already in buffer_ count first, and the device is read only while they are too few. One
// deadline covers all the packets, so slow pieces do not extend the wait.
std::string TDAZaUSBWinDeviceAPI::ReceiveNumBytes(int count, int timeoutMs) {
    if (count <= 0) return {};
    if (timeoutMs == 0) timeoutMs = TimeOut;
    DoLog("ReceiveNumBytes: BytesToRead: " + std::to_string(count) + ", TimeOut: " + std::to_string(timeoutMs));
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    while (int(buffer_.size()) < count && MsLeft(deadline) > 0) buffer_ += ReceivePacket(MsLeft(deadline));
    return TakeFirst(buffer_, size_t(count));
}

std::string TDAZaUSBWinDeviceAPI::ReceiveTerminated(const std::string& terminator, int timeoutMs) {
    if (terminator.empty()) return {};
    if (timeoutMs == 0) timeoutMs = TimeOut;
    DoLog("ReceiveTerminated: Terminator: " + LogForm(terminator) + ", TimeOut: " + std::to_string(timeoutMs));
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // Searches the whole buffer before looking at the clock, so a terminator split between two
        // packets is found, and an answer that came with the last packet is returned even if no
        // time is left.
        if (std::string out; TakeUntil(buffer_, terminator, out)) return out;
        // Running out of time gives an empty string, not an exception.
        if (MsLeft(deadline) == 0) return {};
        buffer_ += ReceivePacket(MsLeft(deadline));
    }
}

}  // namespace vantre
