#pragma once
// A fiscal-printer component on the recording driver (DAZaECFGravador.h): the driver sits in the
// model table's row of `modelo` while the object lives, on the null port ("NULL"), with no pause
// after commands, and with the tables a small shop programs (as the printer holds them, in its
// code page): rates 18 % ICMS (01) and 5 % ISS (02); payment forms 01 DINHEIRO, 02 CARTÃO (no
// linked voucher), 03 CHEQUE; non-fiscal vouchers 01 SANGRIA, 02 SUPRIMENTO; management report
// 01 GERENCIAL. Its paper-roll memo hook notes every echo once MemoLigado is set; until then the
// component's own memo works.

#include <vector>

#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFMemo.h"
#include "support/ecf/DAZaECFGravador.h"
#include "support/ecf/LigacoesTeste.h"

namespace vantre::test {

class TDAZaECFComMemo : public TDAZaECF {
public:
    bool MemoLigado = false;
    std::vector<TDAZaECFEcoMemo> Ecos;
    int LeiturasDeParametros = 0;

protected:
    // Until MemoLigado is set the component's own memo answers (an adapter or the event).
    bool MemoEmUso() override { return MemoLigado || TDAZaECF::MemoEmUso(); }
    void MemoEco(const TDAZaECFEcoMemo& eco) override {
        if (MemoLigado)
            Ecos.push_back(eco);
        else
            TDAZaECF::MemoEco(eco);
    }
    void MemoLeParams() override {
        if (MemoLigado)
            ++LeiturasDeParametros;
        else
            TDAZaECF::MemoLeParams();
    }
};

class ComponenteECFTeste {
public:
    explicit ComponenteECFTeste(TDAZaECFModelo modelo = ecfBematech,
                                TDAZaECFConstrutor construtor = &CriaDriverECF<TDAZaECFGravador>)
        : linha_(modelo, construtor) {
        ecf.SetModelo(modelo);
        ecf.SetPorta("NULL");
        ecf.SetIntervaloAposComando(0);
        PreencheTabelas(Driver());
    }

    TDAZaECFGravador& Driver() { return static_cast<TDAZaECFGravador&>(ecf.ECF()); }

    static void PreencheTabelas(TDAZaECFGravador& d) {
        d.TabelaAliquotas = {Aliquota("01", 18, 'T'), Aliquota("02", 5, 'S')};
        d.TabelaFormas = {Forma("01", "DINHEIRO", true), Forma("02", "CART\xC3O", false), Forma("03", "CHEQUE", true)};
        d.TabelaCNF = {Comprovante("01", "SANGRIA"), Comprovante("02", "SUPRIMENTO")};
        TDAZaECFRelatorioGerencial rg;
        rg.Indice = "01";
        rg.Descricao = "GERENCIAL";
        d.TabelaRG = {rg};
    }

private:
    static TDAZaECFAliquota Aliquota(const char* indice, double valor, char tipo) {
        TDAZaECFAliquota a;
        a.Indice = indice;
        a.Aliquota = valor;
        a.SetTipo(tipo);
        return a;
    }
    static TDAZaECFFormaPagamento Forma(const char* indice, const char* descricao, bool vinculado) {
        TDAZaECFFormaPagamento f;
        f.Indice = indice;
        f.Descricao = descricao;
        f.PermiteVinculado = vinculado;
        return f;
    }
    static TDAZaECFComprovanteNaoFiscal Comprovante(const char* indice, const char* descricao) {
        TDAZaECFComprovanteNaoFiscal c;
        c.Indice = indice;
        c.Descricao = descricao;
        return c;
    }

    LinhaModeloECF linha_;

public:
    TDAZaECFComMemo ecf;
};

}  // namespace vantre::test
