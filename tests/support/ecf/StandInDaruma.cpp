// A stand-in for the Daruma printer maker's library, "DarumaFrameWork.so": its nine entry points,
// each recorded in order as one line "name(arg|arg|...)" in the file named by
// VANTRE_DARUMA_REGISTRO (a line "carregada" each time the library is loaded). The settings written
// are kept while the library stays loaded; the files the library makes are written in the folder of
// "START\LocalArquivos":
//   rGerarEspelhoMFD_ECF_Daruma  -> Espelho_MFD.txt
//   rGerarRelatorio(Offline)     -> SINTEGRA.TXT, SPED_DRM.TXT or ATO_<purpose>_<DATA|COO|CRZ>.TXT
//   rEfetuarDownloadMF(D)        -> the file name given
// VANTRE_DARUMA_FALHA="<function>=<code>" makes that function answer the code (1 otherwise),
// "<function>:<first argument>=<code>" only the calls with that first argument; and
// VANTRE_DARUMA_SEM_ARQUIVOS="1" makes it write no file. The off-line report also wants its three
// memory images to exist, and answers -1 when one is missing.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

namespace {

std::map<std::string, std::string>& Ajustes() {
    static std::map<std::string, std::string> a;
    return a;
}

void Registra(const std::string& linha) {
    const char* arquivo = std::getenv("VANTRE_DARUMA_REGISTRO");
    if (!arquivo || !*arquivo) return;
    std::ofstream f(arquivo, std::ios::app | std::ios::binary);
    f << linha << '\n';
}

std::string Chamada(const char* nome, std::initializer_list<const char*> args) {
    std::string s = std::string(nome) + "(";
    bool primeiro = true;
    for (const char* a : args) {
        if (!primeiro) s += '|';
        s += a ? a : "";
        primeiro = false;
    }
    return s + ")";
}

// The code the call answers: the one VANTRE_DARUMA_FALHA names for it, else 1.
int Retorno(const char* nome, const char* primeiro) {
    const char* falha = std::getenv("VANTRE_DARUMA_FALHA");
    if (!falha) return 1;
    const std::string f = falha;
    const size_t igual = f.rfind('=');
    if (igual == std::string::npos) return 1;
    const std::string alvo = f.substr(0, igual);
    if (alvo != nome && alvo != std::string(nome) + ":" + (primeiro ? primeiro : "")) return 1;
    return std::atoi(f.c_str() + igual + 1);
}

int Atende(const char* nome, std::initializer_list<const char*> args) {
    Registra(Chamada(nome, args));
    return Retorno(nome, args.size() ? *args.begin() : nullptr);
}

bool SemArquivos() {
    const char* s = std::getenv("VANTRE_DARUMA_SEM_ARQUIVOS");
    return s && std::strcmp(s, "1") == 0;
}

std::string Pasta() {
    std::string p = Ajustes()["START\\LocalArquivos"];
    if (!p.empty() && p.back() != '/') p += '/';
    return p;
}

void Escreve(const std::string& nome, const std::string& conteudo) {
    if (SemArquivos()) return;
    std::ofstream f(Pasta() + nome, std::ios::binary);
    f << conteudo << '\n';
}

bool Existe(const char* arquivo) {
    std::ifstream f(arquivo ? arquivo : "");
    return f.good();
}

std::string Relatorio(const char* finalidade, const char* tipo) {
    const std::string f = finalidade ? finalidade : "";
    if (f == "SINTEGRA") return "SINTEGRA.TXT";
    if (f == "SPED") return "SPED_DRM.TXT";
    const std::string t = tipo ? tipo : "";
    return "ATO_" + f + "_" + (t == "DATAM" ? std::string("DATA") : t) + ".TXT";
}

struct AoCarregar {
    AoCarregar() { Registra("carregada"); }
} gAoCarregar;

}  // namespace

extern "C" {

int eCarregarBitmapPromocional_ECF_Daruma(const char* caminho, const char* indice, const char* alinhamento) {
    return Atende("eCarregarBitmapPromocional_ECF_Daruma", {caminho, indice, alinhamento});
}

int eDefinirModoRegistro_Daruma(const char* modo) { return Atende("eDefinirModoRegistro_Daruma", {modo}); }

int eDefinirProduto(const char* produto) { return Atende("eDefinirProduto", {produto}); }

int regAlterarValor_Daruma(const char* chave, const char* valor) {
    const int r = Atende("regAlterarValor_Daruma", {chave, valor});
    if (r == 1 && chave) Ajustes()[chave] = valor ? valor : "";
    return r;
}

int rGerarEspelhoMFD_ECF_Daruma(const char* tipo, const char* inicial, const char* final_) {
    const int r = Atende("rGerarEspelhoMFD_ECF_Daruma", {tipo, inicial, final_});
    if (r == 1) Escreve("Espelho_MFD.txt", Chamada("Espelho", {tipo, inicial, final_}));
    return r;
}

int rGerarRelatorio_ECF_Daruma(const char* finalidade, const char* tipo, const char* inicial, const char* final_) {
    const int r = Atende("rGerarRelatorio_ECF_Daruma", {finalidade, tipo, inicial, final_});
    if (r == 1) Escreve(Relatorio(finalidade, tipo), Chamada("Relatorio", {finalidade, tipo, inicial, final_}));
    return r;
}

int rGerarRelatorioOffline_ECF_Daruma(const char* finalidade, const char* tipo, const char* inicial,
                                      const char* final_, const char* mf, const char* mfd, const char* inf) {
    int r = Atende("rGerarRelatorioOffline_ECF_Daruma", {finalidade, tipo, inicial, final_, mf, mfd, inf});
    if (r == 1 && !(Existe(mf) && Existe(mfd) && Existe(inf))) r = -1;
    if (r == 1) Escreve(Relatorio(finalidade, tipo), Chamada("Offline", {finalidade, tipo, inicial, final_}));
    return r;
}

int rEfetuarDownloadMF_ECF_Daruma(const char* arquivo) {
    const int r = Atende("rEfetuarDownloadMF_ECF_Daruma", {arquivo});
    if (r == 1) Escreve(arquivo ? arquivo : "", "MF");
    return r;
}

int rEfetuarDownloadMFD_ECF_Daruma(const char* tipo, const char* inicial, const char* final_, const char* arquivo) {
    const int r = Atende("rEfetuarDownloadMFD_ECF_Daruma", {tipo, inicial, final_, arquivo});
    if (r == 1) Escreve(arquivo ? arquivo : "", Chamada("MFD", {tipo, inicial, final_}));
    return r;
}

}  // extern "C"
