#pragma once
// The INI form of one NF-e or NFC-e: every group of the model a section, every property a key,
// repeated groups numbered from 1 with zero-padded numbers. The document list writes an entry's
// model with GerarIniNFe and fills one with LerIniNFe.
//
// Each section is one table of rows (key, model field, format, reader keys, default, written or
// not, presence test) that drives both directions, so where writer and reader differ (older key
// names the reader also takes, keys only one side knows, defaults) it is a row, not a code path.
// The value rules are those of fiscal/model's IniValores: pt-BR numbers and dates, never the OS
// locale.

#include <string>

#include "base/IniFile.h"
#include "fiscal/model/pcnConversao.h"
#include "fiscal/model/pcnNFe.h"

namespace vantre {

// What the INI form takes from the component's settings.
struct TContextoIniNFe {
    std::string Prefixo = "NFe";     // "NFe" or "NFCe": the model prefix of the messages
    std::string VersaoDF = "4.00";   // the layout version text: infNFe's Versao when absent
    TpcnTipoAmbiente Ambiente = taHomologacao;  // tpAmb when absent
    int FormaEmissaoCodigo = 1;      // tpemis when absent
};

// The document as INI text: sections in the form's order, lines ended by CR LF, no blank line.
// EDAZaNFeException, before anything is written, when infNFe's ID is no valid access key
// (Prefixo + " Inconsistente para gerar INI. Chave Inválida.") or when a repeated group has more
// elements than its section numbers can carry.
std::string GerarIniNFe(const TNFe& nfe, const TContextoIniNFe& contexto);

// Fills `nfe` from the store over what it holds (repeated groups are appended). A date, or an
// integer that must be one, that does not read ends the read with EConvertError; `nfe` then
// holds what was read up to there.
void LerIniNFe(const TMemIniFile& ini, TNFe& nfe, const TContextoIniNFe& contexto);

}  // namespace vantre
