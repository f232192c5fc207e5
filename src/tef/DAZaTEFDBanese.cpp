/*
 * Exchanges one-line text files with a card client and turns its answers into a response or a
 * printout. Payments and administrative options both go through Executar, which calls Enviar to
 * deliver a request, wait for the status file and then the answer, and copy the answer to a
 * backup. The receipt is afterwards read from that backup, since the answer file is deleted by
 * then. A payment is confirmed by CNF after its response has been copied. The response class maps
 * numbered fields to properties and rebuilds the receipt copies and the instalments.
 */
#include "tef/DAZaTEFDBanese.h"

#include "base/Format.h"
#include "base/PastaExterna.h"
#include "base/Text.h"
#include "base/Workstation.h"
#include "tef/DAZaTEFD.h"

#include <filesystem>

namespace vantre {

namespace {

bool Existe(const std::string& arquivo) {
    std::error_code ec;
    return !arquivo.empty() && std::filesystem::exists(arquivo, ec);
}

// The first line of a client's answer (8-bit code page, bounded like every exchange file).
std::string PrimeiraLinha(const std::string& arquivo) {
    std::string bytes;
    try {
        if (!ReadWholeFile(arquivo, bytes, nullptr, TDAZaTEFArquivo::kTamanhoMaximo))
            throw EDAZaTEFArquivo("Arquivo: " + arquivo + " não encontrado");
    } catch (const EDAZaTEFArquivo&) {
        throw;
    } catch (const Exception& e) {
        throw EDAZaTEFArquivo("Arquivo: " + arquivo + " - " + e.Message());
    }
    return bytes.substr(0, bytes.find_first_of("\r\n"));
}

// Splits at "\n" and drops one "\r" before it: "a\r\nb" gives two lines, "a\n" gives "a" and an
// empty line, and an empty text gives none.
std::vector<std::string> Linhas(const std::string& texto) {
    std::vector<std::string> linhas;
    size_t i = 0;
    while (i <= texto.size() && !texto.empty()) {
        const size_t fim = texto.find('\n', i);
        std::string l = texto.substr(i, fim == std::string::npos ? std::string::npos : fim - i);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        linhas.push_back(l);
        if (fim == std::string::npos) break;
        i = fim + 1;
    }
    return linhas;
}

}  // namespace

// --- TDAZaTEFDRespBanese ---

std::unique_ptr<TDAZaTEFResp> TDAZaTEFDRespBanese::Clone() const {
    auto r = std::make_unique<TDAZaTEFDRespBanese>();
    r->Assign(*this);
    return r;
}

void TDAZaTEFDRespBanese::Clear() {
    TDAZaTEFDResp::Clear();
    TipoGP = TDAZaTEFDTipo::gpBanese;
}

void TDAZaTEFDRespBanese::GravaInformacao(int Identificacao, const std::string& Informacao) {
    Conteudo.GravaInformacao(Identificacao, 0, EscaparTextoTEF(Informacao));
}

void TDAZaTEFDRespBanese::ConteudoToProperty() {
    // ValorTotal is summed and the second copy is appended to below, so a repeated call without
    // this reset would build on the old values.
    ValorTotal = 0;
    ImagemComprovante1aVia.clear();
    ImagemComprovante2aVia.clear();
    for (int i = 0; i < Conteudo.Count(); ++i) {
        const TDAZaTEFLinha& linha = Conteudo.Linha(i);
        TDAZaInformacao inf = linha.Informacao;
        // Works on a copy, so Conteudo keeps the escaped text. Fields 121 and 122 test the same
        // flag so as to be unescaped just once in either mode.
        if (fpDesescaparTudo) inf.SetAsString(DesescaparTextoTEF(inf.AsString()));
        const std::string& texto = inf.AsString();
        switch (linha.Identificacao) {
            case 100: ModalidadePagto = texto; break;
            case 101: ModalidadePagtoExtenso = texto; break;
            case 102: ModalidadePagtoDescrita = texto; break;
            case 105:
                DataHoraTransacaoComprovante = inf.AsTimeStampSQL();
                DataHoraTransacaoHost = DataHoraTransacaoComprovante;
                break;
            case 120: Autenticacao = texto; break;
            case 121: ImagemComprovante1aVia = Linhas(fpDesescaparTudo ? texto : DesescaparTextoTEF(texto)); break;
            case 122: ImagemComprovante2aVia = Linhas(fpDesescaparTudo ? texto : DesescaparTextoTEF(texto)); break;
            case 130:
                Saque = inf.AsFloat();
                ValorTotal += Saque;
                break;
            case 131: Instituicao = texto; break;
            case 133: CodigoAutorizacaoTransacao = texto; break;
            case 134: NSU = texto; break;
            case 501: TipoPessoa = inf.AsInteger() != 0 ? 'F' : 'J'; break;
            case 502: DocumentoPessoa = texto; break;
            case 505:
                if (fpLerParcelasEPreDatado) QtdParcelas = inf.AsInteger();
                else ProcessarTipoInterno(linha);
                break;
            case 506:
                if (fpLerParcelasEPreDatado) DataPreDatado = inf.AsDate();
                else ProcessarTipoInterno(linha);
                break;
            case 527: DataVencimento = inf.AsDate(); break;
            case 613:
                CMC7 = texto;
                // Takes characters 21 to 26 of the CMC7; a text of 20 or fewer gives an empty
                // number instead of an out-of-range substr.
                Cheque = texto.size() > 20 ? texto.substr(20, 6) : std::string();
                break;
            case 626: Banco = texto; break;
            case 627: Agencia = texto; break;
            case 628: AgenciaDC = texto; break;
            case 629: Conta = texto; break;
            case 630: ContaDC = texto; break;
            default:
                if (linha.Identificacao == 899 && linha.Sequencia == 130 && fpLerTextoOperador)
                    TextoEspecialOperador = texto;
                else
                    ProcessarTipoInterno(linha);
        }
    }
    // the second copy repeats the first
    ImagemComprovante2aVia.insert(ImagemComprovante2aVia.end(), ImagemComprovante1aVia.begin(),
                                  ImagemComprovante1aVia.end());
    // Counts the first copy only; the second is longer when field 122 brought lines of its own.
    QtdLinhasComprovante = int(ImagemComprovante1aVia.size());
    Parcelas.clear();
    // Runs after the loop because the line that sets QtdParcelas may come anywhere. With 3
    // instalments it reads 141-001 to 141-003 for the dates and 142-001 to 142-003 for the
    // amounts; with 0 the list stays empty.
    for (int n = 1; n <= QtdParcelas; ++n) {
        TDAZaTEFRespParcela p;
        p.Vencimento = Conteudo.LeInformacao(141, n).AsDate();
        p.Valor = Conteudo.LeInformacao(142, n).AsFloat();
        Parcelas.push_back(p);
    }
}

// --- TDAZaTEFDBanese ---

TDAZaTEFDBanese::TDAZaTEFDBanese(TDAZaTEFD* owner) : TDAZaTEFDClassArqProprio(owner) {
    SetTipo(TDAZaTEFDTipo::gpBanese);
    SetName("Banese");
    SetArqTemp("C:\\bcard\\req\\pergunta.tmp");
    SetArqReq("C:\\bcard\\req\\pergunta.txt");
    SetArqSTS("C:\\bcard\\resp\\status.txt");
    SetArqResp("C:\\bcard\\resp\\resposta.txt");
    SetArqRespBkp("C:\\bcard\\resposta.txt");
    SetArqRespMovBkp("C:\\bcard\\copiamovimento.txt");
    SetGPExeName("");
    SetResp(std::make_unique<TDAZaTEFDRespBanese>());
    Resp().TipoGP = TDAZaTEFDTipo::gpBanese;
}

std::string TDAZaTEFDBanese::ArqRespBkp() const { return CaminhoSobPastaDoPrograma(FArqRespBkp); }
std::string TDAZaTEFDBanese::ArqRespMovBkp() const { return CaminhoSobPastaDoPrograma(FArqRespMovBkp); }

void TDAZaTEFDBanese::AtivarGP() { throw EDAZaTEFDErro("CliBanese não pode ser ativado localmente"); }

bool TDAZaTEFDBanese::ADM() { return Executar("ADM", 0, ""); }

// Checks the amount before anything is sent. When Executar returns true the confirmation has
// already been written, so ProcessarRespostaPagamento works on a confirmed payment.
bool TDAZaTEFDBanese::CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string&, int) {
    ValidarValorPagamento(Valor);
    if (!Executar("CRT", Valor, IndiceFPG_ECF)) return false;
    ProcessarRespostaPagamento(IndiceFPG_ECF, Valor);
    return true;
}

