// Readings through the component: the X reading, the Z reduction, the fiscal memory and the
// tape memory (MFD), printed, as lines, as text files and as the makers' library files.
#include <vector>

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECF.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/DAZaECFLigacoes.h"
#include "ecf/DAZaECFOperacao.h"

namespace vantre {

namespace {

// Serves the labels only: a time of day in the argument is left out of the text, while the driver
// still receives the full value.
std::string TextoData(TDateTime d) { return FormatDateTime("dd/mm/yyyy", d); }

// Replaces each line in place with its decoded text. It must run once per reading: the overloads
// that write a file get their lines from the list overloads, already decoded, and must not decode
// them again.
void DecodificaLinhas(TDAZaECF& ecf, std::vector<std::string>& Linhas) {
    for (std::string& l : Linhas) l = ecf.DecodificarPaginaDeCodigoECF(l);
}

}  // namespace

// Expects lines already decoded by the list overloads. They are joined first and converted to
// CP1252 as one text, so the lines "A" and "B" are written as A, CR LF, B, CR LF.
void TDAZaECF::GravaLinhas(const std::vector<std::string>& Linhas, const std::string& NomeArquivo) {
    GravaBytesArquivo(NomeArquivo, ToCodePage(TextoDasLinhas(Linhas), "CP1252"));
}

// Nothing is printed while the steps are being filled in; Executa runs them at the end. The
// lambdas capture by reference, so they are valid only until this method returns.
void TDAZaECF::LeituraX() {
    TDAZaECFOperacao op;
    op.Rotulo = "LeituraX";
    op.VerificaRFD = TDAZaECFVerificaRFD::AntesDoRotulo;
    op.Antes = [&] {
        if (OnAntesLeituraX) OnAntesLeituraX(*this);
    };
    op.Driver = [&] { fsECF->LeituraX(); };
    op.Erro = TratadorDoEvento(OnErrorLeituraX);
    op.Memo = [&] { MemoEco(TDAZaECFEcoMemo(pmLeituraX)); };
    op.RFD = [&](TDAZaRFD& rfd) {
        // The caller still sees the reading's reply afterwards.
        const std::string resposta = fsECF->RespostaComando();
        // Documento may talk to the printer and replace the stored reply, so the saved one is put
        // back on both ways out. A failure is rethrown after that, leaving Executa to deal with
        // it.
        try {
            rfd.Documento("LX");
        } catch (...) {
            fsECF->SetRespostaComando(resposta);
            throw;
        }
        fsECF->SetRespostaComando(resposta);
    };
    op.Depois = [&] {
        if (OnDepoisLeituraX) OnDepoisLeituraX(*this);
    };
    Executa(op);
}

// Goes straight to the driver without a TDAZaECFOperacao, so no before or after event, memo echo
// or RFD record is started here. Linhas holds the decoded text on return.
void TDAZaECF::LeituraXSerial(std::vector<std::string>& Linhas) {
    Rotula("LeituraXSerial( Linhas )", false);
    fsECF->LeituraXSerial(Linhas);
    DecodificaLinhas(*this, Linhas);
}

// Reads through the list overload, so two labels are issued: one with the file name, one with
// "Linhas". The file is written last, and a reading that throws leaves an existing file as it was.
void TDAZaECF::LeituraXSerial(const std::string& NomeArquivo) {
    Rotula("LeituraXSerial( " + NomeArquivo + " )");
    std::vector<std::string> linhas;
    LeituraXSerial(linhas);
    GravaLinhas(linhas, NomeArquivo);
}

void TDAZaECF::ReducaoZ(TDateTime DataHora) {
    TDAZaECFOperacao op;
    op.Rotulo = "ReducaoZ( " + DateTimeToStr(DataHora) + " )";
    // Issued here, ahead of the state query on the next line, so that the query already runs under
    // this operation's label.
    Rotula(op.Rotulo);
    // Kept so that the Sempre step can tell whether the reduction happened by comparing states,
    // whatever the driver reported. It must be taken before Executa.
    const TDAZaECFEstado antes = Estado();
    std::string dados;
    op.VerificaRFD = TDAZaECFVerificaRFD::DepoisDoRotulo;
    // The Z data as they stand before the reduction.
    op.Checa = [&] {
        // Read only when the RFD is in use; otherwise dados stays empty, and the same test in
        // Sempre keeps it from being recorded.
        if (RFDEmUso()) dados = DadosReducaoZ();
    };
    op.Antes = [&] {
        if (OnAntesReducaoZ) OnAntesReducaoZ(*this);
    };
    op.Driver = [&] { fsECF->ReducaoZ(DataHora); };
    op.Erro = TratadorDoEvento(OnErrorReducaoZ);
    // A reduction the printer made but reported as failed is recorded all the same.
    op.Sempre = [&] {
        // An unchanged state means no reduction took place, so neither the memo nor the RFD gets
        // an entry. Any change of state counts as a reduction made, even if the driver raised an
        // error.
        if (Estado() == antes) return;
        if (MemoEmUso()) MemoEco(TDAZaECFEcoMemo(pmReducaoZ));
        // Hands over the text that Checa stored earlier; asking for the data at this point would
        // describe the printer after the reduction.
        if (RFDEmUso()) fsRFD->ReducaoZ(dados);
    };
    op.Depois = [&] {
        if (OnDepoisReducaoZ) OnDepoisReducaoZ(*this);
    };
    Executa(op);
}

// ---- fiscal memory ----

void TDAZaECF::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) {
    TDAZaECFOperacao op;
    // The flag is written as -1 or 0, so reductions 1 to 10 in simplified form give
    // "LeituraMemoriaFiscal( 1 , 10 ,-1 )".
    op.Rotulo = "LeituraMemoriaFiscal( " + IntToStr(ReducaoInicial) + " , " + IntToStr(ReducaoFinal) + " ," +
                TextoLogico(Simplificada) + " )";
    op.VerificaRFD = TDAZaECFVerificaRFD::DepoisDoRotulo;
    op.Driver = [&] { fsECF->LeituraMemoriaFiscal(ReducaoInicial, ReducaoFinal, Simplificada); };
    op.RFD = [](TDAZaRFD& rfd) { rfd.Documento("MF"); };
    Executa(op);
}

