#pragma once
// The NF-e component's document list. Each entry, a NotaFiscal, holds one NF-e or NFC-e as a
// model (TNFe) with its XML texts, its file name and the results of its checks: it writes the
// model as XML, signs it (with the NFC-e's QR code), checks it against the schema, the signature
// and the business rules, saves, prints through the linked print component and mails it. The list
// does the same for all entries and loads entries from XML texts, files and streams.
//
// XML inside the program is UTF-8 text with its UTF-8 declaration; a loaded document keeps the
// bytes it came with, so a signature it carries stays valid.

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fiscal/model/pcnNFe.h"

namespace vantre {

class TConfiguracoesNFe;
class TDAZaNFe;
class TNotasFiscais;
class TNFeW;
struct TContextoIniNFe;

class NotaFiscal {
public:
    explicit NotaFiscal(TNotasFiscais& lista);
    NotaFiscal(const NotaFiscal&) = delete;
    NotaFiscal& operator=(const NotaFiscal&) = delete;

    TNFe& NFe() { return nfe_; }
    const TNFe& NFe() const { return nfe_; }

    // The last XML generated or loaded. Writing it stores it as UTF-8 with its declaration and
    // makes it the signed XML too when it carries a signature (else the signed XML is emptied).
    const std::string& XMLOriginal() const { return xmlOriginal_; }
    void SetXMLOriginal(const std::string& valor);
    const std::string& XML() const { return xmlOriginal_; }
    void SetXML(const std::string& valor) { LerXML(valor); }
    // The signed XML; signs first when there is none.
    const std::string& XMLAssinado();
    void SetXMLAssinado(const std::string& valor) { xmlAssinado_ = valor; }

    const std::string& Alertas() const { return alertas_; }
    const std::string& ErroValidacao() const { return erroValidacao_; }
    const std::string& ErroValidacaoCompleto() const { return erroValidacaoCompleto_; }
    // The validation failure as the operator reads it: ErroValidacao, then, when the schema
    // refused the document, the field and the reason in Portuguese.
    std::string MensagemValidacao() const;
    const std::string& ErroRegrasdeNegocios() const { return erroRegrasdeNegocios_; }
    const std::string& NomeArq() const { return nomeArq_; }
    void SetNomeArq(const std::string& valor) { nomeArq_ = valor; }

    // From the model: the protocol's status and reason, the access key, and its classes.
    int cStat() const { return nfe_.procNFe.cStat; }
    const std::string& Msg() const { return nfe_.procNFe.xMotivo; }
    std::string NumID() const;
    bool Confirmada() const;
    bool Processada() const;
    bool Cancelada() const;

    // The XML of the model (the writer computes the access key); the alert lines go to Alertas.
    std::string GerarXML();
    // The TXT mirror of the model (generated with the XML, which becomes XMLOriginal); empty for a
    // layout without one.
    std::string GerarTXT();
    // The model as INI text (CR LF, no blank line); EDAZaNFeException when infNFe.ID is no valid
    // access key or a repeated group is longer than its section numbers carry.
    std::string GerarNFeIni() const;
    // Fills the model from INI text or an INI file (over what it holds) and generates the XML.
    // Every failure is raised; a bad date or strict integer leaves what was read up to there.
    bool LerArqIni(const std::string& AIniString);
    // Checks the issuer against the certificate, generates and signs; an NFC-e gets its QR code
    // and query address and is generated again with them; saved when the settings say so.
    void Assinar();
    // Raises EDAZaNFeException with the schema failure.
    void Validar();
    // False, with the reason in ErroValidacao, when the signature does not hold.
    bool VerificarAssinatura();
    // The business rules of the authority: false with the messages in ErroRegrasdeNegocios.
    bool ValidarRegrasdeNegocios();
    // Reads an XML text into the model; the entry keeps the text as given (UTF-8). The reader's
    // refusal is raised, with the entry as it was.
    bool LerXML(const std::string& AXML);

    // Saves XMLOriginal (generated first when there is none) under the full name.
    bool GravarXML(const std::string& NomeArquivo = "", const std::string& PathArquivo = "");
    // Writes XMLOriginal (generated first when there is none), its UTF-8 bytes, into the stream.
    bool GravarStream(std::ostream& AStream);
    // Saves the TXT mirror under the full name with the extension ".txt" (UTF-8, no declaration).
    bool GravarTXT(const std::string& NomeArquivo = "", const std::string& PathArquivo = "");
    // A given folder in the name wins; else PathArquivo, else the settings' GetPathNFe folder;
    // an empty name becomes NumID + "-nfe.xml" ("ID Inválido. Impossível Salvar XML" without one).
    std::string CalcularNomeArquivoCompleto(std::string NomeArquivo = "", std::string PathArquivo = "");

