#pragma once
// TDAZaXmlWriter: the base of the message writers that build their XML as a tree. It owns the
// document, the alert list and the writer options, and offers the field primitive GerarCampo:
// one value formatted by its kind, checked for size and presence, its alert recorded, its element
// created. Writers report, they do not raise: every problem becomes an alert line and the element
// is still written (or left out when optional and empty).

#include <memory>
#include <string>
#include <vector>

#include "base/Variant.h"
#include "fiscal/model/messages/DAZaXmlBase.h"
#include "fiscal/model/messages/DAZaXmlDocument.h"

namespace vantre {

class TSignature;

struct TDAZaXmlWriterOptions {
    virtual ~TDAZaXmlWriterOptions() = default;
    char DecimalChar = '.';
    bool SomenteValidar = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    bool IdentarXML = false;  // the caller's wish; the base does not indent
    bool SuprimirDecimais = false;
    std::string FormatoAlerta = "TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.";
    std::string QuebraLinha = ";";
};

// The Signature element of XML-DSig (RSA-SHA1, Canonical XML 1.0, enveloped) holding the four
// values of `assinatura`, created in `documento` and not yet placed.
TDAZaXmlNode CriarElementoSignature(TDAZaXmlDocument& documento, const TSignature& assinatura);

class TDAZaXmlWriter {
public:
    TDAZaXmlWriter() = default;
    virtual ~TDAZaXmlWriter() = default;
    TDAZaXmlWriter(const TDAZaXmlWriter&) = delete;
    TDAZaXmlWriter& operator=(const TDAZaXmlWriter&) = delete;

    std::vector<std::string> ListaDeAlertas;
    TDAZaXmlDocument& Document() { return document_; }
    TDAZaXmlWriterOptions& Opcoes();
    // When not empty every element created gets this prefix.
    std::string PrefixoPadrao;

    virtual TDAZaXmlNode CriarElemento(const std::string& Nome, const std::string& Namespace = "",
                                       const std::string& Prefixo = "");
    // The field primitive; the new element, or none when nothing was created. Atributo is
    // "name=value" (the value may stand in double quotes) or empty.
    virtual TDAZaXmlNode GerarCampo(TDAZaTipoCampo Tipo, const std::string& ID, const std::string& Tag, int Min,
                                    int Max, int Ocorrencia, const Variant& Valor, const std::string& Descricao = "",
                                    bool ParseTextoXML = true, const std::string& Atributo = "");
    virtual bool GerarXml() = 0;

    // The CNPJ element (0 or more than 11 digits) or the CPF element (1 to 11).
    TDAZaXmlNode GerarCNPJCPF(const std::string& IDCNPJ, const std::string& IDCPF, bool PreencherZeros,
                              int Ocorrencia, const std::string& CNPJCPF);
    // One line of ListaDeAlertas, by FormatoAlerta, when Mensagem is not blank.
    void GerarAlerta(const std::string& ID, const std::string& Tag, const std::string& Mensagem,
                     const std::string& Descricao);
    TDAZaXmlNode GerarSignature(const TSignature& assinatura);
    virtual std::string ObterNomeArquivo() { return ""; }

protected:
    // The subclass's options object.
    virtual std::unique_ptr<TDAZaXmlWriterOptions> CriarOpcoes() = 0;

private:
    TDAZaXmlDocument document_;
    std::unique_ptr<TDAZaXmlWriterOptions> opcoes_;
};

}  // namespace vantre