// Same path as the overload by reduction numbers, with the range given as dates. Both record the
// document as "MF", so the code passed to the RFD does not tell which kind of range was used.
void TDAZaECF::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) {
    TDAZaECFOperacao op;
    op.Rotulo = "LeituraMemoriaFiscal( " + TextoData(DataInicial) + " , " + TextoData(DataFinal) + " ," +
                TextoLogico(Simplificada) + " )";
    op.VerificaRFD = TDAZaECFVerificaRFD::DepoisDoRotulo;
    op.Driver = [&] { fsECF->LeituraMemoriaFiscal(DataInicial, DataFinal, Simplificada); };
    op.RFD = [](TDAZaRFD& rfd) { rfd.Documento("MF"); };
    Executa(op);
}

// Brings text back instead of printing, so unlike LeituraMemoriaFiscal it builds no operation and
// adds no "MF" record. The driver fills Linhas and the lines are then decoded in place.
void TDAZaECF::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                          bool Simplificada) {
    Rotula("LeituraMemoriaFiscalSerial( " + IntToStr(ReducaoInicial) + " , " + IntToStr(ReducaoFinal) + " , Linhas ," +
               TextoLogico(Simplificada) + " )",
           false);
    fsECF->LeituraMemoriaFiscalSerial(ReducaoInicial, ReducaoFinal, Linhas, Simplificada);
    DecodificaLinhas(*this, Linhas);
}

