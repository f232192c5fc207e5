// Readings through the component: the X reading, the Z reduction, the fiscal memory and the
// tape memory (MFD), printed, as lines, as text files and as the makers' library files.
#include <vector>

#include "base/FileUtils.h"
#include "base/Format.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFLigacoes.h"
#include "ecf/componente/DAZaECFOperacao.h"

namespace vantre {

namespace {

// A range as the labels write it: "1 , 5", "01/03/2024 , 09/03/2024".
std::string Faixa(int inicial, int final_) { return IntToStr(inicial) + " , " + IntToStr(final_); }
// Only the day is shown; any time in the values still reaches the driver.
std::string Faixa(TDateTime inicial, TDateTime final_) {
    return FormatDateTime("dd/mm/yyyy", inicial) + " , " + FormatDateTime("dd/mm/yyyy", final_);
}

// "LeituraMemoriaFiscalSerial( 1 , 5 , Linhas ,0 )"
std::string RotuloMFSerial(const std::string& faixa, const std::string& destino, bool Simplificada) {
    return "LeituraMemoriaFiscalSerial( " + faixa + " , " + destino + " ," + TextoLogico(Simplificada) + " )";
}

// "EspelhoMFD_DLL( 1 , 5 , arquivo.txt ) "
std::string RotuloArquivo(const char* operacao, const std::string& faixa, const std::string& NomeArquivo) {
    return std::string(operacao) + "( " + faixa + " , " + NomeArquivo + " ) ";
}

// Replaces each line in place, from the printer's code page to program text.
void DecodificaLinhas(TDAZaECF& ecf, std::vector<std::string>& Linhas) {
    for (std::string& l : Linhas) l = ecf.DecodificarPaginaDeCodigoECF(l);
}

}  // namespace

void TDAZaECF::GravaLinhas(const std::vector<std::string>& Linhas, const std::string& NomeArquivo) {
    // Expects program text, which is why the readings decode their lines before they get here. The
    // text is converted to CP1252 as a whole and the file replaced in one step, so a failed write
    // does not leave half a reading.
    WriteFileAtomically(NomeArquivo, ToCodePage(TextoDasLinhas(Linhas), "CP1252"));
}

void TDAZaECF::LeituraX() {
    // The operation is described as a set of steps and handed to Executa, which runs them. The
    // steps capture this method's variables by reference, so they are valid only until it returns.
    TDAZaECFOperacao op;
    op.Rotulo = "LeituraX";
    // The X reading asks for this check before the label; the Z reduction and the fiscal memory
    // ask for it after.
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
        // Recording the document may replace the driver's last reply, so the saved one is put back
        // on both paths, and an error in the recording still reaches Executa.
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

void TDAZaECF::LeLinhas(const std::string& rotulo, std::vector<std::string>& Linhas,
                        const std::function<void()>& driver) {
    // Shared by the readings that return lines. `driver` must fill the same vector that is passed
    // as `Linhas`, because that is the one decoded afterwards. If the driver throws, the decoding
    // is skipped and the vector keeps whatever had been put in it. The label is passed with false
    // here, while the file versions use the default.
    Rotula(rotulo, false);
    driver();
    DecodificaLinhas(*this, Linhas);
}

void TDAZaECF::GravaLeitura(const std::string& rotulo, const std::string& NomeArquivo,
                            const std::function<void(std::vector<std::string>& Linhas)>& leitura) {
    // Shared by the readings that end in a text file. `leitura` calls the overload that fills a
    // vector, which goes through LeLinhas, so the lines arrive already decoded and must not be
    // decoded again. The file is touched only after the whole reading has succeeded: a printer
    // error leaves an earlier file of that name as it was.
    Rotula(rotulo);
    std::vector<std::string> linhas;
    leitura(linhas);
    GravaLinhas(linhas, NomeArquivo);
}

void TDAZaECF::LeituraXSerial(std::vector<std::string>& Linhas) {
    LeLinhas("LeituraXSerial( Linhas )", Linhas, [&] { fsECF->LeituraXSerial(Linhas); });
}

void TDAZaECF::LeituraXSerial(const std::string& NomeArquivo) {
    // The vector argument selects the overload above, not this one, so there is no recursion.
    GravaLeitura("LeituraXSerial( " + NomeArquivo + " )", NomeArquivo,
                 [&](std::vector<std::string>& linhas) { LeituraXSerial(linhas); });
}

void TDAZaECF::ReducaoZ(TDateTime DataHora) {
    TDAZaECFOperacao op;
    op.Rotulo = "ReducaoZ( " + DateTimeToStr(DataHora) + " )";
    // Labelled here as well as in the operation, because Estado is called before Executa and would
    // otherwise run under the previous label.
    Rotula(op.Rotulo);
    // The reference for deciding later whether the printer really made the reduction, so it must
    // be read before the driver runs.
    const TDAZaECFEstado antes = Estado();
    // Filled by the check step and used by the recording step, which share it by reference.
    std::string dados;
    op.VerificaRFD = TDAZaECFVerificaRFD::DepoisDoRotulo;
    // The Z data as they stand before the reduction.
    op.Checa = [&] {
        // The data are asked for only when there is an RFD to receive them. They cannot be fetched
        // later, since the reduction changes what the printer would answer.
        if (RFDEmUso()) dados = DadosReducaoZ();
    };
    op.Antes = [&] {
        if (OnAntesReducaoZ) OnAntesReducaoZ(*this);
    };
    op.Driver = [&] { fsECF->ReducaoZ(DataHora); };
    op.Erro = TratadorDoEvento(OnErrorReducaoZ);
    // A reduction the printer made but reported as failed is recorded all the same.
    op.Sempre = [&] {
        // An unchanged state means that no reduction took place, so nothing is recorded. If the
        // driver throws but the state has moved on, the recording below still happens.
        if (Estado() == antes) return;
        // Both records are written from this step instead of the Memo and RFD steps that LeituraX
        // uses, so each one needs its own test for being in use.
        if (MemoEmUso()) MemoEco(TDAZaECFEcoMemo(pmReducaoZ));
        if (RFDEmUso()) fsRFD->ReducaoZ(dados);
    };
    op.Depois = [&] {
        if (OnDepoisReducaoZ) OnDepoisReducaoZ(*this);
    };
    Executa(op);
}

// ---- fiscal memory ----

void TDAZaECF::LeMemoriaFiscal(const std::string& faixa, bool Simplificada, const std::function<void()>& driver) {
    // Common to the ranges by reduction number and by date: the caller gives the range already
    // written for the label and the driver call that matches it. There are no before, after or
    // error events in this operation.
    TDAZaECFOperacao op;
    op.Rotulo = "LeituraMemoriaFiscal( " + faixa + " ," + TextoLogico(Simplificada) + " )";
    op.VerificaRFD = TDAZaECFVerificaRFD::DepoisDoRotulo;
    op.Driver = driver;
    op.RFD = [](TDAZaRFD& rfd) { rfd.Documento("MF"); };
    Executa(op);
}

void TDAZaECF::LeituraMemoriaFiscal(int ReducaoInicial, int ReducaoFinal, bool Simplificada) {
    // Integers are reduction numbers; the overload below takes dates. Both give the same form of
    // label and differ only in the range and the driver call.
    LeMemoriaFiscal(Faixa(ReducaoInicial, ReducaoFinal), Simplificada,
                    [&] { fsECF->LeituraMemoriaFiscal(ReducaoInicial, ReducaoFinal, Simplificada); });
}

void TDAZaECF::LeituraMemoriaFiscal(TDateTime DataInicial, TDateTime DataFinal, bool Simplificada) {
    LeMemoriaFiscal(Faixa(DataInicial, DataFinal), Simplificada,
                    [&] { fsECF->LeituraMemoriaFiscal(DataInicial, DataFinal, Simplificada); });
}

void TDAZaECF::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, std::vector<std::string>& Linhas,
                                          bool Simplificada) {
    // The word "Linhas" stands in the label where the file versions write the file's name.
    LeLinhas(RotuloMFSerial(Faixa(ReducaoInicial, ReducaoFinal), "Linhas", Simplificada), Linhas,
             [&] { fsECF->LeituraMemoriaFiscalSerial(ReducaoInicial, ReducaoFinal, Linhas, Simplificada); });
}

void TDAZaECF::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                          bool Simplificada) {
    LeLinhas(RotuloMFSerial(Faixa(DataInicial, DataFinal), "Linhas", Simplificada), Linhas,
             [&] { fsECF->LeituraMemoriaFiscalSerial(DataInicial, DataFinal, Linhas, Simplificada); });
}

