/*
 * Loads the fiscal-printer settings from the workstation file, checks the private-key file and
 * hands everything to the printer component. LeChavesECF fills a plain struct without judging it;
 * AplicaChavesECF then converts, bounds and applies the values. The signature key takes another
 * route: the component receives a handler that holds the file path and goes through LeChaveEAD at
 * each call, and SituacaoChaveEAD runs the same check to obtain a message.
 */
#include "shell/configuracao/ChavesECF.h"

#include "base/Exception.h"
#include "base/Format.h"
#include "base/SettingsStore.h"
#include "base/Text.h"
#include "ecf/DAZaECFErros.h"
#include "ecf/componente/DAZaECF.h"
#include "ecf/componente/DAZaECFEAD.h"
#include "ecf/componente/DAZaECFModelos.h"

namespace vantre {

// Baud and data bits stay as text here, so a malformed entry does not fail the load; it raises
// later, when AplicaChavesECF converts it.
ChavesECF LeChavesECF(const std::string& arquivo) {
    ChavesECF c;
    c.porta = LerTextoXML("CBECFPORTA", arquivo, "");
    c.modelo = LerInteiroXML("CBECFMODELO", arquivo, 0);
    c.baud = LerTextoXML("CBECFBAUD", arquivo, "9600");
    c.databits = LerTextoXML("CBECFDATABITS", arquivo, "8");
    c.parity = LerInteiroXML("CBECFPARITY", arquivo, 0);
    c.stopbits = LerInteiroXML("CBECFSTOPBITS", arquivo, 0);
    c.handshaking = LerInteiroXML("CBECFHANDSHAKING", arquivo, 0);
    c.tentarNovamente = LerLogicoXML("CKECFTENTARNOVAMENTE", arquivo, false);
    c.bloqueiaMouseTeclado = LerLogicoXML("CKECFBLOQUEIAMOUSETECLADO", arquivo, false);
    c.exibeMsg = LerLogicoXML("CKECFEXIBEMSG", arquivo, false);
    c.arredondaPorQtd = LerLogicoXML("CKECFARREDONDAPORQTD", arquivo, false);
    c.arredondaItemMFD = LerLogicoXML("CKECFARREDONDAMENTOITEMMFD", arquivo, false);
    c.timeOut = LerInteiroXML("EDECFTIMEOUT", arquivo, 0);
    c.intervaloAposComando = LerInteiroXML("EDECFINTERVALOAPOSCOMANDO", arquivo, 0);
    c.linBuf = LerInteiroXML("EDECFLINBUF", arquivo, 0);
    c.paginaCodigo = LerInteiroXML("EDECFPAGINACODIGO", arquivo, 0);
    c.msgTrabalhando = LerTextoXML("EDECFMSGTRABALHANDO", arquivo, "");
    c.msgAguarde = LerTextoXML("EDECFMSGAGUARDE", arquivo, "");
    c.indiceFormaPagDuasCasas = LerLogicoXML("CKECFINDICEFORMAPAGDUASCASAS", arquivo, false);
    c.chaveEAD = LerTextoXML("EDECFCHAVEEAD", arquivo, "");
    return c;
}

const char* const kRotuloChaveEAD = "Chave privada EAD (arquivo PEM)";

namespace {

std::string ChaveEADNaoInformada() {
    return std::string("A chave privada da assinatura dos arquivos fiscais (EAD) não foi informada: escolha o arquivo "
                       "PEM da chave em \"") +
           kRotuloChaveEAD + "\", na página ECF das configurações desta estação.";
}

std::string ChaveEADInutilizavel(const std::string& motivo) {
    return std::string("A chave privada da assinatura dos arquivos fiscais (EAD) informada em \"") + kRotuloChaveEAD +
           "\" (página ECF das configurações) não pode ser usada: " + motivo;
}

}  // namespace

// Wipes chave before anything can fail, so a caller reusing the string is not left with an earlier
// key. Read errors are raised again with the setting's name and page in front, and a key that
// reads well but has a problem is wiped before the throw.
void LeChaveEAD(const std::string& arquivo, std::string& chave) {
    ApagaChave(chave);
    if (Trim(arquivo).empty()) throw EDAZaECFErro(ChaveEADNaoInformada());
    try {
        LeArquivoChavePrivada(Trim(arquivo), chave);
    } catch (const EDAZaECFErro& e) {
        throw EDAZaECFErro(ChaveEADInutilizavel(e.what()));
    }
    const std::string problema = ProblemaChavePrivada(chave);
    if (!problema.empty()) {
        ApagaChave(chave);
        throw EDAZaECFErro(ChaveEADInutilizavel(problema + " (\"" + Trim(arquivo) + "\")"));
    }
}

// The path is captured by value, so the handler stays valid after the settings struct is gone;
// another path needs a new handler.
std::function<void(std::string& Chave)> LeitorChaveEAD(const std::string& arquivo) {
    // Read when a file is signed, so a key file replaced since is the one used.
    return [arquivo](std::string& chave) { LeChaveEAD(arquivo, chave); };
}

std::string SituacaoChaveEAD(const std::string& arquivo) {
    std::string chave;
    try {
        LeChaveEAD(arquivo, chave);
    } catch (const EDAZaECFErro& e) {
        return e.what();
    }
    ApagaChave(chave);
    return {};
}

namespace {

// Spaces around the number are accepted, so " 9600 " gives 9600, while the message quotes the text
// as stored.
int NumeroDaLinha(const std::string& texto, const char* nome) {
    int v = 0;
    if (!TryStrToInt(Trim(texto), v))
        throw Exception(Format("%s do ECF inválida: \"%s\". Informe um número inteiro na configuração do ECF.",
                               {nome, texto}));
    return v;
}

// Index 0 replaces a stored index outside 0 to ultimo: -1 and ultimo + 1 both give 0.
template <class E>
E Opcao(int v, int ultimo) {
    return E(v < 0 || v > ultimo ? 0 : v);
}

}  // namespace

void AplicaChavesECF(TDAZaECF& ecf, const ChavesECF& c, std::optional<bool> bloqueiaFixo) {
    // Both conversions come before the deactivation, so an invalid text raises while the component
    // is still untouched.
    const int baud = NumeroDaLinha(c.baud, "Velocidade (baud)");
    const int databits = NumeroDaLinha(c.databits, "Quantidade de bits de dados");
    if (ecf.Ativo()) ecf.Desativar();
    ecf.SetModelo(TDAZaECFModelo(c.modelo));
    ecf.SetPorta(c.porta);
    TDAZaDevice& d = *ecf.Device();
    d.SetBaud(baud);
    d.SetData(databits);
    d.SetParity(Opcao<TDAZaSerialParity>(c.parity, pSpace));
    d.SetStop(Opcao<TDAZaSerialStop>(c.stopbits, s2));
    d.SetHandShake(Opcao<TDAZaHandShake>(c.handshaking, hsDTR_DSR));
    ecf.SetReTentar(c.tentarNovamente);
    // The test is whether an override was given, not its value: an override of false wins over a
    // stored true.
    ecf.SetBloqueiaMouseTeclado(bloqueiaFixo ? *bloqueiaFixo : c.bloqueiaMouseTeclado);
    ecf.SetExibeMensagem(c.exibeMsg);
    ecf.SetArredondaPorQtd(c.arredondaPorQtd);
    ecf.SetArredondaItemMFD(c.arredondaItemMFD);
    ecf.SetTimeOut(c.timeOut);
    ecf.SetIntervaloAposComando(c.intervaloAposComando);
    ecf.SetMaxLinhasBuffer(c.linBuf);
    ecf.SetPaginaDeCodigo(uint16_t(c.paginaCodigo));
    ecf.SetMsgTrabalhando(c.msgTrabalhando);
    ecf.SetMsgAguarde(c.msgAguarde);
    ecf.OnPAFGetKeyRSA = LeitorChaveEAD(c.chaveEAD);
}

bool ECFDisponivel(const std::string& arquivo) {
    if (!LerLogicoXML("CKUTILIZAECF", arquivo, false)) return false;
    const int modelo = LerInteiroXML("CBECFMODELO", arquivo, 0);
    // The strict bounds leave out ecfNenhum and ecfECFVirtual, and they are tested first so that
    // ConstrutorECF is asked only about models between them.
    return modelo > int(ecfNenhum) && modelo < int(ecfECFVirtual) && ConstrutorECF(TDAZaECFModelo(modelo)) != nullptr;
}

}  // namespace vantre
