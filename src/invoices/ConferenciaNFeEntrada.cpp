/*
 * Decides whether a supplier's document may be imported and what the operator has to confirm
 * first. The access key is checked before the signature, and the first reason found refuses the
 * document and ends the work. Warnings gather in the same result, from the signature check and
 * from the environment and recipient tests. The text and the model passed in must be of the same
 * document, since the signature is checked on one and the fields on the other.
 */
#include "invoices/ConferenciaNFeEntrada.h"

#include "base/Exception.h"
#include "base/Format.h"
#include "base/TaxNumbers.h"
#include "base/Text.h"
#include "fiscal/model/DFeUtil.h"
#include "fiscal/model/pcnAuxiliar.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnNFe.h"
#include "fiscal/transport/ssl/DFeSSL.h"

namespace vantre {

namespace {

// Upper case makes the letters of an alphanumeric CNPJ compare equal however they were typed.
std::string SemMascara(const std::string& documento) { return UpperCase(CNPJCPFSemMascara(documento)); }

// A company's CNPJ stands for all its branches by its root (8 characters); a CPF by itself.
std::string Raiz(const std::string& documento) {
    // 12345678000195 and 12345678000276 both give 12345678; an 11-character CPF comes back whole.
    const std::string d = SemMascara(documento);
    return d.size() == 14 ? d.substr(0, 8) : d;
}

// Why the signature does not stand, "" when it does.
std::string RecusaAssinatura(const std::string& xml, const TNFe& nfe, std::vector<std::string>& avisos) {
    // Asked first so that an unsigned document gets its own message and not that of a broken
    // signature.
    if (xml.find("SignatureValue") == std::string::npos)
        return "A nota não está assinada: um documento sem a assinatura digital do emitente não tem validade.";
    TDFeSSL ssl;
    ssl.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    ssl.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    std::string motivo;
    bool valida = false;
    try {
        valida = ssl.VerificarAssinatura(xml, motivo, "infNFe");
    } catch (const std::exception& e) {
        // A failure inside the library counts as a signature that does not hold: `valida` stays
        // false and the error text becomes the reason.
        motivo = e.what();
    }
    if (!valida)
        return "A assinatura digital da nota não confere: o documento foi alterado depois de assinado ou a "
               "assinatura é inválida." +
               (Trim(motivo).empty() ? std::string() : " (" + Trim(motivo) + ")");
    // Read after the verification, from the same object that has just worked on this signature.
    const std::string assinante = SemMascara(ssl.DadosCertificadoAssinante().CNPJ);
    const std::string emitente = SemMascara(nfe.Emit.CNPJCPF);
    if (assinante.empty())
        avisos.push_back("Não foi possível ler o CNPJ do certificado que assinou a nota: não há como conferir se "
                         "quem assinou é o emitente (" + emitente + ").");
    else if (Raiz(assinante) != Raiz(emitente))
        return "A nota foi assinada com o certificado de outro CNPJ (" + assinante + "), não do emitente (" +
               emitente + ").";
    return "";
}

// Why the access key does not stand, "" when it does.
std::string RecusaChave(const TNFe& nfe) {
    // The Id is "NFe" plus 44 digits. The length test keeps substr from throwing on an Id shorter
    // than the prefix.
    const std::string id = nfe.infNFe.ID;
    const std::string chave = id.size() > 3 ? id.substr(3) : "";
    if (id.rfind("NFe", 0) != 0 || chave.size() != 44 || SomenteDigitos(chave) != chave)
        return "A nota não tem uma chave de acesso válida (atributo Id de infNFe" +
               (Trim(id).empty() ? std::string(" vazio") : ": \"" + id + "\"") + ").";
    if (!ValidarChave(chave)) return "A chave de acesso da nota (" + chave + ") tem o dígito verificador errado.";

    // The key its own fields make, part by part.
    int tpEmis = 0;
    try {
        tpEmis = std::stoi(TipoEmissaoToStr(nfe.Ide.tpEmis));
    } catch (const std::exception&) {
    }
    // Without a positive numeric code the key cannot be rebuilt. The 44 blanks differ from a key
    // of digits in each part, so the message names them all.
    const std::string esperada =
        nfe.Ide.cNF > 0 ? GerarChaveAcesso(nfe.Ide.cUF, nfe.Ide.dEmi, SemMascara(nfe.Emit.CNPJCPF), nfe.Ide.modelo,
                                           nfe.Ide.serie, nfe.Ide.nNF, tpEmis, nfe.Ide.cNF)
                        : std::string(44, ' ');
    struct Parte {
        size_t inicio, tamanho;
        const char* nome;
    };
    // The parts cover positions 0 to 42; the last digit is the check digit, already tested above.
    // Number 123 stands at position 25 as 000000123.
    static const Parte partes[] = {{0, 2, "UF"},           {2, 4, "ano e mês de emissão"},
                                   {6, 14, "CNPJ/CPF do emitente"}, {20, 2, "modelo"},
                                   {22, 3, "série"},       {25, 9, "número"},
                                   {34, 1, "forma de emissão"},     {35, 8, "código numérico"}};
    std::string diferentes;
    // The length is tested first because compare throws when the start lies beyond the end of the
    // text.
    for (const Parte& p : partes)
        if (esperada.size() != 44 || esperada.compare(p.inicio, p.tamanho, chave, p.inicio, p.tamanho) != 0)
            diferentes += (diferentes.empty() ? "" : ", ") + std::string(p.nome);
    if (!diferentes.empty())
        return "A chave de acesso da nota (" + chave + ") não corresponde aos dados da própria nota (" + diferentes +
               ").";
    return "";
}

}  // namespace

ConferenciaNFeEntrada ConfereNFeEntrada(const std::string& xml, const TNFe& nfe, const std::string& cnpj_empresa) {
    ConferenciaNFeEntrada c;
    c.recusa = RecusaChave(nfe);
    if (c.recusa.empty()) c.recusa = RecusaAssinatura(xml, nfe, c.avisos);
    if (!c.recusa.empty()) return c;
    if (nfe.Ide.tpAmb == taHomologacao)
        c.avisos.push_back("Esta nota foi emitida em ambiente de homologação (testes): é um documento SEM VALOR "
                           "FISCAL.");
    const std::string destinatario = SemMascara(nfe.Dest.CNPJCPF), empresa = SemMascara(cnpj_empresa);
    // Compared in full and not by root: a note addressed to another branch of the same company
    // brings a warning.
    if (destinatario != empresa)
        c.avisos.push_back("Esta nota não é destinada a esta empresa: o destinatário é " +
                           (destinatario.empty() ? std::string("não informado") : destinatario) +
                           " e o CNPJ da empresa é " + (empresa.empty() ? std::string("não cadastrado") : empresa) +
                           ".");
    return c;
}

}  // namespace vantre