void TDAZaECF::LeituraMemoriaFiscalSerial(int ReducaoInicial, int ReducaoFinal, const std::string& NomeArquivo,
                                          bool Simplificada) {
    // The label names the file; the reading inside sets its own label with "Linhas" and does the
    // decoding.
    GravaLeitura(RotuloMFSerial(Faixa(ReducaoInicial, ReducaoFinal), NomeArquivo, Simplificada), NomeArquivo,
                 [&](std::vector<std::string>& linhas) {
                     LeituraMemoriaFiscalSerial(ReducaoInicial, ReducaoFinal, linhas, Simplificada);
                 });
}

void TDAZaECF::LeituraMemoriaFiscalSerial(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                          bool Simplificada) {
    GravaLeitura(RotuloMFSerial(Faixa(DataInicial, DataFinal), NomeArquivo, Simplificada), NomeArquivo,
                 [&](std::vector<std::string>& linhas) {
                     // `linhas` is a vector, so this calls the overload that reads lines by date,
                     // and GravaLeitura then writes them.
                     LeituraMemoriaFiscalSerial(DataInicial, DataFinal, linhas, Simplificada);
                 });
}

// ---- the tape memory (MFD) ----

void TDAZaECF::TestaSeE_MFD() {
    // The guard of the tape-memory operations: it throws before anything is labelled or sent, and
    // names the printer's model in the message.
    if (!MFD()) throw EDAZaECFErro("ECF " + fsECF->ModeloStr() + " não é MFD");
}

