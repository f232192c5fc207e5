#pragma once
// The texts the NFC-e report receipts (80 mm roll and A4) build from the note: the issuer's
// address, the consumer lines, the number, the change, the QR code's content, the observations
// and the approximate taxes; and the fitting of a description into a one-line item.

#include <string>

#include "fiscal/printing/base/DFeLayout.h"
#include "report/ReportModel.h"
#include "report/TextMeasurer.h"

namespace vantre {

class TNFe;
class TDAZaNFeDANFCEClass;

namespace nfcefortes {

using dfelayout::Memo;
using dfelayout::Regua;
using dfelayout::Rotulo;
using Linha = dfelayout::TLinhaValor;
using dfelayout::LinhaValor;

// The system line's caption when Sistema is blank.
inline constexpr const char* kSistemaPadrao = "Vantre";

// xLgr, ", " nro, " " xCpl, " " xBairro, " - " xMun, " - " UF (each when filled), " " the postal
// code (when above 0), " Fone: " the phone, " I.E.: " the state registration (when filled).
std::string EnderecoEmitente(const TNFe& n);

// The consumer line ("CONSUMIDOR Id. Estrangeiro: ...", "CONSUMIDOR CPF: ...", "CONSUMIDOR CNPJ: ...",
// "CONSUMIDOR NÃO IDENTIFICADO" with the name hidden), the name and the address line.
struct TextoConsumidor {
    std::string Linha, Nome, Endereco;
    bool NomeVisivel = false;
};
TextoConsumidor ConsumidorFortes(const TNFe& n);
// The recipient's xLgr, nro, xCpl, xBairro and xMun, trimmed, joined by single blanks.
std::string EnderecoConsumidor(const TNFe& n);

// The note number: nine digits with leading zeros when FormatarNumeroDocumento, else plain.
std::string NumeroNFCe(const TDAZaNFeDANFCEClass& d, const TNFe& n);
// The note's change when not 0, else the print's vTroco.
double Troco(const TDAZaNFeDANFCEClass& d, const TNFe& n);
// The QR code's content: the stored qrCode, else built with the key's digits and the consumer
// (the foreign id, else the CNPJ/CPF digits).
std::string ConteudoQRCode(const TDAZaNFeDANFCEClass& d, const TNFe& n);

// With ImprimeInfContr one line per taxpayer observation (xCampo + ": " + xTexto), then infCpl;
// every ";" a line break.
std::string Observacoes(const TDAZaNFeDANFCEClass& d, const TNFe& n);
// The approximate taxes of the roll: per level with trbSeparadamente and amounts, else the total
// of the note when above 0; empty with trbNenhum.
std::string TributosRolo(const TDAZaNFeDANFCEClass& d, const TNFe& n);

// The line with "[DesProd]" replaced by the trimmed description padded or cut to the shortest
// length (from 10 characters) that makes the whole line at least `largura` - 40 wide in the font;
// the marker replaced by nothing when `largura` - 40 is not above 0.
std::string AjustarDescricaoFortes(const std::string& linha, const std::string& xProd, double largura,
                                   const TReportFont& fonte, TTextMeasurer& medidor = DefaultTextMeasurer());

}  // namespace nfcefortes
}  // namespace vantre
