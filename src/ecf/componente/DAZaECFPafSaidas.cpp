// The fiscal menu's outputs: each maps to a reading or a memory file of the component with fixed
// arguments; the text files are signed in place, the raw images get a signature side file.
#include <sys/stat.h>

#include <ctime>
#include <functional>

#include "base/FileUtils.h"
#include "base/Format.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFLigacoes.h"

namespace vantre {

namespace {

// What a file was before a call: whether it was there, which file it was, its size and its times
// of writing and of change (the clock of file times is coarse: a file written again at once, by
// renaming a new one into place, is told apart by its inode).
struct EstadoArquivoPaf {
    bool Existe = false;
    ino_t Inode = 0;
    off_t Tamanho = 0;
    timespec Gravado{}, Mudado{};
    bool operator==(const EstadoArquivoPaf& o) const {
        auto igual = [](const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; };
        return Existe == o.Existe && Inode == o.Inode && Tamanho == o.Tamanho && igual(Gravado, o.Gravado) &&
               igual(Mudado, o.Mudado);
    }
};

EstadoArquivoPaf EstadoDoArquivoPaf(const std::string& caminho) {
    EstadoArquivoPaf e;
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return e;
    e.Existe = true;
    e.Inode = st.st_ino;
    e.Tamanho = st.st_size;
    e.Gravado = st.st_mtim;
    e.Mudado = st.st_ctim;
    return e;
}

// The path with its file's extension replaced by `extensao` (added when it has none).
std::string TrocaExtensaoPaf(const std::string& caminho, const std::string& extensao) {
    const size_t barra = caminho.find_last_of("/\\");
    const size_t ponto = caminho.rfind('.');
    if (ponto == std::string::npos || (barra != std::string::npos && ponto < barra)) return caminho + extensao;
    return caminho.substr(0, ponto) + extensao;
}

// Runs `gera`, which must write the file at `caminho` or write it again: a file left from an earlier
// run is no proof. Otherwise `falta`, a format of the path, is raised.
void ConfereGerado(const std::string& caminho, const std::string& falta, const std::function<void()>& gera) {
    const EstadoArquivoPaf antes = EstadoDoArquivoPaf(caminho);
    gera();
    const EstadoArquivoPaf depois = EstadoDoArquivoPaf(caminho);
    if (!depois.Existe || depois == antes) throw EDAZaEADException(Format(falta, {caminho}));
}

}  // namespace


// ---- printed readings ----

void TDAZaECF::PafMF_LX_Impressao() { LeituraX(); }
void TDAZaECF::PafMF_LMFC_Impressao(int CRZInicial, int CRZFinal) { LeituraMemoriaFiscal(CRZInicial, CRZFinal, false); }
void TDAZaECF::PafMF_LMFC_Impressao(TDateTime DataInicial, TDateTime DataFinal) {
    LeituraMemoriaFiscal(DataInicial, DataFinal, false);
}
void TDAZaECF::PafMF_LMFS_Impressao(int CRZInicial, int CRZFinal) { LeituraMemoriaFiscal(CRZInicial, CRZFinal, true); }
void TDAZaECF::PafMF_LMFS_Impressao(TDateTime DataInicial, TDateTime DataFinal) {
    LeituraMemoriaFiscal(DataInicial, DataFinal, true);
}

// ---- mirror files: the reading's lines, signed ----

void TDAZaECF::PafMF_LMFC_Espelho(int CRZInicial, int CRZFinal, const std::string& PathArquivo) {
    LeituraMemoriaFiscalSerial(CRZInicial, CRZFinal, PathArquivo, false);
    AssinaArquivoComEAD(PathArquivo);
}
void TDAZaECF::PafMF_LMFC_Espelho(TDateTime DataInicial, TDateTime DataFinal, const std::string& PathArquivo) {
    LeituraMemoriaFiscalSerial(DataInicial, DataFinal, PathArquivo, false);
    AssinaArquivoComEAD(PathArquivo);
}
void TDAZaECF::PafMF_LMFS_Espelho(int CRZInicial, int CRZFinal, const std::string& PathArquivo) {
    LeituraMemoriaFiscalSerial(CRZInicial, CRZFinal, PathArquivo, true);
    AssinaArquivoComEAD(PathArquivo);
}
void TDAZaECF::PafMF_LMFS_Espelho(TDateTime DataInicial, TDateTime DataFinal, const std::string& PathArquivo) {
    LeituraMemoriaFiscalSerial(DataInicial, DataFinal, PathArquivo, true);
    AssinaArquivoComEAD(PathArquivo);
}

// ---- the makers' library files, signed ----

namespace {

// A file the maker's library writes: a library that answers without writing it gets no signature
// and no success.
void ArquivoDaBiblioteca(TDAZaECF& ecf, const std::string& PathArquivo, const std::function<void()>& gera) {
    ConfereGerado(PathArquivo, "Arquivo: \"%s\" não foi gerado", gera);
    ecf.AssinaArquivoComEAD(PathArquivo);
}

}  // namespace

void TDAZaECF::PafMF_LMFC_Cotepe1704(int CRZInicial, int CRZFinal, const std::string& PathArquivo) {
    ArquivoDaBiblioteca(*this, PathArquivo, [&] {
        ArquivoMFD_DLL(CRZInicial, CRZFinal, PathArquivo, {docTodos}, finMF, tpcCRZ);
    });
}
void TDAZaECF::PafMF_LMFC_Cotepe1704(TDateTime DataInicial, TDateTime DataFinal, const std::string& PathArquivo) {
    ArquivoDaBiblioteca(*this, PathArquivo, [&] {
        ArquivoMFD_DLL(DataInicial, DataFinal, PathArquivo, {docTodos}, finMF);
    });
}
void TDAZaECF::PafMF_MFD_Espelho(int COOInicial, int COOFinal, const std::string& PathArquivo) {
    ArquivoDaBiblioteca(*this, PathArquivo, [&] {
        EspelhoMFD_DLL(COOInicial, COOFinal, PathArquivo, {docTodos});
    });
}
void TDAZaECF::PafMF_MFD_Espelho(TDateTime DataInicial, TDateTime DataFinal, const std::string& PathArquivo) {
    ArquivoDaBiblioteca(*this, PathArquivo, [&] {
        EspelhoMFD_DLL(DataInicial, DataFinal, PathArquivo, {docTodos});
    });
}
void TDAZaECF::PafMF_MFD_Cotepe1704(int COOInicial, int COOFinal, const std::string& PathArquivo) {
    ArquivoDaBiblioteca(*this, PathArquivo, [&] {
        ArquivoMFD_DLL(COOInicial, COOFinal, PathArquivo, {docTodos}, finMFD, tpcCOO);
    });
}
void TDAZaECF::PafMF_MFD_Cotepe1704(TDateTime DataInicial, TDateTime DataFinal, const std::string& PathArquivo) {
    ArquivoDaBiblioteca(*this, PathArquivo, [&] {
        ArquivoMFD_DLL(DataInicial, DataFinal, PathArquivo, {docTodos}, finMFD);
    });
}
void TDAZaECF::GerarNotaGaucha(TDateTime DataInicial, TDateTime DataFinal, const std::string& PathArquivo) {
    ArquivoDaBiblioteca(*this, PathArquivo, [&] {
        ArquivoMFD_DLL(DataInicial, DataFinal, PathArquivo, {docTodos}, finTDM);
    });
}

void TDAZaECF::PafMF_GerarCAT52(TDateTime DataInicial, TDateTime DataFinal, const std::string& DirArquivos) {
    fsECF->PafMF_GerarCAT52(DataInicial, DataFinal, IncluiBarra(DirArquivos), "");
}

// ---- raw memory images ----

void TDAZaECF::GeraImagemBinaria(const std::string& APathArquivo, bool Assinar, const char* memoria,
                                 const std::function<void()>& gera) {
    if (!fsAtivo) throw EDAZaECFNaoInicializado("Componente DAZaECF não está Ativo");
    ConfereGerado(APathArquivo, "Arquivo " + std::string(memoria) + ": \"%s\" não foi gerado", gera);
    if (!Assinar) return;
    const std::string assinatura = "EAD" + EADEmUso().CalcularEADArquivo(APathArquivo);
    WriteFileAtomically(TrocaExtensaoPaf(APathArquivo, ".TXT"), assinatura + "\r\n");
}

void TDAZaECF::PafMF_ArqMF_Binario(const std::string& APathArquivo, bool Assinar) {
    GeraImagemBinaria(APathArquivo, Assinar, "MF", [&] { ArquivoMF_Binario_DLL(APathArquivo); });
}

void TDAZaECF::PafMF_ArqMFD_Binario(const std::string& APathArquivo, TDateTime DataInicial, TDateTime DataFinal,
                                    bool Assinar) {
    GeraImagemBinaria(APathArquivo, Assinar, "MFD", [&] {
        if (!DataInicial.IsZero() && !DataFinal.IsZero())
            ArquivoMFD_Binario_DLL(APathArquivo, DataInicial, DataFinal);
        else
            ArquivoMFD_Binario_DLL(APathArquivo);
    });
}

}  // namespace vantre
