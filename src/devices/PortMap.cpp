/*
 * Turns port names into Linux device paths and sorts absolute paths into device types. The serial
 * and parallel lookups take a number from NumeroDaPorta, build a setting key and a default path
 * from it, and return a name without a number unchanged. Typing a path looks at its text alone,
 * while the serial listing and the parallel default look at the file system at each call.
 */
#include "devices/PortMap.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "base/Text.h"
#ifdef VANTRE_HAVE_SETTINGS_STORE
#include "base/SettingsStore.h"
#endif

namespace vantre {

namespace {

bool Begins(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string Setting(const std::string& key, const std::string& def) {
#ifdef VANTRE_HAVE_SETTINGS_STORE
    std::string v = Trim(LerTextoXML(key, ArquivoConfiguracao(), def));
    return v.empty() ? def : v;
#else
    return def;
#endif
}

}  // namespace

bool DeduzirTipoPortaLinux(const std::string& porta, TDAZaDeviceType& tipo) {
    if (!Begins(porta, "/")) return false;
    static const char* serial[] = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM", "/dev/ttyAMA",
                                   "/dev/rfcomm", "/dev/pts/", "/dev/serial/"};
    for (const char* p : serial)
        if (Begins(porta, p)) return tipo = dtSerial, true;
    if (Begins(porta, "/dev/lp") || Begins(porta, "/dev/usb/lp")) return tipo = dtParallel, true;
    // Must follow the serial and parallel tests, which it would swallow: "/dev/lp0" is parallel,
    // "/dev/null" ends here.
    if (Begins(porta, "/dev/")) return tipo = dtNenhum, true;
    tipo = dtFile;
    return true;
}

int NumeroDaPorta(const std::string& porta, const std::string& prefixo) {
    std::string up = UpperCase(porta);
    if (Begins(up, "\\\\.\\")) up = up.substr(4);
    // Only the port name was upper-cased, so prefixo must come in capitals.
    if (!Begins(up, prefixo.c_str())) return 0;
    int n = 0;
    for (size_t i = prefixo.size(); i < up.size(); ++i) {
        if (up[i] < '0' || up[i] > '9') return 0;
        n = n * 10 + (up[i] - '0');
        // Checked at each digit, so n cannot overflow: "COM9999" gives 9999, "COM10000" gives 0.
        if (n > 9999) return 0;
    }
    return n;
}

std::vector<std::string> PortasSeriaisLinux() {
    std::vector<std::string> out;
    if (DIR* d = opendir("/dev")) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            for (const char* prefix : {"ttyUSB", "ttyACM", "ttyAMA", "rfcomm"})
                if (name.rfind(prefix, 0) == 0 && name.size() > std::string(prefix).size()) out.push_back("/dev/" + name);
        }
        closedir(d);
    }
    // Text order, so ttyUSB10 comes before ttyUSB2.
    std::sort(out.begin(), out.end());
    return out;
}

std::string DispositivoSerial(const std::string& porta) {
    int n = NumeroDaPorta(porta, "COM");
    if (n <= 0) return porta;
    return Setting("PORTACOM" + std::to_string(n), "/dev/ttyS" + std::to_string(n - 1));
}

std::string DispositivoParalelo(const std::string& porta) {
    int n = NumeroDaPorta(porta, "LPT");
    if (n <= 0) return porta;
    std::string lp = "/dev/lp" + std::to_string(n - 1);
    std::string usb = "/dev/usb/lp" + std::to_string(n - 1);
    // The USB path is the default only when the plain one is missing; with neither present the
    // plain path is returned.
    return Setting("PORTALPT" + std::to_string(n), !Exists(lp) && Exists(usb) ? usb : lp);
}

}  // namespace vantre
