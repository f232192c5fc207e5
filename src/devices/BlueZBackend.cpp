// BlueZ: the adapter and the paired devices come from the system D-Bus (org.bluez, the object
// manager's GetManagedObjects); the link is an RFCOMM socket whose channel is the workstation
// setting "CANALBTH" when set, else the serial-port service's channel found by an SDP lookup.
// Without a system bus or an adapter every call answers at once with a clear error.

#include <bluetooth/bluetooth.h>
#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>
#include <dbus/dbus.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/Text.h"
#include "devices/BlueToothBackend.h"
#include "devices/DeviceTypes.h"
#ifdef VANTRE_HAVE_SETTINGS_STORE
#include "base/SettingsStore.h"
#endif

namespace vantre {

namespace {

// Milliseconds a D-Bus call may block its caller. The calls are synchronous, so a BlueZ that
// doesn't answer holds the calling thread for up to 2 seconds.
const int kDbusTimeout = 2000;

// An empty Path means no adapter was found. Powered then stays false, so callers that need only
// the power state can skip the Path check.
struct Adapter {
    std::string Path;
    bool Powered = false;
};

// Reads a variant holding a string, a bool or a uint32.
void ReadVariant(DBusMessageIter* v, std::string* s, bool* b, uint32_t* u) {
    DBusMessageIter inner;
    dbus_message_iter_recurse(v, &inner);
    int t = dbus_message_iter_get_arg_type(&inner);
    if (t == DBUS_TYPE_STRING && s) {
        const char* p = nullptr;
        dbus_message_iter_get_basic(&inner, &p);
        *s = p ? p : "";
    } else if (t == DBUS_TYPE_BOOLEAN && b) {
        dbus_bool_t x = 0;
        dbus_message_iter_get_basic(&inner, &x);
        *b = x;
    } else if (t == DBUS_TYPE_UINT32 && u) {
        dbus_uint32_t x = 0;
        dbus_message_iter_get_basic(&inner, &x);
        *u = x;
    }
}

// One client link to one device and channel. fd_ is the whole connection state: -1 means closed,
// and Connect, Close and Receive are the methods that change it.
class RfcommSocket : public BlueToothSocket {
public:
    RfcommSocket(BlueToothPairedDevice dev, int channel, int timeoutMs) : dev_(std::move(dev)), channel_(channel), timeout_(timeoutMs) {}
    ~RfcommSocket() override { Close(); }

    // Closes an earlier link first, so it also serves to reconnect. The new descriptor stays local
    // until the connection succeeds; after a failure fd_ is still -1 and Connected() answers
    // false.
    void Connect() override {
        Close();
        int fd = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, BTPROTO_RFCOMM);
        if (fd < 0) throw EDAZaBlueToothErro(std::string("Bluetooth indisponível: ") + std::strerror(errno));
        sockaddr_rc addr{};
        addr.rc_family = AF_BLUETOOTH;
        str2ba(dev_.Address.c_str(), &addr.rc_bdaddr);
        addr.rc_channel = uint8_t(channel_);
        // Splits milliseconds into seconds and microseconds: 1500 becomes 1 s and 500000 us.
        timeval tv{timeout_ / 1000, (timeout_ % 1000) * 1000};
        // Must be set before connect, because on Linux the send time-out bounds the wait for the
        // connection as well as later sends.
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            // The error text is taken before the descriptor is closed, since close may overwrite
            // errno.
            std::string err = std::strerror(errno);
            ::close(fd);
            throw EDAZaBlueToothErro("Falha ao conectar em " + dev_.Address + ": " + err);
        }
        fd_ = fd;
    }
    // Tells only that a descriptor is held. A peer that has gone away is noticed at the next Send
    // or Receive, not here.
    bool Connected() override { return fd_ >= 0; }
    void Close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    // Returns only when all the bytes have been accepted by the socket, and throws otherwise. An
    // empty string sends nothing, though it still needs an open link. A failure leaves the
    // descriptor open, so the caller decides whether to close or reconnect.
    void Send(const std::string& bytes) override {
        if (fd_ < 0) throw EDAZaBlueToothIOErro("Bluetooth: conexão fechada");
        size_t done = 0;
        while (done < bytes.size()) {
            // The kernel may take just part of the buffer, hence the loop from `done`.
            // MSG_NOSIGNAL turns a write to a broken link into EPIPE; without it SIGPIPE would by
            // default end the process.
            ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            int err = errno;
            std::string msg = std::string("Bluetooth: ") + std::strerror(err);
            // These codes mean the link itself failed and get the IO exception type, which lets
            // callers tell them from the rest. An expired send time-out reports EAGAIN on Linux
            // and so falls to the general type below.
            if (err == EIO || err == EPIPE || err == ECONNRESET || err == ENOTCONN || err == EHOSTDOWN ||
                err == ETIMEDOUT)
                throw EDAZaBlueToothIOErro(msg);
            throw EDAZaBlueToothErro(msg);
        }
    }
    // Returns one chunk of at most 1024 bytes, so a longer answer takes several calls. Silence, a
    // closed link and an error all give an empty string; Connected() tells them apart, as it turns
    // false once the link has ended.
    std::string Receive(int timeoutMs) override {
        if (fd_ < 0) return {};
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return {};
        char buf[1024];
        ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        // Zero is the peer's orderly close and a negative value an error. Both drop the
        // descriptor, so later calls don't go on polling a dead link.
        if (n <= 0) {
            Close();
            return {};
        }
        return std::string(buf, size_t(n));
    }

private:
    BlueToothPairedDevice dev_;
    int channel_;
    int timeout_;
    int fd_ = -1;
};

