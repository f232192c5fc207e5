#pragma once
// The Banese card client, driven through one-line request files of its own layout
// ("SP0001TTTTC" + the amount in cents, "CF0000TTTT00" to confirm). Its answer line (the result
// code at 19-20, then the error text or the receipt in 40-column pieces) is kept in a backup of its
// own and turned into a response of field lines, so that the pending list, the backups and the
// printing treat it like any other.

#include "tef/DAZaTEFDClassArqProprio.h"

#include <functional>

namespace vantre {

class TDAZaTEFDRespBanese : public TDAZaTEFDResp {
public:
    bool TransacaoAprovada() const override { return true; }
    void ConteudoToProperty() override;
    void Clear() override;
    std::unique_ptr<TDAZaTEFResp> Clone() const override;
    // Writes field NNN-000 with the text escaped.
    void GravaInformacao(int Identificacao, const std::string& Informacao);

protected:
    // TicketCar's answer is read the same way, with every field unescaped, 505 and 506 left to the
    // common handling and no operator text.
    bool fpDesescaparTudo = false;
    bool fpLerParcelasEPreDatado = true;
    bool fpLerTextoOperador = true;
};

using TDAZaTEFDBaneseObtemInformacao = std::function<void(int& ItemSelecionado)>;

class TDAZaTEFDBanese : public TDAZaTEFDClassArqProprio {
public:
    explicit TDAZaTEFDBanese(TDAZaTEFD* owner);
    std::string ClassName() const override { return "TDAZaTEFDBanese"; }

    std::string ArqRespBkp() const;
    void SetArqRespBkp(const std::string& v) { FArqRespBkp = Trim(v); }
    std::string ArqRespMovBkp() const;
    void SetArqRespMovBkp(const std::string& v) { FArqRespMovBkp = Trim(v); }
    // Which administrative option to run: 1 reprints the last approval, 2 asks the client for a
    // reprint, 3 for the movement report.
    TDAZaTEFDBaneseObtemInformacao OnObtemInformacao;

    void AtivarGP() override;
    bool ADM() override;
    bool CRT(double Valor, const std::string& IndiceFPG_ECF, const std::string& DocumentoVinculado = "",
             int Moeda = 0) override;
    void CNF() override;
    void CNF(const std::string& Rede, const std::string& NSU, const std::string& Finalizacao,
             const std::string& DocumentoVinculado = "") override;

private:
    bool Executar(const std::string& header, double valor, const std::string& IndiceFPG_ECF);
    bool Enviar(int opcao, double valor);
    std::vector<std::string> Comprovante(const std::string& arquivo) const;

    std::string FArqRespBkp, FArqRespMovBkp;
};

}  // namespace vantre
