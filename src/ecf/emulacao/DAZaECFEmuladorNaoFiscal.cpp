// The non-fiscal emulator: its memory file and pending-print file, activation, the state, the
// snapshot and the commit of a document, the page furniture, the tables and the readers.
#include "ecf/emulacao/DAZaECFEmuladorNaoFiscal.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "base/Dialogs.h"
#include "base/Format.h"
#include "base/IniFile.h"
#include "base/ProgramFolder.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "devices/DAZaDevice.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFTempo.h"

namespace vantre {

namespace {

// Keeps the fiscal printer's memory in an INI file and drives an ordinary printer with plain text.
// Activation reserves that file, loads it and prints whatever the pending-print file still holds.
// A document is prepared in the fs fields and in fsBuffer; EmiteDocumento then numbers it, sends
// the header, saves buffer and memory, and prints the body. SalvaEstado must run before a change,
// since RestauraEstado puts back the fsw copies when a write or a print fails. The tables shown to
// the base class are rebuilt from the fs lists, which are the ones saved.
const char kVariaveisNF[] = "Variaveis";
// Default given to ReadString to tell a missing key from an empty one: the list readers stop at
// the first entry that returns it. An entry whose text is exactly this would end its list too.
const char kFimNF[] = "*FIM*";

std::string ZerosNF(int64_t v, int n) { return CampoNumerico(v, n); }
// Rounds to cents with ties to the even digit, so 0.125 becomes 0.12 and 0.375 becomes 0.38.
double DoisNF(double v) { return RoundHalfEven(v, 2); }
std::string DataCurtaNF(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

// The code points of a UTF-8 text, and back.
std::u32string PontosNF(const std::string& s) {
    // Layout is counted in code points, not bytes: an accented letter takes two bytes in UTF-8 but
    // one column on paper.
    const auto v = Utf8ToCodePoints(s);
    return std::u32string(v.begin(), v.end());
}
std::string TextoDePontosNF(const std::u32string& s) { return CodePointsToUtf8(std::vector<char32_t>(s.begin(), s.end())); }

// A negative count gives an empty string; without the clamp the conversion to size_t would ask for
// a huge one.
std::string RepeteNF(char c, int n) { return std::string(size_t(std::max(n, 0)), c); }

// Tells a file that is absent (false) from one that can't be examined, which throws with `nome` in
// the message. Callers create a new file on false, so an access error must not pass for absence.
// When `identidade` is given it receives what StatFile filled in.
bool ArquivoNFExiste(const std::string& caminho, const std::string& nome, FileIdentity* identidade = nullptr) {
    FileIdentity id;
    try {
        const bool existe = StatFile(caminho, id);
        if (identidade) *identidade = id;
        return existe;
    } catch (const Exception& e) {
        throw EDAZaECFErro("Não foi possível ler o arquivo " + nome + ": " + caminho + "\r\n" + e.Message());
    }
}

}  // namespace

// Writes each byte as # and its decimal code, separated by commas, so control bytes can live in a
// text file: the bytes 1B 40 become "#27,#64". The loop variable is unsigned so that bytes from
// 128 up don't come out negative. ComandoDaNotacao reads it back.
std::string NotacaoComando(const std::string& bytes) {
    std::string r;
    for (unsigned char c : bytes) {
        if (!r.empty()) r += ',';
        r += "#" + IntToStr(c);
    }
    return r;
}

// Reverse of NotacaoComando, but looser, as the file can be edited by hand: a piece that is not #
// and a code from 0 to 255 is taken as literal text. "#27,@" gives the bytes 1B 40, while "#300"
// stays as those four characters. A literal comma has to be written #44, since commas split the
// pieces.
std::string ComandoDaNotacao(const std::string& notacao) {
    std::string r;
    const std::string t = Trim(notacao);
    if (t.empty()) return r;
    size_t inicio = 0;
    // Runs once more after the last comma, so the final piece is handled like the others; an empty
    // piece adds nothing.
    for (;;) {
        const size_t virgula = t.find(',', inicio);
        const std::string peca = t.substr(inicio, virgula == std::string::npos ? std::string::npos : virgula - inicio);
        int codigo = 0;
        // The size test keeps a lone "#" as text, and the range test keeps the conversion to char
        // from wrapping.
        if (peca.size() > 1 && peca[0] == '#' && TryStrToInt(peca.substr(1), codigo) && codigo >= 0 && codigo < 256)
            r += char(codigo);
        else
            r += peca;
        if (virgula == std::string::npos) break;
        inicio = virgula + 1;
    }
    return r;
}

// Puts `valor` in the positions where the mask has `letra` and takes the other positions from
// `linha`. The mask's own characters are not copied: the x of "UUxVV" appears only if `linha` has
// it there. With the mask "QQQQ" and the value "12", `direita` gives "  12" and otherwise "12  ".
// The result is as long as the mask and can serve as `linha` for the next letter.
std::string PreencheMascaraItem(const std::string& linha, const std::string& mascara, char letra, bool direita,
                                const std::string& valor) {
    const std::u32string m = PontosNF(mascara), l = PontosNF(linha), v = PontosNF(valor);
    std::u32string r(m.size(), U' ');
    const size_t n = m.size();
    size_t usados = 0;
    for (size_t k = 0; k < n; ++k) {
        // Aligned to the right, the walk goes from the last column to the first, so the value's
        // last characters are placed first. A value too long for its field therefore loses its
        // beginning; aligned to the left it loses its end.
        const size_t i = direita ? n - 1 - k : k;
        if (m[i] == char32_t(letra)) {
            char32_t c = U' ';
            if (usados < v.size()) c = direita ? v[v.size() - 1 - usados] : v[usados];
            // Counts the field's positions even after the value has run out; those positions get
            // spaces, which also wipes what `linha` had there.
            ++usados;
            r[i] = c;
        } else {
            // A line shorter than the mask is read as if padded with spaces.
            r[i] = i < l.size() ? l[i] : U' ';
        }
    }
    return TextoDePontosNF(r);
}

// ---- construction ----

TDAZaECFNaoFiscal::TDAZaECFNaoFiscal(TDAZaECFDono* AOwner) : TDAZaECFClass(AOwner) {
    // The device belongs to the base and may be null, as it is also tested in Ativar and
    // EnviaImpressora.
    if (fpDevice) fpDevice->SetHandShake(hsRTS_CTS);
    // Starting values for a memory file that doesn't exist yet. LeArqINI passes the current field
    // as the default of each read, so they also stand in for keys the file lacks.
    fsIE = "012.345.678.90";
    fsCNPJ = "01.234.567/0001-22";
    fsIM = "1234-0";
    fsPAF = "Vantre Emulador Nao Fiscal";
    fsCRO = 1;
    fpModeloStr = "NaoFiscal";
    fsCabecalho = {"Nome da Empresa", "Nome da Rua , 1234  -  Bairro", "Cidade  -  UF  -  99999-999",
                   "CNPJ: 01.234.567/0001-22    IE: 012.345.678.90"};
    fsCabecalhoItem = {"ITEM   CODIGO             DESCRICAO", ".             QTDxUNITARIO   Aliq    VALOR (R$)",
                       RepeteNF('-', fpColunas)};
    // Each run of one letter is a field of the item line and its length is the field's width; the
    // file's MascaraItem replaces it.
    fsMascaraItem =
        "III CCCCCCCCCCCCC DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD QQQQQQQQ UUxVVVVVVVVV AAAAAAA TTTTTTTTTTT";
    fsCmdImpCondensado = "\x0F";
    fsCmdImpExpandidoUmaLinha = "\x0E";
    fsCmdImpFimExpandido = "\x14";
    // The hex escape ends at the @, which is not a hex digit: two bytes. A character from 0 to 9
    // or A to F in its place would be swallowed by the escape.
    fsCmdImpZera = "\x1B@";
    fsDia = Now();
    fpArredondaItemMFD = true;
    // Fills the fsw copies at once, so a RestauraEstado before the first document finds the
    // starting values and not empty ones.
    SalvaEstado();
}

// An exception that leaves a destructor ends the program, so a failure to close is swallowed here.
TDAZaECFNaoFiscal::~TDAZaECFNaoFiscal() {
    try {
        Desativar();
    } catch (...) {
    }
}

// Three sources in order: the name set by the caller, the path fixed at activation, then a name
// made from the ECF number in the program folder. With no number yet, the last one is
// DAZaECF001.INI.
std::string TDAZaECFNaoFiscal::NomeArqINI() const {
    if (!fsNomeArqINI.empty()) return fsNomeArqINI;
    if (!fsArqINI.empty()) return fsArqINI;
    return ProgramFolder::File("DAZaECF" + (fsNumECF.empty() ? std::string("001") : fsNumECF) + ".INI");
}

// Empties what belonged to the previous file, so that LeArqINI fills it from the new one: the
// drawer and cutter commands are read just when empty. fsArqINI stays as it is until Ativar takes
// the new name.
void TDAZaECFNaoFiscal::SetNomeArqINI(const std::string& nome) {
    fsNomeArqINI = nome;
    fsGavetaCmd.clear();
    fsCortaPapelCompletoCmd.clear();
    fsCortaPapelParcialCmd.clear();
    fsNumSerie.clear();
    fsNumECF.clear();
}

// ---- activation ----

void TDAZaECFNaoFiscal::Ativar() {
    // A second call does nothing; in particular it doesn't read the memory again over an open
    // document.
    if (fpAtivo) return;
    // Outside the try block: if the base can't activate, its exception leaves from here before the
    // file is reserved.
    TDAZaECFClass::Ativar();
    fsNumSerie.clear();
    // Must be empty before LeArqINI, which takes NumECF from the file just when there is none
    // here.
    fsNumECF.clear();
    try {
        fsCRO = 1;
        fpIdentificaConsumidorRodape = true;
        if (!fsNomeArqINI.empty()) {
            fsArqINI = fsNomeArqINI;
        } else {
            // The device's Tag chooses the ECF and so its file: Tag 3 gives "003", while 0, a
            // negative Tag or no device gives "001". This lets several emulators in one folder
            // keep separate memories.
            fsNumECF = ZerosNF(std::max(fpDevice ? fpDevice->Tag : 1, 1), 3);
            // Cleared first because NomeArqINI returns fsArqINI when it is set; a path left by an
            // earlier activation would hide the new number.
            fsArqINI.clear();
            fsArqINI = NomeArqINI();
        }
        // Before the reading, so that two windows don't load the same counters and number
        // documents alike.
        ReservaArqINI();
        LeArqINI();
        if (fpDevice && fpDevice->IsSerialPort()) fpDevice->Limpar();
        if (!EmLinha(1)) throw EDAZaECFErro("Impressora: " + ModeloStr() + " não está pronta.");
        // The dot counts as the start of an extension just when it comes after the last slash.
        // "/d/ecf1.INI" gives "/d/ecf1.BUF", but "/d.x/ecf1" has its dot in the folder and gives
        // "/d.x/ecf1.BUF".
        const size_t ponto = fsArqINI.find_last_of('.');
        const size_t barra = fsArqINI.find_last_of('/');
        fsBufferArquivo = (ponto == std::string::npos || (barra != std::string::npos && ponto < barra)
                               ? fsArqINI
                               : fsArqINI.substr(0, ponto)) +
                          ".BUF";
        // The file, not what memory still holds, says what is pending.
        fsBuffer.clear();
        if (ArquivoNFExiste(fsBufferArquivo, "de impressão pendente")) {
            std::string bytes;
            try {
                ReadWholeFile(fsBufferArquivo, bytes);
            } catch (const Exception&) {
                throw EDAZaECFErro("Erro ao posicionar em EOF no arquivo: " + fsBufferArquivo);
            }
            std::string linha;
            for (char c : DecodeText(bytes)) {
                if (c == '\n') {
                    // GravaBuffer ends lines with CR LF; the CR goes, since ImprimeBuffer adds its
                    // own.
                    if (!linha.empty() && linha.back() == '\r') linha.pop_back();
                    fsBuffer.push_back(linha);
                    linha.clear();
                } else {
                    linha += c;
                }
            }
            // Keeps a last line that has no line end; an empty rest is just the end of the file
            // and adds no line.
            if (!linha.empty()) fsBuffer.push_back(linha);
        } else {
            GravaBuffer();
        }
        // Initialises before choosing condensed print, then the pending lines follow, so they come
        // out in the width they were laid out for.
        EnviaImpressora(fsCmdImpZera + fsCmdImpCondensado);
        if (!fsBuffer.empty()) ImprimeBuffer();
    } catch (...) {
        // Any failure after the base's activation undoes it and also frees the reservation;
        // otherwise the file would stay reserved by an inactive emulator.
        Desativar();
        throw;
    }
}

// The base closes first and the reservation is freed last, so another window can't take the memory
// file while this one is still closing.
void TDAZaECFNaoFiscal::Desativar() {
    TDAZaECFClass::Desativar();
    fsTravaINI.Solta();
}

// ---- the legal warning ----

void TDAZaECFNaoFiscal::MostraAvisoLegal() {
    // Any answer but Yes throws. During activation that ends in Desativar; on a first run it comes
    // before the memory file is created, so the next try asks again.
    const std::string texto =
        "Este Emulador destina-se EXCLUSIVAMENTE para auxiliar no desenvolvimento de aplicativos para as impressoras "
        "fiscais. \r\n\r\nUsar o emulador para fins comerciais sem a devida impressão do Cupom Fiscal ou Nota Fiscal pode "
        "caracterizar crime de Sonegação Fiscal.\r\n\r\nContinua com o uso do Emulador ?";
    if (MessageBox(texto, "Atenção", DialogIcon::Warning, DialogButtons::YesNoCancel) != DialogResult::Yes)
        throw EDAZaECFErro("Uso indevido do emulador");
}

// ---- the memory file ----

std::string TDAZaECFNaoFiscal::LeComando(const char* chave, const std::string& padrao) {
    // Reads one command straight from the file, leaving the loaded state alone. A key that is
    // present but empty gives an empty command; the default is for a missing key or a missing
    // file.
    TMemIniFile ini;
    if (ArquivoNFExiste(fsArqINI, "de memória")) {
        try {
            ini = TMemIniFile(fsArqINI);
        } catch (const Exception& e) {
            throw EDAZaECFErro("Não foi possível ler o arquivo de memória: " + fsArqINI + "\r\n" + e.Message());
        }
    }
    const std::string* v = ini.FindValue("Impressora", chave);
    return v ? ComandoDaNotacao(*v) : padrao;
}

// Loads the whole memory into the fields, or creates the file with starting tables when there is
// none. Called by Ativar, and by RelerSeMudou with fsRelendo set. The lists are read until the
// first missing entry, so a gap in the numbering ends them.
void TDAZaECFNaoFiscal::LeArqINI() {
    if (!ArquivoNFExiste(fsArqINI, "de memória")) {
        MostraAvisoLegal();
        // 8 characters, 12 of date and time and a space make 21, the width MontaRodape gives to
        // the serial number.
        fsNumSerie = "DAZA01NF" + FormatDateTime("ddmmyyhhnnss", Now()) + " ";
        fsAliquotas.clear();
        // The order is fixed: positions 0, 1 and 2 are what AchaICMSAliquota answers as "01", "02"
        // and "03" and what TotalSubstituicaoTributaria, TotalNaoTributado and TotalIsencao read.
        // New rates go after them.
        for (const char* d : {"FF", "NN", "II"}) fsAliquotas.push_back({0, false, 0, d});
        // Dropped so that the base's copy doesn't outlive the list it was made from.
        fpAliquotas.reset();
        fsFormasPagamento = {{"DINHEIRO", 0, "01"}};
        fpFormasPagamentos.reset();
        GravaArqINI();
        return;
    }
    TMemIniFile ini;
    try {
        ini = TMemIniFile(fsArqINI);
    } catch (const Exception& e) {
        throw EDAZaECFErro("Não foi possível ler o arquivo de memória: " + fsArqINI + "\r\n" + e.Message());
    }
    // What the file holds is checked before anything of it is taken: a damaged file is refused as it is.
    const TDAZaECFEstado estado = EstadoDoArquivoECF(ini.ReadInteger(kVariaveisNF, "Estado", int(fpEstado)), fsArqINI);
    // Held in a local and stored in fpColunas further down; the widths of the layout are computed
    // from it, so less than 1 is refused.
    const int colunas = ini.ReadInteger("Impressora", "Colunas", fpColunas);
    if (colunas < 1)
        throw EDAZaECFErro("Arquivo de memória danificado: " + fsArqINI + "\r\nColunas inválidas: " +
                           IntToStr(colunas));
    // Asked at each activation unless the file's Aviso_Legal says something other than SIM.
    // Reading again during work skips it, or a change in the file would stop a sale with a
    // question.
    if (!fsRelendo && ini.ReadString(kVariaveisNF, "Aviso_Legal", "SIM") == "SIM") MostraAvisoLegal();
    // The number derived from the device's Tag wins over the file's; the file's counts when the
    // caller gave the file name.
    if (fsNumECF.empty()) fsNumECF = ini.ReadString(kVariaveisNF, "NumECF", fsNumECF);
    fsIE = ini.ReadString(kVariaveisNF, "IE", fsIE);
    fsCNPJ = ini.ReadString(kVariaveisNF, "CNPJ", fsCNPJ);
    fsPAF = ini.ReadString(kVariaveisNF, "PAF", fsPAF);
    fsIM = ini.ReadString(kVariaveisNF, "IM", fsIM);
    fpEstado = estado;
    fsNumSerie = ini.ReadString(kVariaveisNF, "NumSerie", fsNumSerie);
    fsCRO = ini.ReadInteger(kVariaveisNF, "CRO", fsCRO);
    fsNumCupom = ini.ReadInteger(kVariaveisNF, "NumCupom", fsNumCupom);
    fsNumGNF = ini.ReadInteger(kVariaveisNF, "NumGNF", fsNumGNF);
    fsNumGRG = ini.ReadInteger(kVariaveisNF, "NumGRG", fsNumGRG);
    fsNumCDC = ini.ReadInteger(kVariaveisNF, "NumCDC", fsNumCDC);
    fsNumCER = ini.ReadInteger(kVariaveisNF, "NumCER", fsNumCER);
    fsGrandeTotal = ini.ReadFloat(kVariaveisNF, "GrandeTotal", fsGrandeTotal);
    fsVendaBruta = ini.ReadFloat(kVariaveisNF, "VendaBruta", fsVendaBruta);
    fsNumCCF = ini.ReadInteger(kVariaveisNF, "NumCCF", fsNumCCF);
    // Grava stores the date without the time, so after a reload fsDia is at midnight of its day.
    fsDia = ini.ReadDateTime(kVariaveisNF, "DiaMovimento", fsDia);
    fsVERAO = ini.ReadBool(kVariaveisNF, "HorarioVerao", fsVERAO);
    fsReducoesZ = ini.ReadInteger(kVariaveisNF, "ReducoesZ", fsReducoesZ);
    fsLeiturasX = ini.ReadInteger(kVariaveisNF, "LeiturasX", fsLeiturasX);
    fsCOOInicial = ini.ReadInteger(kVariaveisNF, "COOInicial", fsCOOInicial);
    fsCOOFinal = ini.ReadInteger(kVariaveisNF, "COOFinal", fsCOOFinal);
    fsSubTotal = ini.ReadFloat(kVariaveisNF, "SubTotal", fsSubTotal);
    fsTotalPago = ini.ReadFloat(kVariaveisNF, "TotalPago", fsTotalPago);
    fsCuponsCancelados = ini.ReadInteger(kVariaveisNF, "CuponsCancelados", fsCuponsCancelados);
    fsCuponsCanceladosTotal = ini.ReadFloat(kVariaveisNF, "CuponsCanceladosTotal", fsCuponsCanceladosTotal);
    SetOperador(ini.ReadString(kVariaveisNF, "Operador", Operador()));

    // Reads LIN000, LIN001 and so on until a key is missing. An empty line is kept, as it differs
    // from the marker.
    auto linhas = [&](const char* secao, std::vector<std::string>& lista) {
        lista.clear();
        for (int i = 0;; ++i) {
            const std::string l = ini.ReadString(secao, "LIN" + ZerosNF(i, 3), kFimNF);
            if (l == kFimNF) break;
            lista.push_back(l);
        }
    };
    linhas("Cabecalho", fsCabecalho);
    linhas("Cabecalho_Item", fsCabecalhoItem);
    fsMascaraItem = ini.ReadString("Cabecalho_Item", "MascaraItem", fsMascaraItem);
    fpColunas = colunas;

    // A missing key leaves the field as it is; a present but empty one empties it, which turns
    // that command off.
    auto comando = [&](const char* chave, std::string& campo) {
        const std::string* v = ini.FindValue("Impressora", chave);
        if (v) campo = ComandoDaNotacao(*v);
    };
    // These three keep a value they already have, unlike the four after them, which the file
    // replaces. Hence a reload doesn't undo them, and SetNomeArqINI empties them to have them read
    // anew.
    if (fsGavetaCmd.empty() || fsCortaPapelCompletoCmd.empty() || fsCortaPapelParcialCmd.empty()) {
        auto vazio = [&](const char* chave, std::string& campo, const std::string& padrao) {
            if (!campo.empty()) return;
            const std::string* v = ini.FindValue("Impressora", chave);
            campo = v ? ComandoDaNotacao(*v) : padrao;
        };
        // The default enters just when the command is empty and the file has no such key.
        vazio("Comando_Abrir_Gaveta", fsGavetaCmd, kGavetaPadrao);
        vazio("Comando_Corta_Papel_Completo", fsCortaPapelCompletoCmd, kCorteCompletoPadrao);
        vazio("Comando_Corta_Papel_Parcial", fsCortaPapelParcialCmd, kCorteParcialPadrao);
    }
    comando("Comando_Incializacao", fsCmdImpZera);
    comando("Comando_Ativar_Condensado", fsCmdImpCondensado);
    comando("Comando_Expandido_uma_Linha", fsCmdImpExpandidoUmaLinha);
    comando("Comando_Fim_Expandido", fsCmdImpFimExpandido);

    // Items, payments and receipts of the document in progress are saved too, so an open coupon
    // survives a restart of the program.
    fsItensCupom.clear();
    for (int i = 0;; ++i) {
        const std::string s = "Item_Cupom" + ZerosNF(i, 3);
        TDAZaECFNaoFiscalItemCupom item;
        item.Descricao = ini.ReadString(s, "Descricao", kFimNF);
        if (item.Descricao == kFimNF) break;
        item.Codigo = ini.ReadString(s, "Codigo", "");
        item.Qtd = ini.ReadFloat(s, "Qtd", 0);
        item.ValorUnit = ini.ReadFloat(s, "ValorUnit", 0);
        item.PosAliq = ini.ReadInteger(s, "PosAliq", 0);
        item.BaseICMS = ini.ReadFloat(s, "BaseICMS", 0);
        item.Desconto = ini.ReadFloat(s, "Desconto", 0);
        fsItensCupom.push_back(item);
    }
    // Number of items known to be in the file. Grava compares it with the list and skips the items
    // when they agree.
    fsItensCount = int(fsItensCupom.size());
    fsPagamentosCupom.clear();
    for (int i = 0;; ++i) {
        const std::string s = "Pagamento_Cupom" + ZerosNF(i, 2);
        // Positions start at 0, so -1 can stand for a missing section.
        const int pos = ini.ReadInteger(s, "PosFPG", -1);
        if (pos == -1) break;
        fsPagamentosCupom.push_back({ini.ReadFloat(s, "ValorPago", 0), pos});
    }
    fsCNFCupom.clear();
    for (int i = 0;; ++i) {
        const std::string s = "CNF_Cupom" + ZerosNF(i, 2);
        const int pos = ini.ReadInteger(s, "PosCNF", -1);
        if (pos == -1) break;
        fsCNFCupom.push_back({ini.ReadFloat(s, "Valor", 0), pos});
    }
    fsAliquotas.clear();
    for (int i = 0;; ++i) {
        const std::string s = "Aliquota" + ZerosNF(i, 2);
        TDAZaECFNaoFiscalAliquota a;
        a.Descricao = ini.ReadString(s, "Descricao", kFimNF);
        if (a.Descricao == kFimNF) break;
        a.Aliquota = ini.ReadFloat(s, "Aliquota", 0);
        a.ISS = ini.ReadBool(s, "ISS", false);
        a.TotalDia = ini.ReadFloat(s, "TotalDia", 0);
        fsAliquotas.push_back(a);
    }
    fsFormasPagamento.clear();
    for (int i = 0;; ++i) {
        const std::string s = "Forma_Pagamento" + ZerosNF(i, 2);
        TDAZaECFNaoFiscalFormaPagamento f;
        f.Descricao = ini.ReadString(s, "Descricao", kFimNF);
        if (f.Descricao == kFimNF) break;
        // An entry without Indice gets its place counted from 1: section 02 becomes "03".
        f.Indice = ini.ReadString(s, "Indice", ZerosNF(i + 1, 2));
        f.TotalDia = ini.ReadFloat(s, "TotalDia", 0);
        fsFormasPagamento.push_back(f);
    }
    fsComprovantesNaoFiscais.clear();
    for (int i = 0;; ++i) {
        const std::string s = "Comprovante_nao_Fiscal" + ZerosNF(i, 2);
        TDAZaECFNaoFiscalComprovanteNaoFiscal c;
        c.Descricao = ini.ReadString(s, "Descricao", kFimNF);
        if (c.Descricao == kFimNF) break;
        c.Indice = ini.ReadString(s, "Indice", ZerosNF(i + 1, 2));
        c.TotalDia = ini.ReadFloat(s, "TotalDia", 0);
        fsComprovantesNaoFiscais.push_back(c);
    }
    // The coupon's entries point into the tables: a file whose entries point past them is refused.
    bool coerente = true;
    for (const auto& i : fsItensCupom) coerente = coerente && i.PosAliq >= 0 && i.PosAliq < int(fsAliquotas.size());
    for (const auto& p : fsPagamentosCupom)
        coerente = coerente && p.PosFPG >= 0 && p.PosFPG < int(fsFormasPagamento.size());
    for (const auto& c : fsCNFCupom)
        coerente = coerente && c.PosCNF >= 0 && c.PosCNF < int(fsComprovantesNaoFiscais.size());
    // Thrown before the file's identity is noted, so the next RelerSeMudou still sees the file as
    // changed and reads it again.
    if (!coerente) throw EDAZaECFErro("Arquivo de memória inconsistente: " + fsArqINI);
    // Notes which content was loaded; RelerSeMudou compares against it.
    ArquivoNFExiste(fsArqINI, "de memória", &fsIdentidadeINI);
}

// Takes the lock that goes with the memory file. A lock that can't be tried (exception) and one
// held by another process (false) give different messages, since the second passes when the other
// document ends.
void TDAZaECFNaoFiscal::ReservaArqINI() {
    std::string trava;
    bool reservado = false;
    try {
        trava = ArquivoTrava(fsArqINI);
        reservado = fsTravaINI.Trava(trava);
    } catch (const Exception& e) {
        throw EDAZaECFErro("Não foi possível reservar o ECF " + ModeloStr() + " (" + fsArqINI + "): " + e.Message());
    }
    if (reservado) return;
    // A holder that can't be determined gives no positive number, and the message then leaves the
    // process out.
    const int pid = TravaArquivo::Detentor(trava);
    throw EDAZaECFErro("O ECF " + ModeloStr() + " (" + fsArqINI + ") está em uso por outra janela do programa nesta estação" +
                       (pid > 0 ? Format(" (processo %d)", {pid}) : std::string()) +
                       ". Aguarde o fim do documento dela e tente novamente.");
}

void TDAZaECFNaoFiscal::RelerSeMudou() {
    // Its content changed: another file in its place, or written over (a change of its mode is not).
    FileIdentity atual;
    // No path before the first activation, and a file that has vanished is not recreated here: the
    // state in memory stays.
    if (fsArqINI.empty() || !ArquivoNFExiste(fsArqINI, "de memória", &atual)) return;
    const FileIdentity& visto = fsIdentidadeINI;
    if (atual.Device == visto.Device && atual.Inode == visto.Inode && atual.Size == visto.Size &&
        atual.ModifiedNs == visto.ModifiedNs)
        return;
    // Tells LeArqINI not to show the legal warning; it has to be reset on both ways out, or a
    // later activation would skip the question.
    fsRelendo = true;
    try {
        LeArqINI();
    } catch (...) {
        fsRelendo = false;
        throw;
    }
    fsRelendo = false;
    // The base's tables are loaded again from the tables read.
    fpAliquotas.reset();
    fpFormasPagamentos.reset();
    fpComprovantesNaoFiscais.reset();
}

// Writes the state over what `ini` already holds, so keys unknown to this code survive. Header,
// item mask, columns and printer commands are written just for a new file, which leaves the user's
// edits of them in place. The key names must match the ones LeArqINI reads.
void TDAZaECFNaoFiscal::Grava(TMemIniFile& ini, bool novo) {
    // Read before writing so that the user's choice is kept; a new file gets SIM.
    const std::string aviso = ini.ReadString(kVariaveisNF, "Aviso_Legal", "SIM");
    ini.WriteInteger(kVariaveisNF, "Estado", int(fpEstado));
    ini.WriteString(kVariaveisNF, "Aviso_Legal", aviso);
    ini.WriteString(kVariaveisNF, "NumECF", fsNumECF);
    ini.WriteString(kVariaveisNF, "IE", fsIE);
    ini.WriteString(kVariaveisNF, "CNPJ", fsCNPJ);
    ini.WriteString(kVariaveisNF, "PAF", fsPAF);
    ini.WriteString(kVariaveisNF, "IM", fsIM);
    ini.WriteString(kVariaveisNF, "NumSerie", fsNumSerie);
    ini.WriteInteger(kVariaveisNF, "CRO", fsCRO);
    ini.WriteInteger(kVariaveisNF, "NumCupom", fsNumCupom);
    ini.WriteInteger(kVariaveisNF, "NumGNF", fsNumGNF);
    ini.WriteInteger(kVariaveisNF, "NumGRG", fsNumGRG);
    ini.WriteInteger(kVariaveisNF, "NumCDC", fsNumCDC);
    ini.WriteInteger(kVariaveisNF, "NumCER", fsNumCER);
    ini.WriteFloat(kVariaveisNF, "GrandeTotal", fsGrandeTotal);
    ini.WriteFloat(kVariaveisNF, "VendaBruta", fsVendaBruta);
    ini.WriteInteger(kVariaveisNF, "NumCCF", fsNumCCF);
    ini.WriteString(kVariaveisNF, "DiaMovimento", DataCurtaNF(fsDia));
    ini.WriteBool(kVariaveisNF, "HorarioVerao", fsVERAO);
    ini.WriteInteger(kVariaveisNF, "ReducoesZ", fsReducoesZ);
    ini.WriteInteger(kVariaveisNF, "LeiturasX", fsLeiturasX);
    ini.WriteInteger(kVariaveisNF, "COOInicial", fsCOOInicial);
    ini.WriteInteger(kVariaveisNF, "COOFinal", fsCOOFinal);
    // Rounded here because sums of doubles gather tiny errors; the fields in memory keep theirs.
    ini.WriteFloat(kVariaveisNF, "SubTotal", DoisNF(fsSubTotal));
    ini.WriteFloat(kVariaveisNF, "TotalPago", DoisNF(fsTotalPago));
    ini.WriteInteger(kVariaveisNF, "CuponsCancelados", fsCuponsCancelados);
    ini.WriteFloat(kVariaveisNF, "CuponsCanceladosTotal", fsCuponsCanceladosTotal);
    ini.WriteString(kVariaveisNF, "Operador", Operador());
    if (novo) {
        ini.EraseSection("Cabecalho");
        for (size_t i = 0; i < fsCabecalho.size(); ++i) ini.WriteString("Cabecalho", "LIN" + ZerosNF(int(i), 3), fsCabecalho[i]);
        ini.EraseSection("Cabecalho_Item");
        for (size_t i = 0; i < fsCabecalhoItem.size(); ++i)
            ini.WriteString("Cabecalho_Item", "LIN" + ZerosNF(int(i), 3), fsCabecalhoItem[i]);
        ini.WriteString("Cabecalho_Item", "MascaraItem", fsMascaraItem);
        ini.WriteInteger("Impressora", "Colunas", fpColunas);
        ini.WriteString("Impressora", "Comando_Abrir_Gaveta", NotacaoComando(fsGavetaCmd));
        ini.WriteString("Impressora", "Comando_Corta_Papel_Completo", NotacaoComando(fsCortaPapelCompletoCmd));
        ini.WriteString("Impressora", "Comando_Corta_Papel_Parcial", NotacaoComando(fsCortaPapelParcialCmd));
        ini.WriteString("Impressora", "Comando_Incializacao", NotacaoComando(fsCmdImpZera));
        ini.WriteString("Impressora", "Comando_Ativar_Condensado", NotacaoComando(fsCmdImpCondensado));
        ini.WriteString("Impressora", "Comando_Expandido_uma_Linha", NotacaoComando(fsCmdImpExpandidoUmaLinha));
        ini.WriteString("Impressora", "Comando_Fim_Expandido", NotacaoComando(fsCmdImpFimExpandido));
    }
    // Each list: its sections, then the old ones after it erased until one is missing.
    auto apaga = [&](const std::string& prefixo, int digitos, size_t de) {
        // The readers stop at the first missing section, so leftovers right after the list would
        // be read as entries. With 2 items now and 5 before, sections 002 to 004 are erased and
        // the loop stops at 005.
        for (int i = int(de);; ++i) {
            const std::string s = prefixo + ZerosNF(i, digitos);
            if (!ini.SectionExists(s)) break;
            ini.EraseSection(s);
        }
    };
    // A coupon can have hundreds of items, and they are rewritten just when their number changed.
    // Code that alters an item without changing the number must set fsItensCount to -1, or the
    // change doesn't reach the file.
    if (fsItensCount != int(fsItensCupom.size())) {
        for (size_t i = 0; i < fsItensCupom.size(); ++i) {
            const std::string s = "Item_Cupom" + ZerosNF(int(i), 3);
            const auto& it = fsItensCupom[i];
            ini.WriteString(s, "Descricao", it.Descricao);
            ini.WriteString(s, "Codigo", it.Codigo);
            ini.WriteFloat(s, "Qtd", it.Qtd);
            ini.WriteFloat(s, "ValorUnit", it.ValorUnit);
            ini.WriteInteger(s, "PosAliq", it.PosAliq);
            ini.WriteFloat(s, "BaseICMS", it.BaseICMS);
            ini.WriteFloat(s, "Desconto", it.Desconto);
        }
        apaga("Item_Cupom", 3, fsItensCupom.size());
        fsItensCount = int(fsItensCupom.size());
    }
    // The other lists are short and are written in full each time, as their totals change without
    // their size changing.
    for (size_t i = 0; i < fsPagamentosCupom.size(); ++i) {
        const std::string s = "Pagamento_Cupom" + ZerosNF(int(i), 2);
        ini.WriteInteger(s, "PosFPG", fsPagamentosCupom[i].PosFPG);
        ini.WriteFloat(s, "ValorPago", fsPagamentosCupom[i].ValorPago);
    }
    apaga("Pagamento_Cupom", 2, fsPagamentosCupom.size());
    for (size_t i = 0; i < fsCNFCupom.size(); ++i) {
        const std::string s = "CNF_Cupom" + ZerosNF(int(i), 2);
        ini.WriteInteger(s, "PosCNF", fsCNFCupom[i].PosCNF);
        ini.WriteFloat(s, "Valor", fsCNFCupom[i].Valor);
    }
    apaga("CNF_Cupom", 2, fsCNFCupom.size());
    for (size_t i = 0; i < fsFormasPagamento.size(); ++i) {
        const std::string s = "Forma_Pagamento" + ZerosNF(int(i), 2);
        ini.WriteString(s, "Indice", fsFormasPagamento[i].Indice);
        ini.WriteString(s, "Descricao", fsFormasPagamento[i].Descricao);
        ini.WriteFloat(s, "TotalDia", fsFormasPagamento[i].TotalDia);
    }
    apaga("Forma_Pagamento", 2, fsFormasPagamento.size());
    for (size_t i = 0; i < fsComprovantesNaoFiscais.size(); ++i) {
        const std::string s = "Comprovante_nao_Fiscal" + ZerosNF(int(i), 2);
        ini.WriteString(s, "Indice", fsComprovantesNaoFiscais[i].Indice);
        ini.WriteString(s, "Descricao", fsComprovantesNaoFiscais[i].Descricao);
        ini.WriteFloat(s, "TotalDia", fsComprovantesNaoFiscais[i].TotalDia);
    }
    apaga("Comprovante_nao_Fiscal", 2, fsComprovantesNaoFiscais.size());
    for (size_t i = 0; i < fsAliquotas.size(); ++i) {
        const std::string s = "Aliquota" + ZerosNF(int(i), 2);
        ini.WriteString(s, "Descricao", fsAliquotas[i].Descricao);
        ini.WriteFloat(s, "Aliquota", fsAliquotas[i].Aliquota);
        ini.WriteBool(s, "ISS", fsAliquotas[i].ISS);
        ini.WriteFloat(s, "TotalDia", fsAliquotas[i].TotalDia);
    }
    apaga("Aliquota", 2, fsAliquotas.size());
}

// Loads the present file, lays the state over it and replaces it in one step, so an interrupted
// write doesn't leave half a memory. A file that exists but can't be read stops the write instead
// of being replaced.
void TDAZaECFNaoFiscal::GravaArqINI() {
    const bool existia = ArquivoNFExiste(fsArqINI, "de memória");
    TMemIniFile ini;
    if (existia) {
        try {
            ini = TMemIniFile(fsArqINI);
        } catch (const Exception& e) {
            throw EDAZaECFErro("Não foi possível ler o arquivo de memória: " + fsArqINI + "\r\n" + e.Message());
        }
    }
    // Must use the answer from before the write: it decides whether header and printer settings
    // are written.
    Grava(ini, !existia);
    std::string texto = ini.GetText();
    try {
        WriteFileAtomically(fsArqINI, texto);
    } catch (const Exception& e) {
        throw EDAZaECFErro("Não foi possível gravar o arquivo de memória: " + fsArqINI + "\r\n" + e.Message());
    }
    // Notes the identity of the file just written; otherwise RelerSeMudou would take our own write
    // for a change from outside.
    ArquivoNFExiste(fsArqINI, "de memória", &fsIdentidadeINI);
}

// Writes the memory and, on failure, returns the fields to the last SalvaEstado, which the caller
// must have made before its change. The exception goes on to the caller.
void TDAZaECFNaoFiscal::GravaOuRestaura() {
    const int itens = fsItensCount;
    try {
        GravaArqINI();
    } catch (...) {
        RestauraEstado();
        // RestauraEstado leaves -1, and Grava may have set the new count before the write failed.
        // If the count from before matches the restored list, file and list still agree and it is
        // put back; if not, -1 makes the next write include the items.
        fsItensCount = itens == int(fsItensCupom.size()) ? itens : -1;
        throw;
    }
}

// ---- the pending-print file and the buffer ----

void TDAZaECFNaoFiscal::GravaBuffer() {
    // No path until Ativar builds it, so before that the buffer lives in memory alone.
    if (fsBufferArquivo.empty()) return;
    std::string linhas;
    // Kept as it is in memory; the conversion to the printer's code page is left to ImprimeBuffer.
    // Ativar splits it again at the line ends.
    for (const auto& l : fsBuffer) linhas += l + "\r\n";
    try {
        WriteFileAtomically(fsBufferArquivo, linhas);
    } catch (const Exception& e) {
        throw EDAZaECFErro("Não foi possível gravar o arquivo de impressão pendente: " + fsBufferArquivo + "\r\n" +
                           e.Message());
    }
}

// Empties both copies; with the file left full, the next activation would print the same lines
// again.
void TDAZaECFNaoFiscal::ZeraBuffer() {
    fsBuffer.clear();
    GravaBuffer();
}

// The buffer is emptied after the sending succeeded. If EnviaImpressora throws, the lines are
// still in memory and in the file.
void TDAZaECFNaoFiscal::ImprimeBuffer() {
    std::string bytes;
    for (const auto& l : fsBuffer) bytes += ToCodePage(l, "CP1252") + "\r\n";
    if (!bytes.empty()) EnviaImpressora(bytes);
    ZeraBuffer();
}

// Sends the bytes and returns when the printer is on line again, which is the sole sign of success
// an ordinary printer gives here. Without a device the bytes are dropped and nothing fails.
void TDAZaECFNaoFiscal::EnviaImpressora(const std::string& bytes) {
    // The earlier value is put back, not false, so a call made while a wait is already marked
    // doesn't end that mark.
    const bool anterior = AguardandoResposta();
    SetAguardandoResposta(true);
    try {
        if (fpDevice) {
            fpDevice->EnviaString(bytes);
            // Counted from after the sending and at least 1 second, even with a time-out of 0.
            const TDateTime limite = SomaSegundos(TempoECF().Agora(), std::max(TimeOut(), 1));
            for (;;) {
                if (IntervaloAposComando() > 0) Dorme(IntervaloAposComando());
                // Tested before the limit, so a printer that is ready is accepted even when the
                // time has already run out.
                if (EmLinha(1)) break;
                if (TempoECF().Agora() > limite)
                    throw EDAZaECFErro("Impressora: " + ModeloStr() + " não está pronta.");
            }
        }
    } catch (...) {
        SetAguardandoResposta(anterior);
        throw;
    }
    SetAguardandoResposta(anterior);
}

// ---- layout ----

std::string TDAZaECFNaoFiscal::Preenche(const std::string& texto, int largura) const {
    // Pads with spaces or cuts at the right, so the result has exactly `largura` code points; a
    // negative width counts as 0.
    std::u32string t = PontosNF(texto);
    t.resize(size_t(std::max(largura, 0)), U' ');
    return TextoDePontosNF(t);
}

// Text that fills the width is cut at the right. An odd space leaves the extra column on the
// right: 3 characters in 8 leave 5, 2 before and 3 after.
std::string TDAZaECFNaoFiscal::Centraliza(const std::string& texto, int largura, char preenche) const {
    std::u32string t = PontosNF(texto);
    if (int(t.size()) >= largura) return TextoDePontosNF(t.substr(0, size_t(std::max(largura, 0))));
    const size_t livre = size_t(largura) - t.size(), esquerda = livre / 2;
    return RepeteNF(preenche, int(esquerda)) + TextoDePontosNF(t) + RepeteNF(preenche, int(livre - esquerda));
}

// Each | in the text becomes a stretch of spaces, so that the parts spread over the full width. In
// 20 columns "A|B|C" has 17 to share: 8 for the first and 9 for the second.
std::string TDAZaECFNaoFiscal::Justifica(const std::string& texto, int largura) const {
    std::u32string t = PontosNF(Trim(TextoDePontosNF(PontosNF(texto).substr(0, size_t(std::max(largura, 0))))));
    const size_t separadores = size_t(std::count(t.begin(), t.end(), U'|'));
    // Also avoids the division by zero further down.
    if (separadores == 0) return Preenche(TextoDePontosNF(t), largura);
    // The separators themselves take no room, so they are left out of the length. As the text was
    // cut to the width first, each one gets at least one space.
    const int livre = std::max(largura - int(t.size() - separadores), 0);
    const int cada = livre / int(separadores), sobra = livre % int(separadores);
    std::u32string r;
    size_t visto = 0;
    for (char32_t c : t) {
        if (c != U'|') {
            r += c;
            continue;
        }
        ++visto;
        // The remainder goes one column each to the last separators: with 2 separators and 1 left
        // over, just the second passes the test.
        const int n = cada + (int(visto) > int(separadores) - sobra ? 1 : 0);
        r.append(size_t(n), U' ');
    }
    return TextoDePontosNF(r);
}

// Double-width letters take two columns, so half of them fit: 48 gives 24. Ties go to the even
// number, 45 giving 22. With no command for expanded print the text comes out in normal width and
// has the whole line.
int TDAZaECFNaoFiscal::ColunasExpandido() const {
    if (fsCmdImpExpandidoUmaLinha.empty()) return fpColunas;
    return int(RoundHalfEven(fpColunas / 2.0, 0));
}

// The commands go outside the laid-out text, so their bytes don't count as columns.
std::string TDAZaECFNaoFiscal::Expandido(const std::string& texto, bool justificado) const {
    return fsCmdImpExpandidoUmaLinha +
           (justificado ? Justifica(texto, ColunasExpandido()) : Centraliza(texto, ColunasExpandido())) +
           fsCmdImpFimExpandido;
}

// The setting decides the cent: 0.333 at 2.99 is 0.99567, which rounds to 1.00 and truncates to
// 0.99.
double TDAZaECFNaoFiscal::CalculaTotalItem(double ValorUnitario, double Qtd) const {
    return fpArredondaItemMFD ? RoundABNT(Qtd * ValorUnitario, 2) : Truncate(Qtd * ValorUnitario, 2);
}

// Builds the header and puts it in front of what `linhas` already has. It prints fsNumCupom as it
// stands, so the number must be raised before the call.
void TDAZaECFNaoFiscal::MontaCabecalho(std::vector<std::string>& linhas) {
    std::vector<std::string> cabecalho;
    for (size_t i = 0; i < fsCabecalho.size(); ++i)
        cabecalho.push_back((i == 0 ? fsCmdImpCondensado : std::string()) + Centraliza(fsCabecalho[i], fpColunas));
    // One reading of the clock serves date and time; two could fall on either side of midnight.
    const TDateTime agora = Now();
    cabecalho.push_back(Justifica(DataCurtaNF(agora) + " " + TimeToStr(agora) + (fsVERAO ? "V" : " ") + "|COO:" +
                                      ZerosNF(fsNumCupom, 6),
                                  fpColunas));
    linhas.insert(linhas.begin(), cabecalho.begin(), cabecalho.end());
}

// Adds the footer to fsBuffer, so it must come after the document's body.
void TDAZaECFNaoFiscal::MontaRodape() {
    const TDateTime agora = Now();
    fsBuffer.push_back(RepeteNF('-', fpColunas));
    fsBuffer.push_back(
        Justifica("N.Serie " + Preenche(fsNumSerie, 21) + "|Maq " + Preenche(fsNumECF, 3) + "|v0.9.0a", fpColunas));
    fsBuffer.push_back(Justifica("Oper. " + Preenche(Operador(), 15) + "|" + FormatDateTime("dd/mm/yy hh:nn:ss", agora) +
                                     (fsVERAO ? "V" : " "),
                                 fpColunas));
    fsBuffer.push_back(Centraliza("** N A O   E   C U P O M   F I S C A L **", fpColunas));
    fsBuffer.push_back(RepeteNF('=', fpColunas));
    for (int i = 0; i < LinhasEntreCupons(); ++i) fsBuffer.push_back("");
}

// ---- snapshot and commit ----

void TDAZaECFNaoFiscal::SalvaEstado() {
    // This list and the one in RestauraEstado must stay equal: a new field that a document changes
    // belongs in both, or a failed document leaves it altered. The print buffer and the
    // identification data are not part of the snapshot.
    fswVERAO = fsVERAO;
    fswDia = fsDia;
    fswESTADO = fpEstado;
    fswReducoesZ = fsReducoesZ;
    fswLeiturasX = fsLeiturasX;
    fswCuponsCancelados = fsCuponsCancelados;
    fswCuponsCanceladosTotal = fsCuponsCanceladosTotal;
    fswCOOInicial = fsCOOInicial;
    fswCOOFinal = fsCOOFinal;
    fswNumCupom = fsNumCupom;
    fswNumGNF = fsNumGNF;
    fswNumGRG = fsNumGRG;
    fswNumCDC = fsNumCDC;
    fswNumCER = fsNumCER;
    fswGrandeTotal = fsGrandeTotal;
    fswVendaBruta = fsVendaBruta;
    fswNumCCF = fsNumCCF;
    fswSubTotal = fsSubTotal;
    fswTotalPago = fsTotalPago;
    fswAliquotas = fsAliquotas;
    fswFormasPagamento = fsFormasPagamento;
    fswComprovantesNaoFiscais = fsComprovantesNaoFiscais;
    fswItensCupom = fsItensCupom;
    fswPagamentosCupom = fsPagamentosCupom;
    fswCNFCupom = fsCNFCupom;
}

// Returns to the last SalvaEstado, in memory alone; the file is not touched here. The copies
// remain, so it can run again.
void TDAZaECFNaoFiscal::RestauraEstado() {
    fsVERAO = fswVERAO;
    fsDia = fswDia;
    fpEstado = fswESTADO;
    fsReducoesZ = fswReducoesZ;
    fsLeiturasX = fswLeiturasX;
    fsCuponsCancelados = fswCuponsCancelados;
    fsCuponsCanceladosTotal = fswCuponsCanceladosTotal;
    fsCOOInicial = fswCOOInicial;
    fsCOOFinal = fswCOOFinal;
    fsNumCupom = fswNumCupom;
    fsNumGNF = fswNumGNF;
    fsNumGRG = fswNumGRG;
    fsNumCDC = fswNumCDC;
    fsNumCER = fswNumCER;
    fsGrandeTotal = fswGrandeTotal;
    fsVendaBruta = fswVendaBruta;
    fsNumCCF = fswNumCCF;
    fsSubTotal = fswSubTotal;
    fsTotalPago = fswTotalPago;
    fsAliquotas = fswAliquotas;
    fsFormasPagamento = fswFormasPagamento;
    fsComprovantesNaoFiscais = fswComprovantesNaoFiscais;
    fsItensCupom = fswItensCupom;
    fsPagamentosCupom = fswPagamentosCupom;
    fsCNFCupom = fswCNFCupom;
    fsItensCount = -1;  // the file is rewritten whole at the next write
}

// Numbers and prints the document whose body is already in fsBuffer. It doesn't undo the counters
// it raises when something fails: the caller needs a SalvaEstado before and something like
// ImprimeOuRestaura around it.
void TDAZaECFNaoFiscal::EmiteDocumento(bool NovoDia) {
    const TDateTime agora = Now();
    // Both checks come before the first change, so a refusal here leaves the counters alone.
    if (fsDia > agora)
        throw EDAZaECFErro("Erro ! A Data da Impressora: " + DataCurtaNF(fsDia) + "\u201A maior do que a Data atual: " +
                           DataCurtaNF(agora));
    if (!EmLinha(1)) throw EDAZaECFErro("Impressora: " + ModeloStr() + " não está pronta.");
    // Raised before the header is built, because the header prints it.
    ++fsNumCupom;
    fsCOOFinal = fsNumCupom;
    // The first document of a day also opens the day's range of numbers, which starts and ends at
    // this one until the next document.
    if (NovoDia) {
        fsDia = agora;
        fsCOOInicial = fsNumCupom;
    }
    std::vector<std::string> cabecalho;
    MontaCabecalho(cabecalho);
    std::string bytes;
    for (const auto& l : cabecalho) bytes += ToCodePage(l, "CP1252") + "\r\n";
    try {
        // The header goes out first, as a test that the printer takes data before anything is
        // saved. Then the body goes to the pending file and the memory is written, so if the
        // program stops before the body is printed, the next activation prints it.
        EnviaImpressora(bytes);
        GravaBuffer();
        GravaArqINI();
        ImprimeBuffer();
    } catch (...) {
        // The document was refused, so its body must not be printed later. A failure in this
        // cleaning is swallowed, as the caller needs the first error.
        try {
            ZeraBuffer();
        } catch (...) {
        }
        throw;
    }
}

// Runs the steps and, if they throw, returns the fields to the snapshot before passing the
// exception on. It doesn't take the snapshot: the caller does, before changing anything.
void TDAZaECFNaoFiscal::ImprimeOuRestaura(const std::function<void()>& passos) {
    try {
        passos();
    } catch (...) {
        RestauraEstado();
        throw;
    }
}

// ---- state, summer time, raw commands ----

TDAZaECFEstado TDAZaECFNaoFiscal::Estado() {
    // An inactive emulator has no memory loaded, so its fields say nothing of the state.
    if (!fpAtivo) return estNaoInicializada;
    RelerSeMudou();
    const TDAZaECFEstado anterior = fpEstado;
    // Compares days without their hours. If the day of movement is past, a blocked printer needs
    // an X reading to open the new day, and any other state above estDesconhecido needs the Z
    // reduction of the old one, even with a coupon open. The comparisons depend on the order of
    // the enum.
    if (fpEstado > estDesconhecido && DateOf(Now()) > DateOf(fsDia)) {
        if (fpEstado == estBloqueada)
            fpEstado = estRequerX;
        else if (fpEstado != estRequerX)
            fpEstado = estRequerZ;
    }
    // After activation the states below estLivre make no sense for an emulator, so they become
    // free.
    if (fpEstado < estLivre) fpEstado = estLivre;
    // Estado is asked often; the file is written just when the answer changed.
    if (fpEstado != anterior) GravaArqINI();
    return fpEstado;
}

// Flips the setting and flips it back if it can't be saved, so memory and file don't disagree.
void TDAZaECFNaoFiscal::MudaHorarioVerao() {
    fsVERAO = !fsVERAO;
    try {
        GravaArqINI();
    } catch (...) {
        fsVERAO = !fsVERAO;
        throw;
    }
}

// Without the test, asking for the present setting would turn it to the opposite.
void TDAZaECFNaoFiscal::MudaHorarioVerao(bool EHorarioVerao) {
    if (EHorarioVerao != fsVERAO) MudaHorarioVerao();
}

// The "command" is plain text to print, fitted to the columns. No answer is read from the printer:
// the text itself is recorded and returned as the reply, and just after the sending succeeded.
std::string TDAZaECFNaoFiscal::EnviaComando_ECF(const std::string& cmd) {
    std::string bytes;
    for (const auto& l : AjustaLinhas(cmd, fpColunas)) bytes += l + "\r\n";
    EnviaImpressora(bytes);
    fpComandoEnviado = cmd;
    fpRespostaComando = cmd;
    return cmd;
}

// ---- readers ----

std::string TDAZaECFNaoFiscal::NumCupom() { return ZerosNF(fsNumCupom, 6); }
std::string TDAZaECFNaoFiscal::NumGNF() { return ZerosNF(fsNumGNF, 6); }
std::string TDAZaECFNaoFiscal::NumGRG() { return ZerosNF(fsNumGRG, 6); }
std::string TDAZaECFNaoFiscal::NumCDC() { return ZerosNF(fsNumCDC, 6); }
std::string TDAZaECFNaoFiscal::NumCCF() { return ZerosNF(fsNumCCF, 6); }
std::string TDAZaECFNaoFiscal::NumCRO() { return ZerosNF(fsCRO, 3); }
std::string TDAZaECFNaoFiscal::NumECF() { return fsNumECF; }
std::string TDAZaECFNaoFiscal::NumSerie() { return fsNumSerie; }
std::string TDAZaECFNaoFiscal::IE() { return fsIE; }
std::string TDAZaECFNaoFiscal::CNPJ() { return fsCNPJ; }
std::string TDAZaECFNaoFiscal::IM() { return fsIM; }
std::string TDAZaECFNaoFiscal::PAF() { return fsPAF; }
// This and the next three answers are fixed: the emulator has no such data to ask for.
std::string TDAZaECFNaoFiscal::UsuarioAtual() { return "0001"; }
std::string TDAZaECFNaoFiscal::SubModeloECF() { return "BETA"; }
std::string TDAZaECFNaoFiscal::NumVersao() { return "0.9.0a"; }
TDateTime TDAZaECFNaoFiscal::DataHoraSB() { return EncodeDateTime(2004, 7, 19, 8, 7, 0); }
TDateTime TDAZaECFNaoFiscal::DataMovimento() { return fsDia; }
// The money readers round what they hand out; the fields keep their full value for further sums.
double TDAZaECFNaoFiscal::GrandeTotal() { return DoisNF(fsGrandeTotal); }
double TDAZaECFNaoFiscal::VendaBruta() { return DoisNF(fsVendaBruta); }
double TDAZaECFNaoFiscal::TotalPago() { return DoisNF(fsTotalPago); }
double TDAZaECFNaoFiscal::Subtotal() { return DoisNF(fsSubTotal); }
double TDAZaECFNaoFiscal::TotalSubstituicaoTributaria() {
    // Position 0 is the FF entry that LeArqINI creates first; a file with a shorter table gives 0
    // instead of a read past the end.
    return fsAliquotas.size() > 0 ? DoisNF(fsAliquotas[0].TotalDia) : 0;
}
double TDAZaECFNaoFiscal::TotalNaoTributado() { return fsAliquotas.size() > 1 ? DoisNF(fsAliquotas[1].TotalDia) : 0; }
double TDAZaECFNaoFiscal::TotalIsencao() { return fsAliquotas.size() > 2 ? DoisNF(fsAliquotas[2].TotalDia) : 0; }
int TDAZaECFNaoFiscal::NumUltItem() { return int(fsItensCupom.size()); }
bool TDAZaECFNaoFiscal::HorarioVerao() { return fsVERAO; }
bool TDAZaECFNaoFiscal::Arredonda() { return fpArredondaItemMFD; }

// Centred for the present number of columns at each call, so it follows a change of width.
std::string TDAZaECFNaoFiscal::Cliche() {
    std::string r;
    for (const auto& l : fsCabecalho) r += Centraliza(l, fpColunas) + "\r\n";
    return r;
}

// ---- tables ----

void TDAZaECFNaoFiscal::CarregaAliquotas() {
    // The base call prepares fpAliquotas, which is used right after without a test. The index is
    // the place counted from 1, so the first rate after FF, NN and II gets "04".
    TDAZaECFClass::CarregaAliquotas();
    for (size_t i = 0; i < fsAliquotas.size(); ++i) {
        TDAZaECFAliquota& a = fpAliquotas->New();
        a.Indice = ZerosNF(int(i) + 1, 2);
        a.Aliquota = fsAliquotas[i].Aliquota;
        a.Total = fsAliquotas[i].TotalDia;
        a.SetTipo(fsAliquotas[i].ISS ? 'S' : 'T');
    }
}

// The day's totals live in the same list as the rates, so reloading the table is enough to refresh
// them.
void TDAZaECFNaoFiscal::LerTotaisAliquota() { CarregaAliquotas(); }

// In C++ one overload declared in a class hides the base's others of that name, so this one passes
// the call on.
TDAZaECFAliquota* TDAZaECFNaoFiscal::AchaICMSAliquota(double Aliquota, char Tipo) {
    return TDAZaECFClass::AchaICMSAliquota(Aliquota, Tipo);
}

TDAZaECFAliquota* TDAZaECFNaoFiscal::AchaICMSAliquota(std::string& AliquotaICMS) {
    const char primeiro = AliquotaICMS.empty() ? '\0' : AliquotaICMS[0];
    if (primeiro == 'F' || primeiro == 'N' || primeiro == 'I') {
        AliquotaICMS = primeiro == 'F' ? "01" : primeiro == 'N' ? "02" : "03";
        return nullptr;
    }
    if (primeiro == 'T') {
        // Takes at most two characters after the T and fills with zeros: "T3" becomes "T03", and
        // "T" alone "T00".
        std::string numero = AliquotaICMS.substr(1, 2);
        while (numero.size() < 2) numero.insert(numero.begin(), '0');
        AliquotaICMS = "T" + numero;
    }
    return TDAZaECFClass::AchaICMSAliquota(AliquotaICMS);
}

// Adds a rate and saves the memory. One that already exists with the same tax type is accepted
// silently; as FF, NN and II are stored as 0 without ISS, a non-ISS rate of 0 is found there.
void TDAZaECFNaoFiscal::ProgramaAliquota(double Aliquota, char Tipo, const std::string&) {
    Tipo = char(std::toupper(static_cast<unsigned char>(Tipo)));
    const bool iss = Tipo == 'S';
    for (const auto& a : fsAliquotas)
        if (a.Aliquota == Aliquota && a.ISS == iss) return;
    // Before the list grows, since GravaOuRestaura returns to this point if the file can't be
    // written.
    SalvaEstado();
    fsAliquotas.push_back({Aliquota, iss, 0, FloatToStr(Aliquota)});
    GravaOuRestaura();
    // If the base's table isn't loaded yet, nothing is missing: CarregaAliquotas will build it
    // with the new rate. Its size after the addition is the new rate's place counted from 1.
    if (fpAliquotas) {
        TDAZaECFAliquota& a = fpAliquotas->New();
        a.Indice = ZerosNF(int(fsAliquotas.size()), 2);
        a.Aliquota = Aliquota;
        a.SetTipo(iss ? 'S' : 'T');
    }
}

void TDAZaECFNaoFiscal::CarregaFormasPagamento() {
    TDAZaECFClass::CarregaFormasPagamento();
    if (!fpFormasPagamentos) fpFormasPagamentos = std::make_unique<TDAZaECFFormasPagamento>();
    // The table is rebuilt from zero, or a second load would double the entries.
    fpFormasPagamentos->Clear();
    for (const auto& f : fsFormasPagamento) {
        TDAZaECFFormaPagamento& n = fpFormasPagamentos->New();
        n.Indice = f.Indice;
        n.Descricao = f.Descricao;
        n.Total = f.TotalDia;
        n.PermiteVinculado = true;
    }
}

void TDAZaECFNaoFiscal::LerTotaisFormaPagamento() { CarregaFormasPagamento(); }

void TDAZaECFNaoFiscal::ProgramaFormaPagamento(std::string& Descricao, bool, const std::string&) {
    // Case and outer spaces don't count, so "Dinheiro " finds "DINHEIRO". This also matches the
    // stored names, which are padded to 20 characters.
    const std::string procurada = AnsiUpperCase(Trim(Descricao));
    for (const auto& f : fsFormasPagamento)
        if (AnsiUpperCase(Trim(f.Descricao)) == procurada) return;
    // Passed by reference: the caller receives the name as it was stored. When the method already
    // exists, its text stays untouched.
    Descricao = Preenche(Descricao, 20);
    SalvaEstado();
    // The size is read before the addition, so with one method stored the new one gets "02".
    fsFormasPagamento.push_back({Descricao, 0, ZerosNF(int(fsFormasPagamento.size()) + 1, 2)});
    GravaOuRestaura();
    if (fpFormasPagamentos) {
        TDAZaECFFormaPagamento& n = fpFormasPagamentos->New();
        n.Indice = fsFormasPagamento.back().Indice;
        n.Descricao = Descricao;
        n.PermiteVinculado = true;
    }
}

TDAZaECFFormaPagamento* TDAZaECFNaoFiscal::AchaFPGDescricao(const std::string& Descricao, bool BuscaExata,
                                                            bool IgnorarCase, bool IgnorarAcentos) {
    // A payment method that isn't found is programmed on the spot and searched again, so a lookup
    // here can write the memory file and throw its errors.
    TDAZaECFFormaPagamento* f = TDAZaECFClass::AchaFPGDescricao(Descricao, BuscaExata, IgnorarCase, IgnorarAcentos);
    if (f) return f;
    // A copy, because ProgramaFormaPagamento pads the name it receives; the second search uses the
    // text the caller gave.
    std::string nova = Descricao;
    ProgramaFormaPagamento(nova, true, "");
    return TDAZaECFClass::AchaFPGDescricao(Descricao, BuscaExata, IgnorarCase, IgnorarAcentos);
}

// Same pattern as the payment methods: the saved list is the source, and the base's table is
// created if absent, emptied and filled from it.
void TDAZaECFNaoFiscal::CarregaComprovantesNaoFiscais() {
    TDAZaECFClass::CarregaComprovantesNaoFiscais();
    if (!fpComprovantesNaoFiscais) fpComprovantesNaoFiscais = std::make_unique<TDAZaECFComprovantesNaoFiscais>();
    fpComprovantesNaoFiscais->Clear();
    for (const auto& c : fsComprovantesNaoFiscais) {
        TDAZaECFComprovanteNaoFiscal& n = fpComprovantesNaoFiscais->New();
        n.Indice = c.Indice;
        n.Descricao = c.Descricao;
        n.Total = c.TotalDia;
        n.PermiteVinculado = true;
    }
}

void TDAZaECFNaoFiscal::LerTotaisComprovanteNaoFiscal() { CarregaComprovantesNaoFiscais(); }

void TDAZaECFNaoFiscal::ProgramaComprovanteNaoFiscal(std::string& Descricao, const std::string& Tipo,
                                                     const std::string&) {
    std::string tipo = UpperCase(Tipo);
    // No type counts as "V", the one that permits a linked receipt.
    if (tipo.empty()) tipo = "V";
    const std::string procurada = AnsiUpperCase(Trim(Descricao));
    for (const auto& c : fsComprovantesNaoFiscais)
        if (AnsiUpperCase(Trim(c.Descricao)) == procurada) return;
    Descricao = Preenche(Descricao, 20);
    // Snapshot, addition and write go in this order, so a failed write also removes the new
    // receipt from the list; the base's table is touched after the write succeeded.
    SalvaEstado();
    fsComprovantesNaoFiscais.push_back({Descricao, 0, ZerosNF(int(fsComprovantesNaoFiscais.size()) + 1, 2)});
    GravaOuRestaura();
    if (fpComprovantesNaoFiscais) {
        TDAZaECFComprovanteNaoFiscal& n = fpComprovantesNaoFiscais->New();
        n.Indice = fsComprovantesNaoFiscais.back().Indice;
        n.Descricao = Descricao;
        n.PermiteVinculado = tipo == "V";
    }
}

TDAZaECFComprovanteNaoFiscal* TDAZaECFNaoFiscal::AchaCNFDescricao(const std::string& Descricao, bool BuscaExata,
                                                                  bool IgnorarCase) {
    // Like AchaFPGDescricao, an unknown receipt is created with type "V" and searched again under
    // the caller's own text.
    TDAZaECFComprovanteNaoFiscal* c = TDAZaECFClass::AchaCNFDescricao(Descricao, BuscaExata, IgnorarCase);
    if (c) return c;
    std::string nova = Descricao;
    ProgramaComprovanteNaoFiscal(nova, "V", "");
    return TDAZaECFClass::AchaCNFDescricao(Descricao, BuscaExata, IgnorarCase);
}

}  // namespace vantre