void TDAZaECF::ArquivoDaMFD(const std::string& rotulo, const std::function<void()>& driver) {
    // Shared by the operations whose file is produced by the driver itself. Unlike GravaLeitura,
    // nothing is decoded, converted or written here: the driver receives the file name and the
    // outcome on disk is its own. The check comes first, so a refused call leaves the previous
    // label in place.
    TestaSeE_MFD();
    Rotula(rotulo);
    driver();
}

void TDAZaECF::LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, std::vector<std::string>& Linhas,
                                TDAZaECFTipoDocumentoSet Documentos) {
    // Checked before LeLinhas, so a printer without tape memory is refused with the caller's
    // vector untouched.
    TestaSeE_MFD();
    LeLinhas("LeituraMFDSerial( " + Faixa(DataInicial, DataFinal) + " , Linhas) ", Linhas,
             [&] { fsECF->LeituraMFDSerial(DataInicial, DataFinal, Linhas, Documentos); });
}

void TDAZaECF::LeituraMFDSerial(int COOInicial, int COOFinal, std::vector<std::string>& Linhas,
                                TDAZaECFTipoDocumentoSet Documentos) {
    TestaSeE_MFD();
    LeLinhas("LeituraMFDSerial( " + Faixa(COOInicial, COOFinal) + " , Linhas) ", Linhas,
             [&] { fsECF->LeituraMFDSerial(COOInicial, COOFinal, Linhas, Documentos); });
}

void TDAZaECF::LeituraMFDSerial(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                                TDAZaECFTipoDocumentoSet Documentos) {
    // The reading called below checks again; this earlier check keeps a refused call from setting
    // the file label.
    TestaSeE_MFD();
    GravaLeitura(RotuloArquivo("LeituraMFDSerial", Faixa(DataInicial, DataFinal), NomeArquivo), NomeArquivo,
                 [&](std::vector<std::string>& linhas) { LeituraMFDSerial(DataInicial, DataFinal, linhas, Documentos); });
}

void TDAZaECF::LeituraMFDSerial(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                                TDAZaECFTipoDocumentoSet Documentos) {
    // As with the dates, the check precedes the label. The integers here are COO numbers, not the
    // reduction numbers of the fiscal-memory readings.
    TestaSeE_MFD();
    GravaLeitura(RotuloArquivo("LeituraMFDSerial", Faixa(COOInicial, COOFinal), NomeArquivo), NomeArquivo,
                 [&](std::vector<std::string>& linhas) { LeituraMFDSerial(COOInicial, COOFinal, linhas, Documentos); });
}