// Keeps no copy of adapter or device data: each query walks BlueZ's object tree again through
// Walk, so the answers follow devices paired or switched off meanwhile, at the price of a blocking
// call each time.
class BlueZ : public BlueToothBackend {
public:
    ~BlueZ() override {
        if (conn_) dbus_connection_unref(conn_);
    }

    // False covers an adapter switched off, no adapter, and no answer from the bus, because a
    // failed Walk leaves the Adapter at its defaults.
    bool Enabled() override {
        auto a = FindAdapter();
        return a.Powered;
    }
    void Enable() override {
        auto a = FindAdapter();
        // A non-empty Path also proves that Bus() has opened conn_, which is used below without a
        // further check.
        if (a.Path.empty()) throw EDAZaBlueToothErro("Nenhum adaptador BlueTooth encontrado" + Reason());
        DBusMessage* m = dbus_message_new_method_call("org.bluez", a.Path.c_str(), "org.freedesktop.DBus.Properties", "Set");
        const char* iface = "org.bluez.Adapter1";
        const char* prop = "Powered";
        // Properties.Set takes the interface name, the property name and the value wrapped in a
        // variant, in that order. The variant's declared signature "b" has to match the boolean
        // appended to it.
        DBusMessageIter it, var;
        dbus_message_iter_init_append(m, &it);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &iface);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &prop);
        dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "b", &var);
        // Has to be a dbus_bool_t, which is 32 bits wide; libdbus would read past the end of a C++
        // bool.
        dbus_bool_t on = 1;
        dbus_message_iter_append_basic(&var, DBUS_TYPE_BOOLEAN, &on);
        dbus_message_iter_close_container(&it, &var);
        DBusError err;
        dbus_error_init(&err);
        DBusMessage* r = dbus_connection_send_with_reply_and_block(conn_, m, kDbusTimeout, &err);
        dbus_message_unref(m);
        if (r) dbus_message_unref(r);
        if (dbus_error_is_set(&err)) {
            std::string msg = err.message ? err.message : "";
            dbus_error_free(&err);
            throw EDAZaBlueToothErro("Não foi possível ligar o adaptador BlueTooth: " + msg);
        }
    }
    bool StateConnected() override { return Enabled(); }

    // Returns an empty list both when nothing is paired and when BlueZ can't be reached. A
    // property the device doesn't publish keeps its default, such as an empty Name or a class of
    // 0.
    std::vector<BlueToothPairedDevice> PairedDevices() override {
        std::vector<BlueToothPairedDevice> out;
        Walk([&](const std::string&, const std::string& iface, DBusMessageIter* props) {
            if (iface != "org.bluez.Device1") return;
            BlueToothPairedDevice d;
            bool paired = false;
            ForEachProperty(props, [&](const std::string& name, DBusMessageIter* v) {
                if (name == "Name") ReadVariant(v, &d.Name, nullptr, nullptr);
                if (name == "Address") ReadVariant(v, &d.Address, nullptr, nullptr);
                if (name == "Class") ReadVariant(v, nullptr, nullptr, &d.ClassOfDevice);
                if (name == "Paired") ReadVariant(v, nullptr, &paired, nullptr);
            });
            // Decided after the whole dictionary has been read, because "Paired" may come before
            // or after the other properties.
            if (paired) out.push_back(d);
        });
        return out;
    }

    // Only creates the socket; the caller still has to call Connect. The uuid argument is ignored,
    // since the SDP lookup searches for the serial-port class. Returns null when no channel is
    // found, so the result must be checked.
    std::unique_ptr<BlueToothSocket> CreateSocket(const BlueToothPairedDevice& device, const std::string&) override {
        int channel = 0;
#ifdef VANTRE_HAVE_SETTINGS_STORE
        // Blank or non-numeric text gives 0 from atoi, which falls through to the SDP lookup. A
        // setting of "3" skips the lookup and uses channel 3.
        channel = std::atoi(Trim(LerTextoXML("CANALBTH", ArquivoConfiguracao(), "")).c_str());
#endif
        if (channel <= 0) channel = SppChannel(device.Address);
        if (channel <= 0) return nullptr;
        // The time-out is copied into the socket, so a later SetSocketTimeout affects only sockets
        // created after it.
        return std::make_unique<RfcommSocket>(device, channel, timeout_);
    }
    bool HasManager() override { return true; }
    int SocketTimeout() override { return timeout_; }
    // Zero and negative values fall back to 5000 ms; a zero socket time-out would mean waiting
    // without limit.
    void SetSocketTimeout(int ms) override { timeout_ = ms > 0 ? ms : 5000; }

