// Management reports and linked vouchers through the component (whole, or opened, filled and
// closed, in pieces the printer's buffer holds), paper feed and cut, and the formatting tags
// with their fallbacks for printers that lack a command.
#include <algorithm>
#include <exception>
#include <vector>

#include "base/Format.h"
#include "base/Rounding.h"
#include "base/Text.h"
#include "ecf/DAZaECFKit.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFLigacoes.h"
#include "ecf/componente/DAZaECFOperacao.h"

namespace vantre {

void TDAZaECF::RelatorioGerencial(const std::vector<std::string>& Relatorio, int Vias, int Indice) {
    // Only the label and the driver call happen here: without Executa there is no grand-total
    // guard, event, memo echo or RFD call at this level.
    Rotula("RelatorioGerencial( " + TextoDasLinhas(Relatorio) + " , " + IntToStr(Vias) + " , " + IntToStr(Indice) +
           " )");
    fsECF->RelatorioGerencial(Relatorio, Vias, Indice);
}

void TDAZaECF::AbreRelatorioGerencial(int Indice) {
    TDAZaECFOperacao op;
    op.Rotulo = "AbreRelatorioGerencial";
    op.VerificaRFD = TDAZaECFVerificaRFD::DepoisDoRotulo;
    op.VerificaGT = true;
    // Remembered before anything is sent, because EnviaLinhaRelatorioComRecuperacao opens the
    // report again with this index.
    op.Checa = [&] { fsIndiceGerencial = Indice; };
    op.Antes = [&] {
        if (OnAntesAbreRelatorioGerencial) OnAntesAbreRelatorioGerencial(Indice);
    };
    op.Driver = [&] { fsECF->AbreRelatorioGerencial(Indice); };
    // Set only while the event is assigned: a non-empty Erro makes the frame call it, and calling
    // an empty std::function throws. TratadorDoEvento does not fit, as this event also takes the
    // index.
    if (OnErrorAbreRelatorioGerencial)
        op.Erro = [&](bool& Tratado) { OnErrorAbreRelatorioGerencial(Tratado, Indice); };
    op.Memo = [&] { MemoEco(TDAZaECFEcoMemo(pmAbreRelatorioGerencial)); };
    op.RFD = [](TDAZaRFD& rfd) { rfd.Documento("RG"); };
    op.Depois = [&] {
        if (OnDepoisAbreRelatorioGerencial) OnDepoisAbreRelatorioGerencial(Indice);
    };
    Executa(op);
}

void TDAZaECF::LinhaRelatorioGerencial(const std::string& Linha, int IndiceBMP) {
    const int porEnvio = MaxLinhasBuffer();
    // Without a positive limit the whole text goes in one call, and an error goes straight to the
    // caller with no attempt to reopen the report.
    if (porEnvio <= 0) {
        Rotula("LinhaRelatorioGerencial( \"" + Linha + "\", " + IntToStr(IndiceBMP) + " )");
        fsECF->LinhaRelatorioGerencial(DecodificarTagsFormatacao(Linha, true), IndiceBMP);
    } else {
        // Pieces of at most `porEnvio` lines, each ended by its line feed but the last.
        std::string texto;
        // Tags are decoded and the lines wrapped to the printer's columns before counting, so that
        // the limit applies to lines as printed, not as given.
        for (const std::string& l : AjustaLinhas(DecodificarTagsFormatacao(Linha, true), Colunas()))
            texto += (texto.empty() ? "" : "\n") + l;
        while (!texto.empty()) {
            // Looks for the line feed that ends the last line of this piece. With porEnvio 2 and
            // "a\nb\nc", the feeds at 1 and 3 are found and the first piece is the 4 characters
            // "a\nb\n"; the next search finds none, so the rest, "c", goes whole.
            size_t fim = std::string::npos, pos = 0;
            for (int n = 0; n < porEnvio; ++n) {
                fim = texto.find('\n', pos);
                if (fim == std::string::npos) break;
                pos = fim + 1;
            }
            const size_t tamanho = fim == std::string::npos ? texto.size() : fim + 1;
            const std::string pedaco = texto.substr(0, tamanho);
            texto.erase(0, tamanho);
            if (!pedaco.empty()) EnviaLinhaRelatorioComRecuperacao(pedaco, IndiceBMP);
        }
    }
    // Reached only when every piece was sent. The memo gets the original Linha once, with its
    // tags, however many pieces the printer took.
    if (MemoEmUso()) {
        TDAZaECFEcoMemo eco(pmLinhaRelatorioGerencial);
        eco.Texto = Linha;
        MemoEco(eco);
    }
}

void TDAZaECF::EnviaLinhaRelatorioComRecuperacao(const std::string& bloco, int IndiceBMP) {
    const std::string rotulo = "LinhaRelatorioGerencial( \"" + bloco + "\", " + IntToStr(IndiceBMP) + " )";
    Rotula(rotulo);
    std::string mensagem;
    // Only the text of the error is kept, since the recovery runs after this handler ends; if it
    // is given up, the caller gets that text in an EDAZaECFErro, whatever the first type was.
    try {
        fsECF->LinhaRelatorioGerencial(bloco, IndiceBMP);
        return;
    } catch (const std::exception& e) {
        mensagem = e.what();
    }
    // A printer that closed the report by itself (a long pause) is free again: the report is
    // opened once more and the piece printed again. The waits take at least 5 seconds meanwhile.
    struct TempoRestaurado {
        TDAZaECF& ecf;
        int tempo;
        ~TempoRestaurado() { ecf.SetTimeOut(tempo); }
    } restaura{*this, TimeOut()};
    SetTimeOut(std::max(restaura.tempo, 5));
    TDAZaECFEstado estado = estDesconhecido;
    try {
        // If the state cannot be read either, the caller gets the message of the failed line, not
        // that of this query.
        estado = Estado();
    } catch (...) {
        throw EDAZaECFErro(mensagem);
    }
    // Any state but free means the printer did not close the report by itself, so nothing is
    // printed again and the first error is raised.
    if (estado != estLivre) throw EDAZaECFErro(mensagem);
    // This runs the full frame once more: guard, events, memo echo and RFD document. Pieces
    // printed before the failure are not repeated in the new report.
    AbreRelatorioGerencial(fsIndiceGerencial);
    // Opening the report changed the log label, so it is set again for the piece.
    Rotula(rotulo);
    // There is one retry only: an error here goes to the caller as it is.
    fsECF->LinhaRelatorioGerencial(bloco, IndiceBMP);
}

void TDAZaECF::FechaRelatorio() {
    TDAZaECFEstado antes = estDesconhecido;
    TDAZaECFOperacao op;
    op.Rotulo = "FechaRelatorio";
    // The state must be read before the printer step, to compare with afterwards; without a memo
    // in use the query is spared.
    op.Checa = [&] {
        if (MemoEmUso()) antes = Estado();
    };
    op.Antes = [&] {
        if (OnAntesFechaRelatorio) OnAntesFechaRelatorio(*this);
    };
    op.Driver = [&] { fsECF->FechaRelatorio(); };
    op.Erro = TratadorDoEvento(OnErrorFechaRelatorio);
    // Echoes the closing only when the state changed, so a call that closed nothing leaves no
    // closing text in the memo.
    op.Memo = [&] {
        if (Estado() != antes) MemoEco(TDAZaECFEcoMemo(pmFechaRelatorio));
    };
    op.Depois = [&] {
        if (OnDepoisFechaRelatorio) OnDepoisFechaRelatorio(*this);
    };
    Executa(op);
}

// ---- linked vouchers ----

void TDAZaECF::CupomVinculado(const std::string& COO, const std::string& CodFormaPagto, double Valor,
                              const std::vector<std::string>& Relatorio, int Vias) {
    const std::string forma = Trim(CodFormaPagto);
    // Rounded before the label is built, so the log and the driver get the same amount. A tie goes
    // to the even cent: 10.125 becomes 10.12.
    Valor = RoundHalfEven(Valor, 2);
    Rotula("CupomVinculado( " + COO + " , " + forma + " , " + FloatToStr(Valor) + " , " + TextoDasLinhas(Relatorio) +
           " , " + IntToStr(Vias) + " )");
    fsECF->CupomVinculado(COO, forma, "", Valor, Relatorio, Vias);
}

void TDAZaECF::CupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                              const std::string& CodComprovanteNaoFiscal, double Valor,
                              const std::vector<std::string>& Relatorio, int Vias) {
    const std::string forma = Trim(CodFormaPagto);
    Valor = RoundHalfEven(Valor, 2);
    Rotula("CupomVinculado( " + COO + " , " + forma + " , " + CodComprovanteNaoFiscal + " , " + FloatToStr(Valor) +
           " , " + TextoDasLinhas(Relatorio) + " , " + IntToStr(Vias) + " )");
    fsECF->CupomVinculado(COO, forma, CodComprovanteNaoFiscal, Valor, Relatorio, Vias);
}