void TDAZaTEFDBanese::CNF() { CNF(Resp().Rede, Resp().NSU, Resp().Finalizacao, Resp().DocumentoVinculado); }

// The request is a fixed text: the NSU goes to the log only and the other arguments are ignored.
void TDAZaTEFDBanese::CNF(const std::string&, const std::string& NSU, const std::string&, const std::string&) {
    GravaLog(Name() + " CNF: " + NSU);
    {
        // Written under the temporary name and then renamed, so the client never finds a
        // half-written request.
        const std::string temp = ArqTemp(), req = ArqReq();
        try {
            WriteFileAtomically(temp, std::string("CF0000TTTT00\r\n"));
        } catch (const Exception& e) {
            throw EDAZaTEFArquivo("Erro ao gravar o arquivo:\n" + temp + "\n" + e.Message());
        }
        Dormir(1000);
        std::error_code ec;
        std::filesystem::rename(temp, req, ec);
        if (ec) throw EDAZaTEFArquivo("Erro ao Renomear:\n" + temp + "para:\n" + req);
    }
    Dormir(2000);
    // The pauses give the client time to answer; what it left is removed unread, so that the next
    // Enviar does not take it for its own answer.
    ApagarArquivoTEF(ArqResp());
    Dormir(2000);
    ApagarArquivoTEF(ArqSTS());
}