void TDAZaECF::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                          bool Simplificada) {
    Rotula("LeituraMemoriaFiscalSerial( " + TextoData(DataInicial) + " , " + TextoData(DataFinal) + " , Linhas ," +
               TextoLogico(Simplificada) + " )",
           false);
    fsECF->LeituraMemoriaFiscalSerial(DataInicial, DataFinal, Linhas, Simplificada);
    DecodificaLinhas(*this, Linhas);
}

// The list overload does the reading and decoding into a local list; the file is touched only once
// that has succeeded.
void TDAZaECF::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, const std::string& NomeArquivo,
                                          bool Simplificada) {
    Rotula("LeituraMemoriaFiscalSerial( " + IntToStr(ReducaoInicial) + " , " + IntToStr(ReducaoFinal) + " , " +
           NomeArquivo + " ," + TextoLogico(Simplificada) + " )");
    std::vector<std::string> linhas;
    LeituraMemoriaFiscalSerial(ReducaoInicial, ReducaoFinal, linhas, Simplificada);
    GravaLinhas(linhas, NomeArquivo);
}

void TDAZaECF::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                          bool Simplificada) {
    Rotula("LeituraMemoriaFiscalSerial( " + TextoData(DataInicial) + " , " + TextoData(DataFinal) + " , " +
           NomeArquivo + " ," + TextoLogico(Simplificada) + " )");
    std::vector<std::string> linhas;
    LeituraMemoriaFiscalSerial(DataInicial, DataFinal, linhas, Simplificada);
    GravaLinhas(linhas, NomeArquivo);
}

// ---- the tape memory (MFD) ----

void TDAZaECF::TestaSeE_MFD() {
    // Each method of this section calls this first, so a printer without MFD is refused, with its
    // model in the message, before a label is issued or the driver is asked for anything.
    if (!MFD()) throw EDAZaECFErro("ECF " + fsECF->ModeloStr() + " não é MFD");
}

// Documentos goes to the driver unchanged and does not appear in the label. The lines come back in
// the printer's code page and are decoded before the caller sees them.
void TDAZaECF::LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                TDAZaECFTipoDocumentoSet Documentos) {
    TestaSeE_MFD();
    Rotula("LeituraMFDSerial( " + TextoData(DataInicial) + " , " + TextoData(DataFinal) + " , Linhas) ", false);
    fsECF->LeituraMFDSerial(DataInicial, DataFinal, Linhas, Documentos);
    DecodificaLinhas(*this, Linhas);
}

void TDAZaECF::LeituraMFDSerial(int COOInicial, int COOFinal, std::vector<std::string>& Linhas,
                                TDAZaECFTipoDocumentoSet Documentos) {
    TestaSeE_MFD();
    Rotula("LeituraMFDSerial( " + IntToStr(COOInicial) + " , " + IntToStr(COOFinal) + " , Linhas) ", false);
    fsECF->LeituraMFDSerial(COOInicial, COOFinal, Linhas, Documentos);
    DecodificaLinhas(*this, Linhas);
}

// The MFD test is made here too, although the list overload repeats it, so that a refusal comes
// before the label with the file name.
void TDAZaECF::LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                TDAZaECFTipoDocumentoSet Documentos) {
    TestaSeE_MFD();
    Rotula("LeituraMFDSerial( " + TextoData(DataInicial) + " , " + TextoData(DataFinal) + " , " + NomeArquivo + " ) ");
    std::vector<std::string> linhas;
    LeituraMFDSerial(DataInicial, DataFinal, linhas, Documentos);
    GravaLinhas(linhas, NomeArquivo);
}

void TDAZaECF::LeituraMFDSerial(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                                TDAZaECFTipoDocumentoSet Documentos) {
    TestaSeE_MFD();
    Rotula("LeituraMFDSerial( " + IntToStr(COOInicial) + " , " + IntToStr(COOFinal) + " , " + NomeArquivo + " ) ");
    std::vector<std::string> linhas;
    LeituraMFDSerial(COOInicial, COOFinal, linhas, Documentos);
    GravaLinhas(linhas, NomeArquivo);
}

