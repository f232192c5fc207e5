// The virtual printer's driver: its memory and the memory text, activation, the state, the
// opening of the day and of a document, the tables and the readers.
#include "ecf/emulacao/DAZaECFVirtualClass.h"

#include <algorithm>

#include "base/Format.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "ecf/DAZaECFKit.h"

namespace vantre {

namespace {

// Keeps a number within 1 to 999, which fits the three digits used in the file name and in the
// readers: 0 becomes 1 and 1500 becomes 999.
int Limita(int v) { return std::clamp(v, 1, 999); }
std::string Digitos(int v, int n) { return CampoNumerico(v, n); }
std::string Logico(bool v) { return v ? "-1" : "0"; }

// Replaces the table with a new one read from keys 00, 01, 02 and so on, stopping at the first
// absent key or after 100 entries. A missing section gives an empty table, not a null one. The old
// table is destroyed, so references to its entries do not survive a load.
template <class Lista>
void LeTabela(const TMemIniFile& ini, const char* secao, std::unique_ptr<Lista>& tabela) {
    tabela = std::make_unique<Lista>();
    for (int i = 0; i < 100; ++i) {
        const std::string* texto = ini.FindValue(secao, FormatFloat("00", i));
        if (!texto) break;
        tabela->New().SetAsString(*texto);
    }
}

// Writes the entries under consecutive keys, since LeTabela stops at the first gap. A null table
// writes nothing; this happens during the first save made by CriarMemoriaInicial, before all the
// tables exist.
template <class Lista>
void GravaTabela(TMemIniFile& ini, const char* secao, const std::unique_ptr<Lista>& tabela) {
    if (!tabela) return;
    for (int i = 0; i < tabela->Count(); ++i) ini.WriteString(secao, FormatFloat("00", i), (*tabela)[i].AsString());
}

}  // namespace

TDAZaECFVirtualClass::TDAZaECFVirtualClass(TDAZaECFDono* AECFVirtual)
    : TDAZaECFClass(AECFVirtual), fpCupom(std::make_unique<TDAZaECFVirtualClassCupom>(this)) {
    fpIdentificaConsumidorRodape = true;
    fpNumMaxLinhasRodape = 0;
    fpArredondaItemMFD = true;
    fpModeloStr = "ECFVirtual";
    // Starts at today so that Estado does not see an overdue day before a stored date has been
    // read.
    fpDia = Now();
}

TDAZaECFVirtualClass::~TDAZaECFVirtualClass() = default;

void TDAZaECFVirtualClass::SetNumECF(int v) { fpNumECF = Limita(v); }
void TDAZaECFVirtualClass::SetNumCRO(int v) { fpNumCRO = Limita(v); }

// Number 1 gives dazaecf001.ini. The name is asked for only while fpNomeArqINI is empty, so
// changing the number after the first load or save does not move the memory to another file.
std::string TDAZaECFVirtualClass::NomeArqINIPadrao() const {
    return ProgramFolder::File("dazaecf" + Digitos(fpNumECF, 3) + ".ini");
}

// Two decimals either way: 10.129 becomes 10.13 when rounding is on and 10.12 when it is off.
double TDAZaECFVirtualClass::RoundECF(double AValue) const {
    return fpArredondaItemMFD ? RoundABNT(AValue, 2) : Truncate(AValue, 2);
}

TDAZaDevice* TDAZaECFVirtualClass::GetDevice() { return fpDevice; }
int TDAZaECFVirtualClass::GetColunas() { return fpColunas; }

void TDAZaECFVirtualClass::GravaLogComando() { GravaLog(ComandoLOG()); }

// Runs a step that changes members and then saves them. If it throws, the memory is read again,
// which drops the unsaved changes and rebuilds the tables. A failure of that second read is
// swallowed so the caller gets the first error, the one that explains what went wrong.
void TDAZaECFVirtualClass::Protegido(const std::function<void()>& passo) {
    try {
        passo();
    } catch (...) {
        try {
            LeArqINI();
        } catch (...) {
        }
        throw;
    }
}

// ---- activation ----

void TDAZaECFVirtualClass::Ativar() {
    if (fpAtivo) return;
    // Without a device there is no port to open, so the base activation is skipped and only its
    // visible effects are done here: the log header and the active flag.
    if (!Owner()->Device()) {
        const std::string linha(80, '-');
        GravaLog("\r\n" + linha + "\r\n" + "ATIVAR - " + FormatDateTime("dd/mm/yy hh:nn:ss:zzz", Now()) +
                 " - Modelo: " + ModeloStr() + "\r\n" + linha + "\r\n");
        fpAtivo = true;
    } else {
        TDAZaECFClass::Ativar();
    }
    // An active printer must have its memory loaded and its fixed table positions in place. If
    // either step fails it is deactivated again, so that it is not left active with default
    // counters.
    try {
        LeArqINI();
        VerificaTabelasIniciais();
    } catch (...) {
        TDAZaECFClass::Desativar();
        throw;
    }
}

void TDAZaECFVirtualClass::Desativar() { TDAZaECFClass::Desativar(); }

// Makes sure the fixed entries sit at the head of both tables, rebuilding and saving a table that
// lacks them. Readers such as TotalIsencao go by position and depend on this.
void TDAZaECFVirtualClass::VerificaTabelasIniciais() {
    fpMFD = true;
    if (!fpAliquotas) fpAliquotas = std::make_unique<TDAZaECFAliquotas>();
    if (!fpFormasPagamentos) fpFormasPagamentos = std::make_unique<TDAZaECFFormasPagamento>();
    TDAZaECFAliquotas& aliquotas = *fpAliquotas;
    // Only positions 3 to 5 are tested, which tells a table that already has the three service
    // entries from one that has just the first three.
    const bool aliquotasOk = aliquotas.Count() >= 6 && aliquotas[3].Indice == "FS1" && aliquotas[4].Indice == "IS1" &&
                             aliquotas[5].Indice == "NS1";
    if (!aliquotasOk) {
        auto nova = std::make_unique<TDAZaECFAliquotas>();
        const char* codigos[] = {"F1", "I1", "N1", "FS1", "IS1", "NS1"};
        for (int i = 0; i < 6; ++i) {
            TDAZaECFAliquota& a = nova->New();
            a.Indice = codigos[i];
            a.SetTipo(i < 3 ? 'T' : 'S');
            // The first three totals carry over by position. The service entries have no
            // counterpart in the old table, so nothing is copied into them.
            if (i < 3 && i < aliquotas.Count()) a.Total = aliquotas[i].Total;
        }
        // Everything from old position 3 onwards moves behind the six fixed entries. The old
        // fourth entry becomes the seventh and gets Indice 07.
        for (int i = 3; i < aliquotas.Count(); ++i) {
            TDAZaECFAliquota& a = nova->New();
            // Assign would overwrite the sequence number that New gave, so it is saved before and
            // put back after; otherwise entries could repeat the number of a fixed one.
            const int sequencia = a.Sequencia;
            a.Assign(aliquotas[i]);
            a.Sequencia = uint8_t(sequencia);
            a.Indice = Digitos(nova->Count(), 2);
        }
        // The reference aliquotas points into the table destroyed here and must not be used below
        // this line.
        fpAliquotas = std::move(nova);
        GravaArqINI();
    }
    TDAZaECFFormasPagamento& formas = *fpFormasPagamentos;
    // Change must be first, under 00, followed by at least one other form; ProgramaFormaPagamento
    // numbers new forms on that basis.
    if (formas.Count() < 2 || formas[0].Indice != "00") {
        auto nova = std::make_unique<TDAZaECFFormasPagamento>();
        TDAZaECFFormaPagamento& troco = nova->New();
        troco.Indice = "00";
        troco.Descricao = "TROCO";
        troco.PermiteVinculado = false;
        TDAZaECFFormaPagamento& dinheiro = nova->New();
        dinheiro.Indice = "01";
        dinheiro.Descricao = "DINHEIRO";
        dinheiro.PermiteVinculado = false;
        // The total of the old first form goes to DINHEIRO, and that form is not copied again: the
        // loop below starts at 1. An old list of two therefore becomes three.
        if (formas.Count() > 0) dinheiro.Total = formas[0].Total;
        for (int i = 1; i < formas.Count(); ++i) nova->New().Assign(formas[i]);
        fpFormasPagamentos = std::move(nova);
        GravaArqINI();
    }
}

// ---- the memory text ----

void TDAZaECFVirtualClass::LeArqINI() {
    GravaLog("LeArqINI");
    if (fpNomeArqINI.empty()) fpNomeArqINI = NomeArqINIPadrao();
    std::vector<std::string> conteudo;
    bool tratado = false;
    // A handler can supply the memory text itself and set tratado, in which case the file is
    // neither read nor created. Both routes end in INItoClass.
    if (QuandoLerArqINI) QuandoLerArqINI(conteudo, tratado);
    if (!tratado) CarregaArqINI(conteudo);
    INItoClass(conteudo);
}

void TDAZaECFVirtualClass::GravaArqINI() {
    GravaLog("GravaArqINI");
    if (fpNomeArqINI.empty()) fpNomeArqINI = NomeArqINIPadrao();
    std::vector<std::string> conteudo;
    // The text is built before the handler is called, so the handler receives the full memory and
    // can store it elsewhere; the file is written only if it leaves tratado false.
    ClasstoINI(conteudo);
    bool tratado = false;
    if (QuandoGravarArqINI) QuandoGravarArqINI(conteudo, tratado);
    if (!tratado) SalvaArqINI(conteudo);
}

void TDAZaECFVirtualClass::CarregaArqINI(std::vector<std::string>& ConteudoINI) {
    FileIdentity id;
    bool existe = false;
    try {
        // Absence is reported by the return value and other failures by an exception. Keeping them
        // apart matters: treating an unreadable file as absent would start a new memory over the
        // existing counters.
        existe = StatFile(fpNomeArqINI, id);
    } catch (const Exception& e) {
        throw EDAZaECFErro("Erro ao ler a memória da impressora virtual " + fpNomeArqINI + ": " + e.Message());
    }
    // The first use writes an initial memory and then reads it back below, so new and existing
    // printers follow the same path.
    if (!existe) CriarMemoriaInicial();
    std::string bytes;
    try {
        // Thrown inside the try on purpose: the handler below adds the file name, as for any other
        // read error.
        if (!ReadWholeFile(fpNomeArqINI, bytes))
            throw EInOutError("arquivo não encontrado");
    } catch (const Exception& e) {
        throw EDAZaECFErro("Erro ao ler a memória da impressora virtual " + fpNomeArqINI + ": " + e.Message());
    }
    TMemIniFile ini;
    ini.SetText(DecodeText(bytes));
    ConteudoINI = ini.GetStrings();
}

void TDAZaECFVirtualClass::SalvaArqINI(const std::vector<std::string>& ConteudoINI) {
    std::string texto;
    // The whole text is assembled first so that the file is replaced in a single call.
    for (const auto& l : ConteudoINI) texto.append(l).append("\n");
    try {
        WriteFileAtomically(fpNomeArqINI, texto);
    } catch (const Exception& e) {
        throw EDAZaECFErro("Erro ao gravar a memória da impressora virtual " + fpNomeArqINI + ": " + e.Message());
    }
}

// Sets up the tables of a printer that has no memory file. Counters and totals are not touched, so
// what is saved is whatever the members hold at that moment.
void TDAZaECFVirtualClass::CriarMemoriaInicial() {
    if (fpNumSerie.empty()) {
        // A failure while composing the number is ignored; it stays empty and the rest of the
        // memory is still created.
        try {
            fpNumSerie = "DAZA01NF" + FormatDateTime("ddmmyyhhnnss", Now()) + " ";
        } catch (...) {
        }
    }
    fpAliquotas = std::make_unique<TDAZaECFAliquotas>();
    fpFormasPagamentos = std::make_unique<TDAZaECFFormasPagamento>();
    // Both tables are empty here, so this call fills in the six rates and the two payment forms,
    // and saves after each. The save at the end adds the tables created below.
    VerificaTabelasIniciais();
    fpRelatoriosGerenciais = std::make_unique<TDAZaECFRelatoriosGerenciais>();
    TDAZaECFRelatorioGerencial& rg = fpRelatoriosGerenciais->New();
    rg.Indice = "01";
    rg.Descricao = "DIVERSOS";
    fpComprovantesNaoFiscais = std::make_unique<TDAZaECFComprovantesNaoFiscais>();
    const char* cnfs[] = {"SANGRIA", "SUPRIMENTO"};
    for (int i = 0; i < 2; ++i) {
        TDAZaECFComprovanteNaoFiscal& c = fpComprovantesNaoFiscais->New();
        c.Indice = Digitos(i + 1, 2);
        c.Descricao = cnfs[i];
    }
    GravaArqINI();
}

// Each variable uses its current member as the default, so an absent key keeps the value in
// memory. Tables behave differently: an absent section empties them. Keys must match those of
// ClasstoINI, because this is also how Protegido undoes a failed operation.
void TDAZaECFVirtualClass::INItoClass(const std::vector<std::string>& ConteudoINI) {
    TMemIniFile ini;
    ini.SetStrings(ConteudoINI);
    const char* V = "Variaveis";
    fpEstado = EstadoDoArquivoECF(ini.ReadInteger(V, "Estado", int(fpEstado)), fpNomeArqINI);
    fpNumCOO = ini.ReadInteger(V, "NumCupom", fpNumCOO);
    fpNumGNF = ini.ReadInteger(V, "NumGNF", fpNumGNF);
    fpNumGRG = ini.ReadInteger(V, "NumGRG", fpNumGRG);
    fpNumCDC = ini.ReadInteger(V, "NumCDC", fpNumCDC);
    fpNumCER = ini.ReadInteger(V, "NumCER", fpNumCER);
    fpGrandeTotal = ini.ReadFloat(V, "GrandeTotal", fpGrandeTotal);
    fpVendaBruta = ini.ReadFloat(V, "VendaBruta", fpVendaBruta);
    fpNumCCF = ini.ReadInteger(V, "NumCCF", fpNumCCF);
    // The file holds only the date, so after a load fpDia is at midnight. Estado compares whole
    // dates and is not affected.
    fpDia = ini.ReadDateTime(V, "DiaMovimento", fpDia);
    fpVerao = ini.ReadBool(V, "HorarioVerao", fpVerao);
    fpReducoesZ = ini.ReadInteger(V, "ReducoesZ", fpReducoesZ);
    fpLeiturasX = ini.ReadInteger(V, "LeiturasX", fpLeiturasX);
    fpCOOInicial = ini.ReadInteger(V, "COOInicial", fpCOOInicial);
    fpCOOFinal = ini.ReadInteger(V, "COOFinal", fpCOOFinal);
    fpCuponsCancelados = ini.ReadInteger(V, "CuponsCancelados", fpCuponsCancelados);
    // Keys without a suffix hold the ICMS share and those ending in ISSQN the service share.
    // Renaming one would make an existing memory lose that total on loading.
    fpCuponsCanceladosTotalICMS = ini.ReadFloat(V, "CuponsCanceladosTotal", fpCuponsCanceladosTotalICMS);
    fpCuponsCanceladosTotalISSQN = ini.ReadFloat(V, "CuponsCanceladosTotalISSQN", fpCuponsCanceladosTotalISSQN);
    fpCNFCancelados = ini.ReadInteger(V, "CNFCancelados", fpCNFCancelados);
    fpCNFCanceladosTotal = ini.ReadFloat(V, "CNFCanceladosTotal", fpCNFCanceladosTotal);
    fpCuponsCanceladosEmAberto = ini.ReadInteger(V, "CuponsCanceladosEmAberto", fpCuponsCanceladosEmAberto);
    fpCuponsCanceladosEmAbertoTotalICMS =
        ini.ReadFloat(V, "CuponsCanceladosEmAbertoTotal", fpCuponsCanceladosEmAbertoTotalICMS);
    fpCuponsCanceladosEmAbertoTotalISSQN =
        ini.ReadFloat(V, "CuponsCanceladosEmAbertoTotalISSQN", fpCuponsCanceladosEmAbertoTotalISSQN);
    fpTotalDescontosICMS = ini.ReadFloat(V, "TotalDescontos", fpTotalDescontosICMS);
    fpTotalAcrescimosICMS = ini.ReadFloat(V, "TotalAcrescimos", fpTotalAcrescimosICMS);
    fpTotalDescontosISSQN = ini.ReadFloat(V, "TotalDescontosISSQN", fpTotalDescontosISSQN);
    fpTotalAcrescimosISSQN = ini.ReadFloat(V, "TotalAcrescimosISSQN", fpTotalAcrescimosISSQN);
    SetOperador(ini.ReadString(V, "Operador", Operador()));
    fpPAF = ini.ReadString(V, "PAF", fpPAF);
    LeTabela(ini, "Formas_Pagamento", fpFormasPagamentos);
    LeTabela(ini, "Relatorios_Gerenciais", fpRelatoriosGerenciais);
    LeTabela(ini, "Comprovantes_nao_Fiscais", fpComprovantesNaoFiscais);
    LeTabela(ini, "Aliquotas", fpAliquotas);
    fpCupom->LoadFromINI(ini);
}

// Counterpart of INItoClass: a member added to one must be added to the other, or it will not
// survive a restart, nor be put back when Protegido reloads after a failure. The text is built
// from nothing, so keys not written here do not carry over from the old file.
void TDAZaECFVirtualClass::ClasstoINI(std::vector<std::string>& ConteudoINI) {
    TMemIniFile ini;
    const char* V = "Variaveis";
    ini.WriteInteger(V, "Estado", int(fpEstado));
    ini.WriteInteger(V, "NumCupom", fpNumCOO);
    ini.WriteInteger(V, "NumGNF", fpNumGNF);
    ini.WriteInteger(V, "NumGRG", fpNumGRG);
    ini.WriteInteger(V, "NumCDC", fpNumCDC);
    ini.WriteInteger(V, "NumCER", fpNumCER);
    ini.WriteFloat(V, "GrandeTotal", fpGrandeTotal);
    ini.WriteFloat(V, "VendaBruta", fpVendaBruta);
    ini.WriteInteger(V, "NumCCF", fpNumCCF);
    ini.WriteString(V, "DiaMovimento", FormatDateTime("dd/mm/yyyy", fpDia));
    ini.WriteBool(V, "HorarioVerao", fpVerao);
    ini.WriteInteger(V, "ReducoesZ", fpReducoesZ);
    ini.WriteInteger(V, "LeiturasX", fpLeiturasX);
    ini.WriteInteger(V, "COOInicial", fpCOOInicial);
    ini.WriteInteger(V, "COOFinal", fpCOOFinal);
    ini.WriteInteger(V, "CuponsCancelados", fpCuponsCancelados);
    ini.WriteFloat(V, "CuponsCanceladosTotal", fpCuponsCanceladosTotalICMS);
    ini.WriteFloat(V, "CuponsCanceladosTotalISSQN", fpCuponsCanceladosTotalISSQN);
    ini.WriteInteger(V, "CNFCancelados", fpCNFCancelados);
    ini.WriteFloat(V, "CNFCanceladosTotal", fpCNFCanceladosTotal);
    ini.WriteInteger(V, "CuponsCanceladosEmAberto", fpCuponsCanceladosEmAberto);
    ini.WriteFloat(V, "CuponsCanceladosEmAbertoTotal", fpCuponsCanceladosEmAbertoTotalICMS);
    ini.WriteFloat(V, "CuponsCanceladosEmAbertoTotalISSQN", fpCuponsCanceladosEmAbertoTotalISSQN);
    ini.WriteFloat(V, "TotalDescontos", fpTotalDescontosICMS);
    ini.WriteFloat(V, "TotalAcrescimos", fpTotalAcrescimosICMS);
    ini.WriteFloat(V, "TotalDescontosISSQN", fpTotalDescontosISSQN);
    ini.WriteFloat(V, "TotalAcrescimosISSQN", fpTotalAcrescimosISSQN);
    ini.WriteString(V, "Operador", Operador());
    ini.WriteString(V, "PAF", fpPAF);
    fpCupom->SaveToINI(ini);
    GravaTabela(ini, "Formas_Pagamento", fpFormasPagamentos);
    GravaTabela(ini, "Relatorios_Gerenciais", fpRelatoriosGerenciais);
    GravaTabela(ini, "Comprovantes_nao_Fiscais", fpComprovantesNaoFiscais);
    GravaTabela(ini, "Aliquotas", fpAliquotas);
    ConteudoINI = ini.GetStrings();
}

// ---- state, day and document ----

void TDAZaECFVirtualClass::SetEstadoECFVirtual(TDAZaECFEstado AValue) {
    GravaLog(std::string("SetEstadoECFVirtual: ") + NomeEstadoECF(AValue));
    TDAZaECFEstado novo = AValue;
    // The handler gets the new state by reference and may replace it. What it leaves there is
    // stored, so callers cannot assume that the state they asked for is the one in force.
    if (QuandoMudarEstado) {
        QuandoMudarEstado(fpEstado, novo);
        if (novo != AValue) GravaLog(std::string("         Modificado: ") + NomeEstadoECF(novo));
    }
    fpEstado = novo;
}

// More than a getter: it applies the change of day, may call the state handler and saves the
// memory when the state has moved. An inactive printer answers at once, with no side effects.
TDAZaECFEstado TDAZaECFVirtualClass::Estado() {
    if (!fpAtivo) return estNaoInicializada;
    const TDAZaECFEstado anterior = fpEstado;
    // Relies on the order of the enumeration. With fpDia on the 10th, a call on the 11th turns a
    // free printer into one that needs a Z, and a blocked one into one that needs an X. Other
    // states, such as a sale open past midnight, are left as they are.
    if (fpEstado > estDesconhecido && DateOf(Now()) > DateOf(fpDia)) {
        if (fpEstado == estLivre) SetEstadoECFVirtual(estRequerZ);
        else if (fpEstado == estBloqueada) SetEstadoECFVirtual(estRequerX);
    }
    // Also by enumeration order: states below free are not usable by an active printer, so they
    // are brought up to free.
    if (fpEstado < estLivre) SetEstadoECFVirtual(estLivre);
    AtualizaEstado();
    // Saving only on a change avoids a file write on each query.
    if (fpEstado != anterior) GravaArqINI();
    GravaLog(std::string("GetEstado ") + NomeEstadoECF(fpEstado));
    return fpEstado;
}

void TDAZaECFVirtualClass::AbreDia() {
    GravaLog("AbreDia");
    // Takes the current COO as the first of the day, without raising it, and does not save; the
    // values reach the file with the next save.
    fpDia = Now();
    fpCOOInicial = fpNumCOO;
}

void TDAZaECFVirtualClass::AbreDocumento() {
    GravaLog("AbreDocumento");
    // A movement day later than the clock means the clock went back; a document opened now would
    // be dated before the day it belongs to.
    if (fpDia > Now())
        throw EDAZaECFErro("Erro ! A Data: " + FormatDateTime("dd/mm/yyyy", fpDia) +
                           "\u201A maior do que a Data atual: " + FormatDateTime("dd/mm/yyyy", Now()));
    // The number is raised before printing so the header can use it, and saved only after printing
    // succeeds. If COO goes from 41 to 42 and the header fails, the reload brings back 41.
    Protegido([this] {
        ++fpNumCOO;
        fpCOOFinal = fpNumCOO;
        ImprimeAberturaDocumento();
        GravaArqINI();
    });
}

void TDAZaECFVirtualClass::MarcaConsumidorEnviado() { fpConsumidor.SetEnviado(true); }

void TDAZaECFVirtualClass::VerificaPodeCancelarCupom(int) {
    // A document without items yet can still be cancelled, because the open state alone is enough.
    // Refusal needs both lists empty and neither state in force.
    if (fpCupom->Itens().Vazia() && fpCupom->CNF().Vazia() && fpEstado != estVenda && fpEstado != estNaoFiscal)
        throw EDAZaECFErro("Último Documento não é Cupom");
}

// ---- tables ----

void TDAZaECFVirtualClass::CarregaAliquotas() {
    GravaLog("CarregaAliquotas");
    // Reads the whole memory again, not just this table, so unsaved changes in any stored member
    // are lost and references to entries of the four tables become invalid. The other Carrega and
    // LerTotais methods that call LeArqINI have the same effect.
    LeArqINI();
}
void TDAZaECFVirtualClass::LerTotaisAliquota() {
    GravaLog("LerTotaisAliquota");
    CarregaAliquotas();
}
void TDAZaECFVirtualClass::CarregaTotalizadoresNaoTributados() { TDAZaECFClass::CarregaTotalizadoresNaoTributados(); }
void TDAZaECFVirtualClass::CarregaFormasPagamento() {
    GravaLog("CarregaFormasPagamento");
    LeArqINI();
}
void TDAZaECFVirtualClass::LerTotaisFormaPagamento() {
    GravaLog("LerTotaisFormaPagamento");
    CarregaFormasPagamento();
}
void TDAZaECFVirtualClass::CarregaRelatoriosGerenciais() {
    GravaLog("CarregaRelatoriosGerenciais");
    LeArqINI();
}
void TDAZaECFVirtualClass::LerTotaisRelatoriosGerenciais() {
    GravaLog("LerTotaisRelatoriosGerenciais");
    CarregaRelatoriosGerenciais();
}
void TDAZaECFVirtualClass::CarregaComprovantesNaoFiscais() {
    GravaLog("CarregaComprovantesNaoFiscais");
    LeArqINI();
}
void TDAZaECFVirtualClass::LerTotaisComprovanteNaoFiscal() {
    GravaLog("LerTotaisComprovanteNaoFiscal");
    CarregaComprovantesNaoFiscais();
}

TDAZaECFAliquota* TDAZaECFVirtualClass::AchaICMSAliquota(std::string& AliquotaICMS) {
    GravaLogComando();
    return TDAZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

void TDAZaECFVirtualClass::ProgramaAliquota(double Aliquota, char Tipo, const std::string&) {
    GravaLogComando();
    // The cast is needed because toupper is undefined for negative values, which a plain char can
    // hold.
    Tipo = char(std::toupper(static_cast<unsigned char>(Tipo)));
    if (!fpAliquotas) CarregaAliquotas();
    // A rate is identified by value and type together, so the same percentage may exist once as T
    // and once as S. Repeating a known pair is a quiet success with no save.
    for (const auto& a : *fpAliquotas)
        if (a.Aliquota == Aliquota && a.Tipo() == Tipo) return;
    Protegido([&] {
        TDAZaECFAliquota& a = fpAliquotas->New();
        // Count already includes the new entry: after the six fixed rates, the first programmed
        // one gets 07.
        a.Indice = Digitos(fpAliquotas->Count(), 2);
        a.Aliquota = Aliquota;
        a.SetTipo(Tipo);
        GravaArqINI();
    });
}

void TDAZaECFVirtualClass::ProgramaFormaPagamento(std::string& Descricao, bool PermiteVinculado, const std::string&) {
    GravaLogComando();
    // Descricao is a reference, so the caller sees the text as trimmed and cut to 20 characters.
    // The comparison below uses this cut text, so two names that differ only after that length
    // count as the same form.
    Descricao = Utf8Left(Trim(Descricao), 20);
    TDAZaECFFormasPagamento& formas = FormasPagamento();
    for (const auto& f : formas)
        if (AnsiUpperCase(Trim(f.Descricao)) == AnsiUpperCase(Descricao)) return;
    // If saving fails, Protegido reloads the memory and replaces the table, so formas must not be
    // used after this call.
    Protegido([&] {
        TDAZaECFFormaPagamento& f = formas.New();
        // One less than the count, because change takes 00: with change and cash present, the next
        // form is 02.
        f.Indice = Digitos(formas.Count() - 1, 2);
        f.Descricao = Descricao;
        f.PermiteVinculado = PermiteVinculado;
        GravaArqINI();
    });
}

void TDAZaECFVirtualClass::ProgramaRelatorioGerencial(std::string& Descricao, const std::string&) {
    GravaLogComando();
    Descricao = Utf8Left(Trim(Descricao), 20);
    TDAZaECFRelatoriosGerenciais& rgs = RelatoriosGerenciais();
    for (const auto& r : rgs)
        if (AnsiUpperCase(Trim(r.Descricao)) == AnsiUpperCase(Descricao)) return;
    Protegido([&] {
        TDAZaECFRelatorioGerencial& r = rgs.New();
        // Reports have no entry 00, so the count is used directly: with one report present, the
        // next gets 02.
        r.Indice = Digitos(rgs.Count(), 2);
        r.Descricao = Descricao;
        GravaArqINI();
    });
}

void TDAZaECFVirtualClass::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                                        const std::string&) {
    GravaLogComando();
    Descricao = Utf8Left(Trim(Descricao), 20);
    std::string tipo = UpperCase(Tipo);
    // An empty type means V, which allows a linked voucher; any other type turns it off.
    if (tipo.empty()) tipo = "V";
    TDAZaECFComprovantesNaoFiscais& cnfs = ComprovantesNaoFiscais();
    for (const auto& c : cnfs)
        if (AnsiUpperCase(Trim(c.Descricao)) == AnsiUpperCase(Descricao)) return;
    Protegido([&] {
        TDAZaECFComprovanteNaoFiscal& c = cnfs.New();
        c.Indice = Digitos(cnfs.Count(), 2);
        c.Descricao = Descricao;
        c.PermiteVinculado = tipo == "V";
        GravaArqINI();
    });
}

// ---- other operations ----

void TDAZaECFVirtualClass::IdentificaOperador(const std::string& Nome) {
    GravaLogComando();
    // Not saved here; the name reaches the file with the next save.
    SetOperador(Nome);
}

void TDAZaECFVirtualClass::IdentificaPAF(const std::string& NomeVersao, const std::string& MD5) {
    GravaLogComando();
    fpPAF = NomeVersao;
    // The separator appears only between two non-empty parts: a name and a hash give name|hash, an
    // empty name gives just the hash.
    if (!MD5.empty()) fpPAF += (fpPAF.empty() ? "" : "|") + MD5;
}

// Returns the tag unchanged; TraduzirTagBloco calls it for both ends, so an override here changes
// the blocks too.
std::string TDAZaECFVirtualClass::TraduzirTag(const std::string& ATag) { return ATag; }

std::string TDAZaECFVirtualClass::TraduzirTagBloco(const std::string& ATag, const std::string& Conteudo) {
    // Derives the closing tag by replacing the first character, so <b> gives </b>. The min guards
    // an empty tag, for which substr(1) would throw.
    return TraduzirTag(ATag) + Conteudo + TraduzirTag("</" + ATag.substr(std::min<size_t>(1, ATag.size())));
}

void TDAZaECFVirtualClass::MudaHorarioVerao() {
    GravaLog("MudaHorarioVerao");
    // A single flag changes, so it is flipped back by hand on failure instead of reloading the
    // whole memory through Protegido.
    fpVerao = !fpVerao;
    try {
        GravaArqINI();
    } catch (...) {
        fpVerao = !fpVerao;
        throw;
    }
}

void TDAZaECFVirtualClass::MudaHorarioVerao(bool EHorarioVerao) {
    GravaLogComando();
    // The version without arguments toggles, so it must be called only when the requested value
    // differs from the current one.
    if (EHorarioVerao != fpVerao) MudaHorarioVerao();
}

// ---- readers ----

void TDAZaECFVirtualClass::LogValor(const std::string& texto, const std::string& valor) { GravaLog(texto + valor); }

// Common route of the counter readers: the logged text is the returned one, zero-padded, so 42
// with six digits gives 000042.
std::string TDAZaECFVirtualClass::Contador(const char* nome, int valor, int digitos) {
    const std::string r = Digitos(valor, digitos);
    LogValor(std::string(nome) + ": ", r);
    return r;
}

// Rounds the answer, not the stored member, which keeps its full precision. Half goes to the even
// digit: 0.125 gives 0.12.
double TDAZaECFVirtualClass::Valor(const char* nome, double valor) {
    const double r = RoundHalfEven(valor, 2);
    LogValor(std::string(nome) + ": ", FloatToStr(r));
    return r;
}

namespace {
// Reads one of the fixed positions set up by VerificaTabelasIniciais: 0 to 2 for goods, 3 to 5 for
// services. A null or short table gives zero.
double TotalPosicao(const std::unique_ptr<TDAZaECFAliquotas>& tabela, int pos) {
    return tabela && pos < tabela->Count() ? (*tabela)[pos].Total : 0;
}
}  // namespace

std::string TDAZaECFVirtualClass::NumCupom() { return Contador("GetNumCupom", fpNumCOO, 6); }
std::string TDAZaECFVirtualClass::NumGNF() { return Contador("GetNumGNF", fpNumGNF, 6); }
std::string TDAZaECFVirtualClass::NumGRG() { return Contador("GetNumGRG", fpNumGRG, 6); }
std::string TDAZaECFVirtualClass::NumCDC() { return Contador("GetNumCDC", fpNumCDC, 6); }
std::string TDAZaECFVirtualClass::NumCCF() { return Contador("GetNumCCF", fpNumCCF, 6); }
std::string TDAZaECFVirtualClass::NumCFC() {
    // Counts receipts cancelled after closing and those cancelled while open: 3 and 1 give 000004.
    // The amounts are not joined in this way; each kind has its own reader.
    return Contador("GetNumCFC", fpCuponsCancelados + fpCuponsCanceladosEmAberto, 6);
}
std::string TDAZaECFVirtualClass::NumCOOInicial() { return Contador("GetNumCOOInicial", fpCOOInicial, 6); }
std::string TDAZaECFVirtualClass::NumGNFC() { return Contador("GetNumGNFC", fpCNFCancelados, 6); }
int TDAZaECFVirtualClass::NumUltItem() {
    const int n = fpCupom->Itens().Count();
    LogValor("GetNumUltimoItem: ", IntToStr(n));
    return n;
}
std::string TDAZaECFVirtualClass::NumCRZ() { return Contador("GetNumCRZ", fpReducoesZ, 6); }
std::string TDAZaECFVirtualClass::NumCRO() { return Contador("GetNumCRO", fpNumCRO, 3); }
std::string TDAZaECFVirtualClass::NumECF() { return Contador("GetNumECF", fpNumECF, 3); }
std::string TDAZaECFVirtualClass::NumReducoesZRestantes() {
    // A constant answer, not derived from fpReducoesZ.
    LogValor("GetNumReducoesZRestantes: ", "9999");
    return "9999";
}
double TDAZaECFVirtualClass::GrandeTotal() { return Valor("GetGrandeTotal", fpGrandeTotal); }
double TDAZaECFVirtualClass::VendaBruta() { return Valor("GetVendaBruta", fpVendaBruta); }
double TDAZaECFVirtualClass::TotalSubstituicaoTributaria() {
    return Valor("GetTotalSubstituicaoTributaria", TotalPosicao(fpAliquotas, 0));
}
double TDAZaECFVirtualClass::TotalIsencao() { return Valor("GetTotalIsencao", TotalPosicao(fpAliquotas, 1)); }
double TDAZaECFVirtualClass::TotalNaoTributado() { return Valor("GetTotalNaoTributado", TotalPosicao(fpAliquotas, 2)); }
double TDAZaECFVirtualClass::TotalSubstituicaoTributariaISSQN() {
    return Valor("GetTotalSubstituicaoTributariaISSQN", TotalPosicao(fpAliquotas, 3));
}
double TDAZaECFVirtualClass::TotalIsencaoISSQN() { return Valor("GetTotalIsencaoISSQN", TotalPosicao(fpAliquotas, 4)); }
double TDAZaECFVirtualClass::TotalNaoTributadoISSQN() {
    return Valor("GetTotalNaoTributadoISSQN", TotalPosicao(fpAliquotas, 5));
}
double TDAZaECFVirtualClass::TotalAcrescimos() { return Valor("GetTotalAcrescimos", fpTotalAcrescimosICMS); }
double TDAZaECFVirtualClass::TotalDescontos() { return Valor("GetTotalDescontos", fpTotalDescontosICMS); }
double TDAZaECFVirtualClass::TotalCancelamentos() {
    return Valor("GetTotalCancelamentos", fpCuponsCanceladosTotalICMS);
}
double TDAZaECFVirtualClass::TotalCancelamentosEmAberto() {
    return Valor("GetTotalCancelamentosEmAberto", fpCuponsCanceladosEmAbertoTotalICMS);
}
double TDAZaECFVirtualClass::TotalAcrescimosISSQN() { return Valor("GetTotalAcrescimosISSQN", fpTotalAcrescimosISSQN); }
double TDAZaECFVirtualClass::TotalDescontosISSQN() { return Valor("GetTotalDescontosISSQN", fpTotalDescontosISSQN); }
double TDAZaECFVirtualClass::TotalCancelamentosISSQN() {
    return Valor("GetTotalCancelamentosISSQN", fpCuponsCanceladosTotalISSQN);
}
double TDAZaECFVirtualClass::TotalCancelamentosEmAbertoISSQN() {
    return Valor("GetTotalCancelamentosEmAbertoISSQN", fpCuponsCanceladosEmAbertoTotalISSQN);
}
double TDAZaECFVirtualClass::TotalCancelamentosOPNF() {
    return Valor("GetTotalCancelamentosOPNF", fpCNFCanceladosTotal);
}
// Taken from the current receipt at each call, so it follows the items and payments as they
// change, unlike the accumulated totals above.
double TDAZaECFVirtualClass::TotalPago() { return Valor("GetTotalPago", ValorDe(fpCupom->TotalPago())); }
double TDAZaECFVirtualClass::Subtotal() { return Valor("GetSubTotal", ValorDe(fpCupom->SubTotal())); }

std::string TDAZaECFVirtualClass::CNPJ() {
    LogValor("GetCNPJ: ", fpCNPJ);
    return fpCNPJ;
}
std::string TDAZaECFVirtualClass::IE() {
    LogValor("GetIE: ", fpIE);
    return fpIE;
}
std::string TDAZaECFVirtualClass::IM() {
    LogValor("GetIM: ", fpIM);
    return fpIM;
}
std::string TDAZaECFVirtualClass::PAF() {
    LogValor("GetPAF: ", fpPAF);
    return fpPAF;
}
std::string TDAZaECFVirtualClass::NumSerie() {
    LogValor("GetNumSerie: ", fpNumSerie);
    return fpNumSerie;
}
std::string TDAZaECFVirtualClass::UsuarioAtual() {
    LogValor("GetUsuarioAtual: ", "0001");
    return "0001";
}
std::string TDAZaECFVirtualClass::SubModeloECF() {
    LogValor("GetSubModeloECF: ", "Virtual");
    return "Virtual";
}
std::string TDAZaECFVirtualClass::NumVersao() {
    LogValor("GetNumVersao: ", "0.9.0a");
    return "0.9.0a";
}
TDateTime TDAZaECFVirtualClass::DataHora() {
    // Read once so that the logged time and the returned time are the same.
    const TDateTime r = Now();
    LogValor("GetDataHora: ", DateTimeToStr(r));
    return r;
}
TDateTime TDAZaECFVirtualClass::DataHoraSB() {
    const TDateTime r = EncodeDateTime(2013, 12, 30, 11, 12, 0);
    LogValor("GetDataHoraSB: ", DateTimeToStr(r));
    return r;
}
TDateTime TDAZaECFVirtualClass::DataMovimento() {
    // The day the movement was opened, which may be earlier than the clock while a Z is pending.
    LogValor("GetDataMovimento: ", DateTimeToStr(fpDia));
    return fpDia;
}
bool TDAZaECFVirtualClass::Arredonda() {
    LogValor("GetArredonda: ", Logico(fpArredondaItemMFD));
    return fpArredondaItemMFD;
}
bool TDAZaECFVirtualClass::HorarioVerao() {
    LogValor("GetHorarioVerao: ", Logico(fpVerao));
    return fpVerao;
}

}  // namespace vantre