void TDAZaECF::EspelhoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                              TDAZaECFTipoDocumentoSet Documentos) {
    // `Documentos` goes to the driver but is not shown in the label.
    ArquivoDaMFD(RotuloArquivo("EspelhoMFD_DLL", Faixa(DataInicial, DataFinal), NomeArquivo),
                 [&] { fsECF->EspelhoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos); });
}

void TDAZaECF::EspelhoMFD_DLL(int COOInicial, int COOFinal, const std::string& NomeArquivo,
                              TDAZaECFTipoDocumentoSet Documentos) {
    ArquivoDaMFD(RotuloArquivo("EspelhoMFD_DLL", Faixa(COOInicial, COOFinal), NomeArquivo),
                 [&] { fsECF->EspelhoMFD_DLL(COOInicial, COOFinal, NomeArquivo, Documentos); });
}

void TDAZaECF::ArquivoMFD_DLL(TDateTime DataInicial, TDateTime DataFinal, const std::string& NomeArquivo,
                              TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade) {
    ArquivoDaMFD(RotuloArquivo("ArquivoMFD_DLL", Faixa(DataInicial, DataFinal), NomeArquivo),
                 [&] { fsECF->ArquivoMFD_DLL(DataInicial, DataFinal, NomeArquivo, Documentos, Finalidade); });
}

void TDAZaECF::ArquivoMFD_DLL(int ContInicial, int ContFinal, const std::string& NomeArquivo,
                              TDAZaECFTipoDocumentoSet Documentos, TDAZaECFFinalizaArqMFD Finalidade,
                              TDAZaECFTipoContador TipoContador) {
    // The range may count by different counters, and `TipoContador` tells the driver which; the
    // label shows the two numbers alone. The version by date has no such parameter.
    ArquivoDaMFD(RotuloArquivo("ArquivoMFD_DLL", Faixa(ContInicial, ContFinal), NomeArquivo), [&] {
        fsECF->ArquivoMFD_DLL(ContInicial, ContFinal, NomeArquivo, Documentos, Finalidade, TipoContador);
    });
}

void TDAZaECF::ArquivoMF_Binario_DLL(const std::string& NomeArquivo) {
    // Goes through ArquivoDaMFD too, so a printer that is not MFD is refused here as well.
    ArquivoDaMFD("ArquivoMF_Binario_DLL( " + NomeArquivo + " ) ", [&] { fsECF->ArquivoMF_Binario_DLL(NomeArquivo); });
}

void TDAZaECF::ArquivoMFD_Binario_DLL(const std::string& NomeArquivo) {
    // tdmfdTotal asks for no range; the two overloads below choose another kind and pass their
    // limits as text.
    ArquivoDaMFD("ArquivoMFD_Binario_DLL( " + NomeArquivo + " ) ",
                 [&] { fsECF->ArquivoMFD_Binario_DLL(tdmfdTotal, NomeArquivo, "", ""); });
}

void TDAZaECF::ArquivoMFD_Binario_DLL(const std::string& NomeArquivo, TDateTime DataInicial, TDateTime DataFinal) {
    // The driver takes the dates as eight digits without separators, so 1 March 2024 becomes
    // "01032024". The label reuses these texts and therefore differs from the slashed dates of the
    // other readings.
    const std::string inicial = FormatDateTime("ddmmyyyy", DataInicial), final_ = FormatDateTime("ddmmyyyy", DataFinal);
    ArquivoDaMFD("ArquivoMFD_Binario_DLL( " + NomeArquivo + ", " + inicial + ", " + final_ + " ) ",
                 [&] { fsECF->ArquivoMFD_Binario_DLL(tdmfdData, NomeArquivo, inicial, final_); });
}

void TDAZaECF::ArquivoMFD_Binario_DLL(const std::string& NomeArquivo, int COOInicial, int COOFinal) {
    // The limits are padded with zeros to six digits, 42 becoming "000042". Six is a minimum: a
    // longer number keeps all its digits.
    const std::string inicial = Format("%.6d", {COOInicial}), final_ = Format("%.6d", {COOFinal});
    ArquivoDaMFD("ArquivoMFD_Binario_DLL( " + NomeArquivo + ", " + inicial + ", " + final_ + " ) ",
                 [&] { fsECF->ArquivoMFD_Binario_DLL(tdmfdCOO, NomeArquivo, inicial, final_); });
}

}  // namespace vantre