// Skips the 24 leading bytes and cuts 40-byte pieces before converting, while one byte is still
// one column. A line of 110 bytes gives pieces at 24, 64 and 104, the last with 6 bytes; one of 24
// or fewer gives no receipt.
std::vector<std::string> TDAZaTEFDBanese::Comprovante(const std::string& arquivo) const {
    const std::string linha = PrimeiraLinha(arquivo);
    std::vector<std::string> linhas;
    for (size_t i = 24; i < linha.size(); i += 40) linhas.push_back(FromCodePage(linha.substr(i, 40), "CP1252"));
    return linhas;
}

// Returns true only after an approved answer has been copied to its backup; a refusal or a wait
// that gives up returns false.
bool TDAZaTEFDBanese::Enviar(int opcao, double valor) {
    std::string pedido;
    if (opcao == 0) {
        // The amount goes in cents on 12 digits: 12.5 is formatted as "12,50", loses the comma and
        // becomes "000000001250". The size test keeps the unsigned 12 - size from wrapping around.
        std::string centavos = StringReplaceAll(FormatFloat("0.00", valor), ",", "");
        if (centavos.size() < 12) centavos.insert(0, 12 - centavos.size(), '0');
        pedido = "SP0001TTTTC" + centavos;
    } else {
        pedido = opcao == 2 ? "SP0001TTTTL" : "SP0001TTTTM";
    }
    GravaLog(Name() + " Enviar: " + pedido);
    EntregarRequisicao({pedido});
    bool sucesso = false;
    try {
        if (AguardarArquivo(ArqSTS())) {
            ApagarArquivoTEF(ArqSTS());
            if (AguardarArquivo(ArqResp())) {
                const std::string resposta = PrimeiraLinha(ArqResp());
                if (LogDebug) GravaLog(Name() + " Resposta: " + FromCodePage(resposta, "CP1252"));
                // The length is tested first because substr throws past the end; an answer too
                // short to hold the code is treated as a refusal.
                if (resposta.size() < 20 || resposta.substr(18, 2) != "00") {
                    ApagarArquivoTEF(ArqResp());
                    Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK,
                                       resposta.size() > 24 ? FromCodePage(resposta.substr(24), "CP1252") : std::string());
                } else {
                    std::string inteira;
                    ReadWholeFile(ArqResp(), inteira, nullptr, TDAZaTEFArquivo::kTamanhoMaximo);
                    // The movement report has its own backup so that it does not replace the
                    // approval that option 1 reprints. The copy comes before the deletes, so a
                    // failed write leaves the answer file in place.
                    WriteFileAtomically(opcao == 3 ? ArqRespMovBkp() : ArqRespBkp(), inteira);
                    ApagarArquivoTEF(ArqSTS());
                    ApagarArquivoTEF(ArqResp());
                    // a payment's confirmation goes once its backup is on disk (Executar)
                    if (opcao == 2) CNF();
                    sucesso = true;
                }
            }
        }
    } catch (...) {
        // Withdraws the request so that the client cannot pick it up after the caller has seen the
        // failure.
        ApagarArquivoTEF(ArqReq());
        throw;
    }
    ApagarArquivoTEF(ArqReq());
    return sucesso;
}

bool TDAZaTEFDBanese::Executar(const std::string& header, double valor, const std::string& IndiceFPG_ECF) {
    GravaLog(Name() + " " + header);
    IniciarTroca();
    const std::string hora = HoraDaTroca();
    ++fpIDSeq;
    int opcao = 0;
    bool sucesso;
    if (header == "ADM") {
        // Stays -1 when no handler is set, so that it is not mistaken for 0, the payment option.
        opcao = -1;
        if (OnObtemInformacao) OnObtemInformacao(opcao);
        sucesso = true;
        if (opcao == 1) {
            if (!Existe(ArqRespBkp()))
                Owner().DoExibeMsg(TDAZaTEFDOperacaoMensagem::opmOK, "Não existe arquivo de resposta para imprimir");
        } else if (opcao == 2 || opcao == 3) {
            sucesso = Enviar(opcao, 0);
        }
    } else {
        sucesso = Enviar(0, valor);
    }
    if (!sucesso) return false;

    Resp().Clear();
    if (header == "ADM" && opcao >= 1 && opcao <= 3) {
        ImprimirLinhas(Comprovante(opcao == 3 ? ArqRespMovBkp() : ArqRespBkp()), true, false);
        return true;
    }
    MontarResposta(hora, header, Comprovante(ArqRespBkp()), IndiceFPG_ECF, valor, "IMPRIMINDO...");
    if (header == "CRT") {
        // The approval is on disk before the client is told to confirm it: a stop in between
        // leaves a backup that says it was confirmed, and it is never undone from here.
        CopiarResposta();
        CNF();
    }
    return true;
}

}  // namespace vantre