void TDAZaECF::AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto, double Valor) {
    const std::string forma = Trim(CodFormaPagto);
    Valor = RoundHalfEven(Valor, 2);
    TDAZaECFOperacao op;
    op.Rotulo = "AbreCupomVinculado( " + COO + " , " + forma + " , " + FloatToStr(Valor) + " )";
    // The guard runs before the before-event and the printer step, so a grand-total mismatch stops
    // the voucher with nothing sent to open it.
    op.VerificaGT = true;
    op.Antes = [&] {
        if (OnAntesAbreCupomVinculado) OnAntesAbreCupomVinculado(*this);
    };
    op.Driver = [&] { fsECF->AbreCupomVinculado(COO, forma, "", Valor); };
    op.Erro = TratadorDoEvento(OnErrorAbreCupomVinculado);
    op.Memo = [&] { MemoEco(TDAZaECFEcoMemo(pmAbreCupomVinculado)); };
    op.RFD = [](TDAZaRFD& rfd) { rfd.Documento("CC"); };
    op.Depois = [&] {
        if (OnDepoisAbreCupomVinculado) OnDepoisAbreCupomVinculado(*this);
    };
    Executa(op);
}

void TDAZaECF::AbreCupomVinculado(const std::string& COO, const std::string& CodFormaPagto,
                                  const std::string& CodComprovanteNaoFiscal, double Valor) {
    const std::string forma = Trim(CodFormaPagto), cnf = Trim(CodComprovanteNaoFiscal);
    Valor = RoundHalfEven(Valor, 2);
    TDAZaECFOperacao op;
    op.Rotulo = "AbreCupomVinculado( " + COO + " , " + forma + " , " + cnf + " , " + FloatToStr(Valor) + " )";
    // No Erro is set, so a driver error goes straight to the caller and the memo and RFD steps do
    // not run.
    op.Driver = [&] { fsECF->AbreCupomVinculado(COO, forma, cnf, Valor); };
    op.Memo = [&] { MemoEco(TDAZaECFEcoMemo(pmAbreCupomVinculado)); };
    op.RFD = [](TDAZaRFD& rfd) { rfd.Documento("CC"); };
    Executa(op);
}

