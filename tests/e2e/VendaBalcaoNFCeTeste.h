#pragma once
// The counter closings with their real NFC-e against the loopback authority: the tests' snack bar
// (EncerraVendaTeste) as the company of the test certificate in São Paulo, normal regime, its
// products' taxes, the NFC-e settings of the workstation (AmbienteNFCe) with the program folder
// the closing's (dfe.ini, the NFC-e folders, the receipt printer of role "NFCE" writing into
// nfce.prn), and the real fiscal emission in place. ComNFCe puts the same on another closing
// fixture (one with its card manager).

#include <filesystem>
#include <optional>
#include <string>

#include "AmbienteNFCe.h"
#include "EncerraVendaTeste.h"
#include "base/ProgramFolder.h"
#include "devices/DAZaPosPrinterConfig.h"
#include "fiscal/emission/EmissaoFiscalVendas.h"

namespace vantre::test {

template <class Base>
class ComNFCe : public Base {
protected:
    using Base::pasta;
    using Base::Sql;
    using Base::Texto;

    void SetUp() override {
        Base::SetUp();
        // The NFC-e settings of the workstation in a store of their own; the program folder stays
        // the closing's (dfe.ini, the NFC-e folders, the receipt printer of role "NFCE").
        amb.emplace();
        ProgramFolder::Set(pasta.Path());
        amb->Configura();  // its protected keys under this installation's business key
        std::filesystem::create_directories(pasta.File("NFCe"));
        std::filesystem::create_directory_symlink(SefazTestServer::PastaSchemas(), pasta.File("Schemas"));
        amb->Numero("CBNFCETIPODANFE", 2);
        const std::string arq = ArquivoConfigImpressoraPOS("NFCE");
        CriaConfigImpressoraPOS(arq);
        GravaNumeroXML("MODELO", int(ppEscPosEpson), arq);
        GravaTextoXML("PORTA", pasta.File("nfce.prn"), arq);
        GravaNumeroXML("COLUNAS", 48, arq);
        GravaLogicoXML("TRADUZIRTAGS", true, arq);
        // The company of the test certificate, in São Paulo, normal regime; its products' taxes.
        Sql("delete from nfce_numeracao;"
            "insert into estados (est_001, est_002, est_003) values (8135, 'São Paulo', 'SP') on conflict do nothing;"
            "insert into cidades (cid_001, cid_002, cid_003, est_001) values (81001, 'São Paulo', '3550308', 8135)"
            " on conflict do nothing;"
            "update empresas set emp_002='RESTAURANTE NFCE LTDA', emp_004='11222333000181', emp_005='110042490114',"
            " emp_006='', cep_002='01310-100', cep_003='Bela Vista', cep_004='Avenida Paulista', emp_007='100',"
            " emp_013='1133334444', cid_001=81001, crt_codigo=3, serie_nfce=1, numero_nfce=41 where emp_001=1;"
            "update materiais set ncm='21069090', cest='', cfop_consumidor='5102', orm_codigo=0, cst_consumidor=0,"
            " cso_codigo=102, icms=18, redbasecalcicms=0, pis_codigo_saida=1, pis=1.65, cof_codigo_saida=1,"
            " cofins=7.6 where emp_001=1;"
            "update materiais set cst_consumidor=40, icms=0 where emp_001=1 and mat_001=2");
        emissao.emplace(amb->cfg);
        DefineEmissaoFiscal(&*emissao);
    }
    void TearDown() override {
        DefineEmissaoFiscal(nullptr);
        Sql("delete from nfce_numeracao");
        Base::TearDown();
        emissao.reset();
        amb.reset();
    }
    int VendaQuatroItens(TelaEncerramentoTeste& tela) {
        const int venda = this->NovaVenda(
            {{Base::kXBurguer, 1, 20.00}, {Base::kRefri, 2, 6.00}, {Base::kSuco, 1, 8.50}, {Base::kBrinde, 1, 0.01}});
        this->PreparaTela(tela, venda);
        tela.d.emite_fiscal = true;
        tela.escolha_fiscal = "NFCE";
        this->Paga(tela, {{Base::kDinheiro, 50.00}});
        return venda;
    }
    std::string DaVenda(const std::string& coluna, int venda) {
        return Texto("select coalesce(" + coluna + "::text, '') from venda where emp_001=1 and ven_001=" +
                     std::to_string(venda));
    }
    std::optional<AmbienteNFCe> amb;
    std::optional<TEmissaoFiscalVendas> emissao;
};

using VendaBalcaoNFCeTeste = ComNFCe<EncerraVendaTeste>;

}  // namespace vantre::test