    void Imprimir();
    void ImprimirPDF();
    bool ImprimirPDF(std::ostream& AStream);
    // The XML (and, when asked and a print component is linked, the PDF) to the recipient.
    void EnviarEmail(const std::string& sPara, const std::string& sAssunto, const std::vector<std::string>& sMensagem,
                     bool EnviaPDF, const std::vector<std::string>& sCC = {},
                     const std::vector<std::string>& Anexos = {}, const std::vector<std::string>& sReplyTo = {});

private:
    // Generates with the settings (the TXT mirror too when `txt`): XMLOriginal, Alertas, NomeArq.
    void Gerar(TNFeW& w, bool txt);
    TContextoIniNFe ContextoIni() const;
    // The signed XML with the model's NFC-e supplement in its place.
    std::string ComSuplemento(const std::string& assinado);
    TDAZaNFe& Componente() const;
    TConfiguracoesNFe& Configuracoes() const;
    void ExigirDANFE() const;

    TNotasFiscais& lista_;
    TNFe nfe_;
    std::string xmlAssinado_, xmlOriginal_, alertas_;
    std::string erroValidacao_, erroValidacaoCompleto_, erroRegrasdeNegocios_, erroSchema_;
    std::string nomeArq_;
};

// Inside the handler of a failure while generating a note: its alerts, else its validation
// failure (MensagemValidacao) as an Exception; the caught failure again when it has neither.
[[noreturn]] void RelancarFalhaGeracao(const NotaFiscal* nota);

class TNotasFiscais {
public:
    explicit TNotasFiscais(TDAZaNFe& dono) : dono_(dono) {}
    TNotasFiscais(const TNotasFiscais&) = delete;
    TNotasFiscais& operator=(const TNotasFiscais&) = delete;

    TDAZaNFe& DAZaNFe() const { return dono_; }
    TConfiguracoesNFe& Configuracoes() const;

    // A new entry at the end (or at Index), its model started from the settings.
    NotaFiscal& Add();
    NotaFiscal& Insert(int Index);
    NotaFiscal& Items(int Index);  // EArgumentOutOfRangeException outside 0 .. Count-1
    NotaFiscal& operator[](int Index) { return Items(Index); }
    int Count() const { return int(itens_.size()); }
    void Clear() { itens_.clear(); }

    void GerarNFe();
    void Assinar();
    void Validar();  // the first failure raises
    bool VerificarAssinatura(std::string& Erros);
    bool ValidarRegrasdeNegocios(std::string& Erros);

    // The print component's operations for every entry ("Componente DANFE não associado."
    // without one).
    void Imprimir();
    void ImprimirCancelado();
    void ImprimirResumido();
    void ImprimirPDF();
    void ImprimirResumidoPDF();
    void ImprimirPDF(std::ostream& AStream);
    void ImprimirResumidoPDF(std::ostream& AStream);

    // One entry per document of the text (NFe or nfeProc), each piece ending at the closing tag of
    // the document it starts with. A piece the reader refuses is raised, with the list as it was.
    // True when the list holds any entry.
    bool LoadFromString(const std::string& AXMLString, bool AGerarNFe = false);
    bool LoadFromFile(const std::string& CaminhoArquivo, bool AGerarNFe = false);
    bool LoadFromStream(std::istream& AStream, bool AGerarNFe = false);

    // GravarXML of every entry with the name and folder of APathNomeArquivo; stops at a false.
    bool GravarXML(const std::string& APathNomeArquivo = "");
    // One TXT file for all entries: "NOTA FISCAL|" + the count, then each entry's mirror; the
    // file is APathNomeArquivo, else PathSalvar + "NFe.TXT". False (no file) for an empty list.
    bool GravarTXT(const std::string& APathNomeArquivo = "");

    // A new entry filled from INI text or an INI file, its XML generated; when the read fails the
    // entry is removed and the failure raised. True when the list holds any entry.
    bool LoadFromIni(const std::string& AIniString);
    // GerarNFeIni of the first entry; empty for an empty list.
    std::string GerarIni() const;

private:
    void VerificarDANFE() const;
    std::unique_ptr<NotaFiscal> NovaNota();

    TDAZaNFe& dono_;
    std::vector<std::unique_ptr<NotaFiscal>> itens_;
};

}  // namespace vantre