// The file name goes to the driver and no lines come back, so neither DecodificaLinhas nor
// GravaLinhas takes part: the content of the file is entirely the driver's matter.
void TDAZaECF::EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                              TDAZaECFTipoDocumentoSet Documentos) {
    TestaSeE_MFD();
    Rotula("EspelhoMFD_DLL( " + TextoData(DataInicial) + " , " + TextoData(DataFinal) + " , " + NomeArquivo + " ) ");
    fsECF->EspelhoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos);
}

void TDAZaECF::EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                              TDAZaECFTipoDocumentoSet Documentos) {
    TestaSeE_MFD();
    Rotula("EspelhoMFD_DLL( " + IntToStr(COOInicial) + " , " + IntToStr(COOFinal) + " , " + NomeArquivo + " ) ");
    fsECF->EspelhoMFD_DLL(COOInicial, COOFinal, NomeArquivo, Documentos);
}

void TDAZaECF::ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                              TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade) {
    TestaSeE_MFD();
    Rotula("ArquivoMFD_DLL( " + TextoData(DataInicial) + " , " + TextoData(DataFinal) + " , " + NomeArquivo + " ) ");
    fsECF->ArquivoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos, Finalidade);
}

// TipoContador travels with the range but is left out of the label, so two calls with the same
// numbers and different counters look alike there.
void TDAZaECF::ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                              TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade,
                              TDAZaECFTipoContador TipoContador) {
    TestaSeE_MFD();
    Rotula("ArquivoMFD_DLL( " + IntToStr(ContInicial) + " , " + IntToStr(ContFinal) + " , " + NomeArquivo + " ) ");
    fsECF->ArquivoMFD_DLL(ContInicial, ContFinal, NomeArquivo, Documentos, Finalidade, TipoContador);
}

void TDAZaECF::ArquivoMF_Binario_DLL(const std::string& NomeArquivo) {
    TestaSeE_MFD();
    Rotula("ArquivoMF_Binario_DLL( " + NomeArquivo + " ) ");
    fsECF->ArquivoMF_Binario_DLL(NomeArquivo);
}

// The three overloads end in one driver call that takes a kind and two bounds as text. This one
// asks for the whole memory, so it has no bounds to give.
void TDAZaECF::ArquivoMFD_Binario_DLL(const std::string& NomeArquivo) {
    TestaSeE_MFD();
    Rotula("ArquivoMFD_Binario_DLL( " + NomeArquivo + " ) ");
    fsECF->ArquivoMFD_Binario_DLL(tdmfdTotal, NomeArquivo, "", "");
}

void TDAZaECF::ArquivoMFD_Binario_DLL(const std::string& NomeArquivo, TDateTime DataInicial, TDateTime DataFinal) {
    TestaSeE_MFD();
    // The bounds are eight digits, day first and without separators: 5 March 2024 becomes
    // "05032024". The label shows the very strings the driver receives.
    const std::string inicial = FormatDateTime("ddmmyyyy", DataInicial), final_ = FormatDateTime("ddmmyyyy", DataFinal);
    Rotula("ArquivoMFD_Binario_DLL( " + NomeArquivo + ", " + inicial + ", " + final_ + " ) ");
    fsECF->ArquivoMFD_Binario_DLL(tdmfdData, NomeArquivo, inicial, final_);
}

void TDAZaECF::ArquivoMFD_Binario_DLL(const std::string& NomeArquivo, int COOInicial, int COOFinal) {
    TestaSeE_MFD();
    // Zeros fill the number up to six digits, so 123 becomes "000123"; a number with more than six
    // digits is not cut.
    const std::string inicial = Format("%.6d", {COOInicial}), final_ = Format("%.6d", {COOFinal});
    Rotula("ArquivoMFD_Binario_DLL( " + NomeArquivo + ", " + inicial + ", " + final_ + " ) ");
    fsECF->ArquivoMFD_Binario_DLL(tdmfdCOO, NomeArquivo, inicial, final_);
}

}  // namespace vantre