void TDAZaECF::LinhaCupomVinculado(const std::string& Linha) {
    const int porEnvio = MaxLinhasBuffer();
    if (porEnvio <= 0) {
        Rotula("LinhaCupomVinculado( " + Linha + " )");
        fsECF->LinhaCupomVinculado(DecodificarTagsFormatacao(Linha, true));
    } else {
        // The first line alone, then groups of `porEnvio` lines.
        const std::vector<std::string> linhas = AjustaLinhas(DecodificarTagsFormatacao(Linha, true), Colunas());
        std::string buffer;
        // The label is built from the buffer before it is emptied, so each group is logged with
        // its own text. An error leaves the method at once: the remaining groups and the memo echo
        // are skipped.
        auto envia = [&] {
            Rotula("LinhaCupomVinculado( " + buffer + " )");
            fsECF->LinhaCupomVinculado(buffer);
            buffer.clear();
        };
        for (size_t i = 0; i < linhas.size(); ++i) {
            buffer += linhas[i] + "\r\n";
            if (i % size_t(porEnvio) == 0) envia();
        }
        if (!buffer.empty()) envia();
    }
    if (MemoEmUso()) {
        TDAZaECFEcoMemo eco(pmLinhaCupomVinculado);
        eco.Texto = Linha;
        MemoEco(eco);
    }
}

