/*
 * Turns the simulator's settings, its ledger and field-file text into C++ values and back.
 * Settings are key=value lines and the ledger is one line of eleven '|' fields per transaction;
 * both are rewritten whole through GravaArquivoAtomico and read through LeArquivoInteiro. A
 * missing file reads as empty text, which yields default settings or an empty ledger. Writer and
 * reader of each format agree only by convention, so a changed key, field position or enum name
 * has to change on both sides.
 */
#include "support/tef/SimuladorTEFDados.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

namespace vantre::test {

namespace {

// Searched by value in both directions, so the order is free, but a script without a row here
// would be written as "normal".
const std::pair<RoteiroSimuladorTEF, const char*> kRoteiros[] = {
    {RoteiroSimuladorTEF::Normal, "normal"},
    {RoteiroSimuladorTEF::SemStatus, "sem_status"},
    {RoteiroSimuladorTEF::OutroID, "outro_id"},
    {RoteiroSimuladorTEF::SemTrailer, "sem_trailer"},
    {RoteiroSimuladorTEF::SobraFF, "sobra_ff"},
    {RoteiroSimuladorTEF::RespostaTardia, "resposta_tardia"},
    {RoteiroSimuladorTEF::SairAposAprovar, "sair_apos_aprovar"},
    {RoteiroSimuladorTEF::RespostaOutroID, "resposta_outro_id"},
    {RoteiroSimuladorTEF::SemResposta, "sem_resposta"},
};

// The position is the enum value: Grava indexes with it and Le casts the index back, so the order
// must follow ModoSimuladorTEF.
const char* const kModos[] = {"campos", "banese", "ticketcar"};
// Indexed by EstadoLancamentoTEF in the same way; these words are what the ledger stores.
const char* const kEstados[] = {"PENDENTE", "CONFIRMADA", "DESFEITA", "CANCELADA"};

// A line break inside a value would end its line early and turn the rest into a separate setting.
// Each CR or LF becomes one space, so "A\r\nB" is written with two spaces.
std::string UmaLinha(std::string s) {
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// Accepts only a string that is a number to its end: "12x" stops at position 2 of 3 and gives
// padrao, as do empty and overflowing text, for which stoi throws.
int Inteiro(const std::string& s, int padrao) {
    try {
        size_t fim = 0;
        const int v = std::stoi(s, &fim);
        return fim == s.size() ? v : padrao;
    } catch (...) {
        return padrao;
    }
}

std::vector<std::string> Divide(const std::string& s, char sep) {
    std::vector<std::string> partes;
    std::string atual;
    for (char c : s) {
        if (c == sep) {
            partes.push_back(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    // The last part is pushed even when empty, so "a||" gives three parts and the fields of a
    // ledger line keep their positions.
    partes.push_back(atual);
    return partes;
}

}  // namespace

std::string NomeRoteiro(RoteiroSimuladorTEF r) {
    for (const auto& [roteiro, nome] : kRoteiros)
        if (roteiro == r) return nome;
    return "normal";
}

RoteiroSimuladorTEF RoteiroPorNome(const std::string& nome) {
    for (const auto& [roteiro, n] : kRoteiros)
        if (nome == n) return roteiro;
    return RoteiroSimuladorTEF::Normal;
}

std::string NomeEstado(EstadoLancamentoTEF e) { return kEstados[int(e)]; }

void ConfigSimuladorTEF::Grava(const std::string& arquivo) const {
    std::ostringstream s;
    s << "modo=" << kModos[int(Modo)] << "\n"
      << "req=" << ArqReq << "\nresp=" << ArqResp << "\nsts=" << ArqSTS << "\ntmp=" << ArqTemp << "\n"
      << "trabalho=" << Trabalho << "\n"
      << "roteiro=" << NomeRoteiro(Roteiro) << "\n"
      << "recusar=" << (Recusar ? 1 : 0) << "\n"
      << "codigo_recusa=" << UmaLinha(CodigoRecusa) << "\n"
      << "texto_recusa=" << UmaLinha(TextoRecusa) << "\n"
      << "atraso_status_ms=" << AtrasoStatusMs << "\natraso_resposta_ms=" << AtrasoRespostaMs << "\n"
      << "atraso_tardio_ms=" << AtrasoTardioMs << "\nintervalo_ms=" << IntervaloMs << "\n"
      << "vida_maxima_s=" << VidaMaximaS << "\n"
      << "rede=" << UmaLinha(Rede) << "\nnsu_inicial=" << NSUInicial << "\n"
      << "observar=" << Observar << "\n"
      << "sem_comprovante=" << (SemComprovante ? 1 : 0) << "\n";
    // One line per item under a repeated key; Le appends them in file order.
    for (const auto& l : LinhasComprovante) s << "linha=" << UmaLinha(l) << "\n";
    for (const auto& [chave, valor] : CamposExtras) s << "campo=" << chave << "=" << UmaLinha(valor) << "\n";
    GravaArquivoAtomico(arquivo, s.str());
}

// Starts from the struct's defaults, so an absent key keeps its default and an unknown one is
// ignored. A repeated key overwrites the earlier value, except "linha" and "campo", which
// accumulate.
ConfigSimuladorTEF ConfigSimuladorTEF::Le(const std::string& arquivo) {
    ConfigSimuladorTEF c;
    std::istringstream s(LeArquivoInteiro(arquivo));
    std::string linha;
    while (std::getline(s, linha)) {
        const auto igual = linha.find('=');
        if (igual == std::string::npos) continue;
        const std::string chave = linha.substr(0, igual), valor = linha.substr(igual + 1);
        if (chave == "modo") {
            // An unknown mode name matches nothing and leaves the mode as it was.
            for (int i = 0; i < 3; ++i)
                if (valor == kModos[i]) c.Modo = ModoSimuladorTEF(i);
        } else if (chave == "req") c.ArqReq = valor;
        else if (chave == "resp") c.ArqResp = valor;
        else if (chave == "sts") c.ArqSTS = valor;
        else if (chave == "tmp") c.ArqTemp = valor;
        else if (chave == "trabalho") c.Trabalho = valor;
        else if (chave == "roteiro") c.Roteiro = RoteiroPorNome(valor);
        else if (chave == "recusar") c.Recusar = valor == "1";
        else if (chave == "codigo_recusa") c.CodigoRecusa = valor;
        else if (chave == "texto_recusa") c.TextoRecusa = valor;
        else if (chave == "atraso_status_ms") c.AtrasoStatusMs = Inteiro(valor, 0);
        else if (chave == "atraso_resposta_ms") c.AtrasoRespostaMs = Inteiro(valor, 0);
        else if (chave == "atraso_tardio_ms") c.AtrasoTardioMs = Inteiro(valor, 3000);
        else if (chave == "intervalo_ms") c.IntervaloMs = Inteiro(valor, 1);
        else if (chave == "vida_maxima_s") c.VidaMaximaS = Inteiro(valor, 900);
        else if (chave == "rede") c.Rede = valor;
        else if (chave == "nsu_inicial") c.NSUInicial = Inteiro(valor, 1);
        else if (chave == "observar") c.Observar = valor;
        else if (chave == "sem_comprovante") c.SemComprovante = valor == "1";
        else if (chave == "linha") c.LinhasComprovante.push_back(valor);
        else if (chave == "campo") {
            // The second split also takes the first '=': "campo=030-000=X=Y" arrives here as
            // "030-000=X=Y" and becomes key "030-000" with value "X=Y".
            const auto segundo = valor.find('=');
            if (segundo != std::string::npos) c.CamposExtras.emplace_back(valor.substr(0, segundo), valor.substr(segundo + 1));
        }
    }
    return c;
}

std::vector<LancamentoTEF> LeRazaoTEF(const std::string& arquivo) {
    std::vector<LancamentoTEF> razao;
    std::istringstream s(LeArquivoInteiro(arquivo));
    std::string linha;
    while (std::getline(s, linha)) {
        const auto p = Divide(linha, '|');
        // Blank or truncated lines are skipped; fields beyond the eleventh are ignored.
        if (p.size() < 11) continue;
        LancamentoTEF l;
        l.NSU = p[0];
        l.Header = p[1];
        l.Rede = p[2];
        l.Finalizacao = p[3];
        // Amounts are 64-bit, hence not Inteiro; an empty field counts as zero.
        l.ValorCentavos = std::stoll(p[4].empty() ? "0" : p[4]);
        l.Documento = p[5];
        l.ID = Inteiro(p[6], 0);
        // An unknown state word leaves the entry Pendente.
        for (int i = 0; i < 4; ++i)
            if (p[7] == kEstados[i]) l.Estado = EstadoLancamentoTEF(i);
        l.NSUOriginal = p[8];
        l.CNFs = Inteiro(p[9], 0);
        l.NCNs = Inteiro(p[10], 0);
        razao.push_back(l);
    }
    return razao;
}

// The field order is the format, since LeRazaoTEF reads by position.
void GravaRazaoTEF(const std::string& arquivo, const std::vector<LancamentoTEF>& razao) {
    std::ostringstream s;
    for (const auto& l : razao)
        s << l.NSU << '|' << l.Header << '|' << l.Rede << '|' << l.Finalizacao << '|' << l.ValorCentavos << '|'
          << l.Documento << '|' << l.ID << '|' << NomeEstado(l.Estado) << '|' << l.NSUOriginal << '|' << l.CNFs
          << '|' << l.NCNs << "\n";
    GravaArquivoAtomico(arquivo, s.str());
}

// Zero-padded to match the keys of LeCamposTEF: (30, 0) gives "030-000".
std::string ChaveCampo(int identificacao, int sequencia) {
    char chave[16];
    std::snprintf(chave, sizeof chave, "%03d-%03d", identificacao, sequencia);
    return chave;
}

std::map<std::string, std::string> LeCamposTEF(const std::string& bytes) {
    std::map<std::string, std::string> campos;
    std::istringstream s(bytes);
    std::string linha;
    while (std::getline(s, linha)) {
        // getline cuts at LF only, so a CRLF file leaves a CR that would otherwise become part of
        // the value.
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        // Only the first " = " separates, so the value may contain another; a repeated key keeps
        // its last value.
        const auto igual = linha.find(" = ");
        if (igual == std::string::npos) continue;
        campos[linha.substr(0, igual)] = linha.substr(igual + 3);
    }
    return campos;
}

std::string LeArquivoInteiro(const std::string& arquivo) {
    std::ifstream f(arquivo, std::ios::binary);
    if (!f) return {};
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void GravaArquivoAtomico(const std::string& arquivo, const std::string& bytes) {
    const fs::path destino(arquivo);
    std::error_code ec;
    // An error here is not reported on its own; without the folder the open below fails and the
    // function throws.
    if (destino.has_parent_path()) fs::create_directories(destino.parent_path(), ec);
    // Placed beside the target so that the rename stays within one filesystem; the pid keeps two
    // processes from sharing a temporary.
    const std::string temporario = arquivo + ".simtmp" + std::to_string(getpid());
    {
        std::ofstream f(temporario, std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), std::streamsize(bytes.size()));
        if (!f) throw std::runtime_error("cannot write " + temporario);
    }
    // The block above has closed the stream, flushing it, before the name changes. The rename
    // replaces an existing target in one step, so a reader finds either the old content or the
    // new.
    fs::rename(temporario, destino);
}

}  // namespace vantre::test