private:
    std::string Reason() const { return busError_.empty() ? "" : " (" + busError_ + ")"; }

    // Opens the connection on first use and keeps it. A failure isn't remembered as final: the
    // text goes to busError_ and the next call tries again.
    bool Bus() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (conn_) return true;
        DBusError err;
        dbus_error_init(&err);
        conn_ = dbus_bus_get_private(DBUS_BUS_SYSTEM, &err);
        if (!conn_) {
            busError_ = err.message ? err.message : "barramento do sistema indisponível";
            dbus_error_free(&err);
            return false;
        }
        // libdbus by default ends the whole process when a bus connection drops; this turns that
        // off, so losing the bus shows up as failed calls.
        dbus_connection_set_exit_on_disconnect(conn_, false);
        return true;
    }

    template <class F>
    static void ForEachProperty(DBusMessageIter* props, F&& f) {
        DBusMessageIter dict;
        dbus_message_iter_recurse(props, &dict);
        while (dbus_message_iter_get_arg_type(&dict) == DBUS_TYPE_DICT_ENTRY) {
            DBusMessageIter entry;
            dbus_message_iter_recurse(&dict, &entry);
            const char* name = nullptr;
            dbus_message_iter_get_basic(&entry, &name);
            dbus_message_iter_next(&entry);
            f(std::string(name ? name : ""), &entry);
            dbus_message_iter_next(&dict);
        }
    }

    // Calls f(object path, interface, properties iterator) for every object of org.bluez.
    template <class F>
    void Walk(F&& f) {
        if (!Bus()) return;
        DBusMessage* m = dbus_message_new_method_call("org.bluez", "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects");
        DBusError err;
        dbus_error_init(&err);
        DBusMessage* r = dbus_connection_send_with_reply_and_block(conn_, m, kDbusTimeout, &err);
        dbus_message_unref(m);
        if (!r) {
            busError_ = err.message ? err.message : "BlueZ não respondeu";
            dbus_error_free(&err);
            return;
        }
        DBusMessageIter it, objects;
        dbus_message_iter_init(r, &it);
        if (dbus_message_iter_get_arg_type(&it) == DBUS_TYPE_ARRAY) {
            dbus_message_iter_recurse(&it, &objects);
            while (dbus_message_iter_get_arg_type(&objects) == DBUS_TYPE_DICT_ENTRY) {
                DBusMessageIter obj, ifaces;
                dbus_message_iter_recurse(&objects, &obj);
                const char* path = nullptr;
                dbus_message_iter_get_basic(&obj, &path);
                dbus_message_iter_next(&obj);
                dbus_message_iter_recurse(&obj, &ifaces);
                while (dbus_message_iter_get_arg_type(&ifaces) == DBUS_TYPE_DICT_ENTRY) {
                    DBusMessageIter ie;
                    dbus_message_iter_recurse(&ifaces, &ie);
                    const char* iface = nullptr;
                    dbus_message_iter_get_basic(&ie, &iface);
                    dbus_message_iter_next(&ie);
                    f(std::string(path ? path : ""), std::string(iface ? iface : ""), &ie);
                    dbus_message_iter_next(&ifaces);
                }
                dbus_message_iter_next(&objects);
            }
        }
        dbus_message_unref(r);
    }

    Adapter FindAdapter() {
        Adapter a;
        Walk([&](const std::string& path, const std::string& iface, DBusMessageIter* props) {
            // The first adapter in the reply wins; with two adapters the second is ignored for
            // both Enabled and Enable.
            if (iface != "org.bluez.Adapter1" || !a.Path.empty()) return;
            a.Path = path;
            ForEachProperty(props, [&](const std::string& name, DBusMessageIter* v) {
                if (name == "Powered") ReadVariant(v, nullptr, &a.Powered, nullptr);
            });
        });
        return a;
    }

    // Asks the device itself over the radio, so it has to be in range. Returns 0 when it can't be
    // reached or offers no serial-port service with an RFCOMM channel.
    static int SppChannel(const std::string& address) {
        bdaddr_t target{}, any{};
        str2ba(address.c_str(), &target);
        sdp_session_t* session = sdp_connect(&any, &target, SDP_RETRY_IF_BUSY);
        if (!session) return 0;
        uuid_t svc;
        sdp_uuid16_create(&svc, SERIAL_PORT_SVCLASS_ID);
        sdp_list_t* search = sdp_list_append(nullptr, &svc);
        // A range packs the first attribute id in the high 16 bits and the last in the low 16:
        // 0x0000ffff runs from 0 to 0xffff, that is, all attributes.
        uint32_t range = 0x0000ffff;
        sdp_list_t* attrs = sdp_list_append(nullptr, &range);
        sdp_list_t* found = nullptr;
        int channel = 0;
        if (sdp_service_search_attr_req(session, search, SDP_ATTR_REQ_RANGE, attrs, &found) == 0) {
            for (sdp_list_t* r = found; r && channel <= 0; r = r->next) {
                auto* rec = static_cast<sdp_record_t*>(r->data);
                sdp_list_t* protos = nullptr;
                if (sdp_get_access_protos(rec, &protos) == 0) {
                    channel = sdp_get_proto_port(protos, RFCOMM_UUID);
                    // protos is a list of lists, so the inner lists are released first and the
                    // outer one after them.
                    sdp_list_foreach(protos, reinterpret_cast<sdp_list_func_t>(sdp_list_free), nullptr);
                    sdp_list_free(protos, nullptr);
                }
                sdp_record_free(rec);
            }
        }
        sdp_list_free(found, nullptr);
        // svc and range live on the stack, so only the list nodes are freed here, with no
        // destructor for their contents.
        sdp_list_free(search, nullptr);
        sdp_list_free(attrs, nullptr);
        sdp_close(session);
        return channel;
    }

    // Guards the opening of conn_ in Bus(), so two threads can't each open a connection.
    std::mutex mutex_;
    DBusConnection* conn_ = nullptr;
    std::string busError_;
    int timeout_ = 5000;
};

std::mutex g_mutex;
// Null until a backend is set; g_mutex guards each access to it.
std::shared_ptr<BlueToothBackend> g_backend;

}  // namespace

// One instance for the process, built on the first call, so its time-out and bus connection are
// shared by all who use it.
std::shared_ptr<BlueToothBackend> BlueZBackend() {
    static std::shared_ptr<BlueToothBackend> instance = std::make_shared<BlueZ>();
    return instance;
}

// BlueZBackend() doesn't take g_mutex, so calling it under the lock can't deadlock.
std::shared_ptr<BlueToothBackend> DefaultBlueToothBackend() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_backend ? g_backend : BlueZBackend();
}

// Passing null brings back BlueZ as the default. Holders of the earlier backend keep it alive
// through their shared_ptr.
void SetDefaultBlueToothBackend(std::shared_ptr<BlueToothBackend> backend) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_backend = std::move(backend);
}

}  // namespace vantre