void TDAZaECF::SegundaViaVinculado() {
    Rotula("SegundaViaVinculado()");
    fsECF->SegundaViaVinculado();
}

void TDAZaECF::ReimpressaoVinculado() {
    Rotula("ReimpressaoVinculado()");
    fsECF->ReimpressaoVinculado();
}

void TDAZaECF::PulaLinhas(int NumLinhas) {
    // The frame serves here for the label, the printer step and the echo; a feed that fails leaves
    // no echo.
    TDAZaECFOperacao op;
    op.Rotulo = "PulaLinhas( " + IntToStr(NumLinhas) + " ) ";
    op.Driver = [&] { fsECF->PulaLinhas(NumLinhas); };
    op.Memo = [&] {
        TDAZaECFEcoMemo eco(pmPulaLinhas);
        eco.Numero = NumLinhas;
        MemoEco(eco);
    };
    Executa(op);
}

void TDAZaECF::CortaPapel(bool CorteParcial) {
    Rotula("CortaPapel");
    fsECF->CortaPapel(CorteParcial);
}

// ---- formatting tags ----

std::string TDAZaECF::DecodificarTagsFormatacao(const std::string& AString, bool CodificarPaginaDeCodigo) {
    // The code page is converted before the tags are processed, so the conversion does not touch
    // the printer commands that replace them.
    return fsTagProcessor.DecodificarTagsFormatacao(CodificarPaginaDeCodigo ? CodificarPaginaDeCodigoECF(AString)
                                                                            : AString);
}

void TDAZaECF::TraduzirTag(const std::string& ATag, std::string& TagTraduzida) {
    // While tags are ignored the driver is not asked, but the fallbacks below still apply to a
    // TagTraduzida that came in empty.
    if (!IgnorarTagsFormatacao()) TagTraduzida = fsECF->TraduzirTag(ATag);
    if (!TagTraduzida.empty()) return;
    // A negative count turned into size_t would ask for an enormous string, hence the floor of 0.
    const int colunas = std::max(Colunas(), 0);
    if (ATag == "</linha_simples>")
        TagTraduzida = std::string(size_t(colunas), '-');
    else if (ATag == "</linha_dupla>")
        TagTraduzida = std::string(size_t(colunas), '=');
    else if (ATag == "</pular_linhas>")
        TagTraduzida = std::string(size_t(std::max(LinhasEntreCupons(), 0)), '\n');
}

void TDAZaECF::TraduzirTagBloco(const std::string& ATag, const std::string& ConteudoBloco,
                                std::string& BlocoTraduzido) {
    BlocoTraduzido = IgnorarTagsFormatacao() ? ConteudoBloco : fsECF->TraduzirTagBloco(ATag, ConteudoBloco);
    // A block that comes back unchanged is the sign that it was not translated, which includes the
    // case of ignored tags; these are aligned below too.
    if (BlocoTraduzido != ConteudoBloco) return;
    // The driver has no command for it: aligned with blanks in the printer's columns.
    const size_t colunas = size_t(std::max(Colunas(), 0));
    // Cut to the width first, so the subtraction below cannot wrap around.
    const std::string texto = ConteudoBloco.substr(0, colunas);
    const size_t falta = colunas - texto.size();
    // With 10 columns and "abc", falta is 7: ad puts 7 blanks before the text, ae 7 after it, and
    // ce 3 before and 4 after. Any other tag keeps the content whole, uncut.
    if (ATag == "<ad>")
        BlocoTraduzido = std::string(falta, ' ') + texto;
    else if (ATag == "<ae>")
        BlocoTraduzido = texto + std::string(falta, ' ');
    else if (ATag == "<ce>")
        BlocoTraduzido = std::string(falta / 2, ' ') + texto + std::string(falta - falta / 2, ' ');
}

}  // namespace vantre
