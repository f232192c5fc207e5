#pragma once
// What the NFC-e receipt tests share: an NF-e component of model 65 (SP, CSC "1" and its code,
// the test PKI's company certificate) whose notes are signed, the sale fixtures built on the model
// tests' NFC-e, a receipt printer on a file port whose buffer is captured as the receipt put it,
// and the golden files of tests/data (VANTRE_GRAVAR_GOLDEN=1 writes them anew).

#include <gtest/gtest.h>
#include "support/CaminhosTeste.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/DateTime.h"
#include "devices/DAZaPosPrinter.h"
#include "fiscal/model/messages/EventoNFe.h"
#include "fiscal/model/messages/InutNFe.h"
#include "fiscal/model/tests/NFeExemplos.h"
#include "fiscal/printing/nfce/DAZaNFeDANFeESCPOS.h"
#include "fiscal/transport/component/DAZaNFe.h"
#include "fiscal/transport/component/NotasFiscais.h"
#include "support/TempFolder.h"
#include "support/TestPki.h"


namespace vantre::test {

inline constexpr const char* kCSCTeste = "0123456789ABCDEF0123456789ABCDEF";
inline constexpr const char* kIdCSCTeste = "1";

inline const TestPkcs12& CertificadoNFCe() {
    static const TestPkcs12 p = TestPki::Instance().Empresa("EMPRESA TESTE LTDA:11222333000181", "1234");
    return p;
}

inline std::string LerArquivoBinario(const std::string& caminho) {
    std::ifstream in(caminho, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The golden file's bytes; with VANTRE_GRAVAR_GOLDEN=1 the file is written with `atual` first.
inline std::string Golden(const std::string& nome, const std::string& atual) {
    const std::string caminho = std::string(VANTRE_PRINTING_TEST_DATA) + "/" + nome;
    if (const char* g = std::getenv("VANTRE_GRAVAR_GOLDEN"); g && std::string(g) == "1")
        std::ofstream(caminho, std::ios::binary) << atual;
    return LerArquivoBinario(caminho);
}

// A receipt printer on a file port whose buffer is kept as the print filled it, entry by entry.
struct ImpressoraTeste {
    TempFolder pasta{false};
    TDAZaPosPrinter pos;
    std::vector<std::string> recebido;  // the buffer as it stood before its last emptying

    explicit ImpressoraTeste(int colunas = 48, TDAZaPosPrinterModelo modelo = ppEscPosEpson) {
        pos.SetModelo(modelo);
        pos.SetPorta(Porta());
        pos.ColunasFonteNormal = colunas;
        pos.Ativar();
        auto verificar = pos.Buffer.OnChange;
        pos.Buffer.OnChange = [this, verificar] {
            if (pos.Buffer.Count() > 0) recebido = pos.Buffer.Lines();
            if (verificar) verificar();
        };
    }
    std::string Porta() const { return pasta.File("impressora.prn"); }
    std::string Bytes() const { return LerArquivoBinario(Porta()); }
    // The entries joined by line feeds, the logo file's folder written as "<pasta>".
    std::string Texto() const {
        std::string r;
        for (const std::string& l : recebido) r += l + "\n";
        for (size_t p; (p = r.find(pasta.Path())) != std::string::npos;) r.replace(p, pasta.Path().size(), "<pasta>");
        return r;
    }
};

// The component that signs the fixtures, and the receipt (tag text or a report print) linked to it.
template <class TDanfe>
struct NFCeTesteCom {
    TempFolder programa;
    TDAZaNFe nfe;
    TDanfe danfe;

    NFCeTesteCom() {
        TConfiguracoesNFe& c = nfe.Configuracoes();
        c.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        c.Geral().SetModeloDF(moNFCe);
        c.Geral().SetIdCSC(kIdCSCTeste);
        c.Geral().SetCSC(kCSCTeste);
        c.Certificados().SetDadosPFX(CertificadoNFCe().Aes);
        c.Certificados().SetSenha(CertificadoNFCe().Senha);
        c.WebServices().SetUF("SP");
        c.WebServices().Ambiente = taProducao;
        c.WebServices().TimeZoneConf.SetModoDeteccao(tzManual);
        c.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
        c.Arquivos().SetPathSalvar(programa.File("Docs"));
        c.Arquivos().Salvar = false;
        danfe.SetDAZaNFe(&nfe);
        danfe.Sistema = "Vantre - vantre.com.br";
    }

    // A new note built by `montar`, signed (with its QR code and query address).
    template <class Montar>
    TNFe& Assinada(Montar&& montar) {
        NotaFiscal& n = nfe.NotasFiscais().Add();
        MontarNFCeSimples(n.NFe());
        montar(n.NFe());
        n.Assinar();
        return n.NFe();
    }
};

using NFCeTeste = NFCeTesteCom<TDAZaNFeDANFeESCPOS>;

// ---- The sale fixtures ------------------------------------------------------------------------

inline void Autorizada(TNFe& n) {
    n.procNFe.cStat = 100;
    n.procNFe.xMotivo = "Autorizado o uso da NF-e";
    n.procNFe.nProt = "135260000123456";
    n.procNFe.dhRecbto = EncodeDateTime(2026, 12, 15, 12, 30, 50);
}

inline void ContingenciaOffline(TNFe& n) {
    n.Ide.tpEmis = teOffLine;
    n.Ide.dhCont = EncodeDateTime(2026, 12, 15, 12, 0, 0);
    n.Ide.xJust = "SEM COMUNICACAO COM A SEFAZ AUTORIZADORA";
}

inline void Homologacao(TNFe& n) {
    n.Ide.tpAmb = taHomologacao;
    Autorizada(n);
}

// The sandwich with a discount, the soda with freight and insurance and a surcharge; a
// consumer with CPF and address.
inline void ComAjustesNosItens(TNFe& n) {
    Autorizada(n);
    TProd& lanche = n.Det[0].Prod;
    lanche.vDesc = 3;
    TProd& bebida = n.Det[1].Prod;
    bebida.vFrete = 1.5;
    bebida.vSeg = 0.25;
    bebida.vOutro = 0.75;
    n.Det[1].infAdProd = "GELADA";
    TICMSTot& t = n.Total.ICMSTot;
    t.vDesc = 3;
    t.vFrete = 1.5;
    t.vSeg = 0.25;
    t.vOutro = 0.75;
    t.vNF = 42.5;
    n.pag.vTroco = 7.5;
    n.Dest.CNPJCPF = "12345678909";
    n.Dest.xNome = "MARIA DA SILVA";
    n.Dest.EnderDest.xLgr = "RUA B";
    n.Dest.EnderDest.nro = "20";
    n.Dest.EnderDest.xBairro = "VILA NOVA";
    n.Dest.EnderDest.xMun = "SAO PAULO";
    n.Dest.EnderDest.UF = "SP";
}

// The cancellation event of the note, registered.
inline void EventoCancelamento(TDAZaNFe& nfe, const TNFe& n) {
    TInfEventoCollectionItem& ev = nfe.EventoNFe().Evento.New();
    ev.InfEvento.chNFe = n.infNFe.ID.substr(3);
    ev.InfEvento.CNPJ = n.Emit.CNPJCPF;
    ev.InfEvento.tpAmb = n.Ide.tpAmb;
    ev.InfEvento.tpEvento = teCancelamento;
    ev.InfEvento.nSeqEvento = 1;
    ev.InfEvento.versaoEvento = "1.00";
    ev.InfEvento.dhEvento = EncodeDateTime(2026, 12, 15, 12, 40, 0);
    ev.InfEvento.detEvento.nProt = n.procNFe.nProt;
    ev.InfEvento.detEvento.xJust = "CLIENTE DESISTIU DA COMPRA NO CAIXA";
    ev.RetInfEvento.tpAmb = n.Ide.tpAmb;
    ev.RetInfEvento.cStat = 135;
    ev.RetInfEvento.xMotivo = "Evento registrado e vinculado a NF-e";
    ev.RetInfEvento.nProt = "135260000654321";
    ev.RetInfEvento.dhRegEvento = EncodeDateTime(2026, 12, 15, 12, 40, 5);
}

// Numbers 1002 to 1010 of series 1 voided.
inline void InutilizacaoFaixa(TDAZaNFe& nfe) {
    TRetInutNFe& r = nfe.InutNFe().RetInutNFe();
    r.tpAmb = taProducao;
    r.cUF = 35;
    r.ano = 26;
    r.Modelo = 65;
    r.Serie = 1;
    r.nNFIni = 1002;
    r.nNFFin = 1010;
    r.cStat = 102;
    r.xMotivo = "Inutilizacao de numero homologado";
    r.nProt = "135260000777777";
    r.dhRecbto = EncodeDateTime(2026, 12, 15, 18, 0, 0);
    r.xJust = "NUMERACAO PULADA POR FALHA DO SISTEMA";
}

}  // namespace vantre::test
